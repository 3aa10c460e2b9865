/*
 * Checks that a gesture over a sample sounds at the drawn pitch, not the sample's own, once the
 * sample is analysed. The first test drives the gesture's voice by hand, block by block; the
 * others play through the engine's transport and tracks. Waiting for the analysis and pumping the
 * message loop are separate steps, and the last test renders in the gap between them, when the
 * sample is analysed but the gesture's pitch curve is still empty.
 */
#include "document/GestureTestSupport.h"

#include "engine/AudioMeasures.h"
#include "engine/MosaicFixtures.h"
#include "engine/PlayerTestSupport.h"
#include "engine/SoundsPlayer.h"

using namespace audio_measures;

using SampleGesture = GestureDocument;

TEST_F (SampleGesture, ADrawnSampleGestureSoundsAtItsPitchOnceItsSampleIsAnalysed)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    ScribtoneApp::getSoundsPlayer()->prepareToPlay (blockSize, rate);

    // A 220 Hz sample drawn at 64 midics (329.6 Hz) for one second.
    auto* gesture = draw (AssetPath::fromPortableString (writeSample()), { { 0.0f, 64.0f }, { 1.0f, 64.0f } });
    auto* voice = gesture->getSource();
    const auto sample = gesture->getAudioMosaic();
    ASSERT_TRUE (voice != nullptr && sample != nullptr);
    ASSERT_TRUE (mosaic_fixtures::waitUntilSettled (*sample));
    pumpMessages();
    ASSERT_TRUE (sample->isAnalysed());

    std::vector<float> out;
    juce::AudioBuffer<float> block (2, blockSize);
    const auto length = gesture->getCueLength();

    // For a gesture of 1 s this makes 94 blocks, the last starting at 0.992 s, so u stays below 1
    // although that block runs past the end.
    for (double time = 0.0; time < length; time += blockSize / rate)
    {
        const auto u = time / length;
        // The voice takes pitch, amplitude and local time from the hand-over, so it must come
        // before each block is rendered.
        voice->setHandOver (gesture->getPitchAt (u), gesture->getAmplitudeAt (u), u);
        voice->getNextAudioBlock ({ &block, 0, blockSize });
        const auto part = channelSamples (block, 0);
        out.insert (out.end(), part.begin(), part.end());
    }

    const std::vector<float> middle (out.begin() + (std::ptrdiff_t) (out.size() / 4), out.begin() + (std::ptrdiff_t) (out.size() * 3 / 4));
    EXPECT_GT (rms (middle), 0.1);
    // 64 midics lie 5 semitones below A4 (69), hence 440 · 2^(-5/12) = 329.6 Hz; the sample's own
    // 220 Hz would fail.
    EXPECT_NEAR (frequencyByZeroCrossings (middle, rate), 440.0 * std::pow (2.0, -5.0 / 12.0), 0.2);
}

namespace
{
struct SampleGesturePlayed : PlayingDocument
{
    // Runs after the constructor has waited for the chains, but before the test body, so missing
    // plug-ins skip the test instead of failing on chainsReady.
    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }
};
} // namespace

TEST_F (SampleGesturePlayed, PlaysThroughTheTransportAndTheDefaultChainAtItsDrawnPitch)
{
    ASSERT_TRUE (chainsReady);

    // A 220 Hz sample drawn at 64 midics (329.6 Hz) from 0.5 s to 1.5 s.
    auto* gesture = draw (AssetPath::fromPortableString (writeSample()), { { 0.5f, 64.0f }, { 1.5f, 64.0f } });
    ASSERT_NE (gesture, nullptr);
    const auto sample = gesture->getAudioMosaic();
    ASSERT_NE (sample, nullptr);
    ASSERT_TRUE (mosaic_fixtures::waitUntilSettled (*sample));
    pumpMessages();
    ASSERT_TRUE (sample->isAnalysed());

    player.setPlayState (SoundsPlayer::playing);
    player.setPlayTimeSeconds (0.7);
    const auto played = render (60); // 0.7 .. 1.34 s
    // Leaves out the first 4096 samples (85 ms), where the sound starts, and measures the next
    // 0.51 s, all inside the gesture.
    const auto left = channelSamples (played, 0, 4096, 24576);

    EXPECT_TRUE (allFinite (played));
    EXPECT_GT (rms (left), 0.01);
    EXPECT_NEAR (frequencyByZeroCrossings (left, rate), 440.0 * std::pow (2.0, -5.0 / 12.0), 0.5);
}

TEST_F (SampleGesturePlayed, IsSilentUntilItsPitchCurveArrivesFromTheAnalysis)
{
    ASSERT_TRUE (chainsReady);

    // Read without a pitch curve while its sample is still being analysed: the curve comes with
    // the analysis's message, but the voice may start as soon as the analysis is done.
    const auto soundPath = writeSample();
    auto* gesture = add (juce::ValueTree::fromXml (R"(<Gesture GestureSynthMethod="ResynthFromSampleV2" CueTime="0"
                                                       CueLength="1" MinMidics="40" MaxMidics="44"/>)")
                             .setProperty (IDs::OriginalFile, soundPath.substring (4), nullptr));
    ASSERT_NE (gesture, nullptr);
    const auto sample = gesture->getAudioMosaic();
    ASSERT_NE (sample, nullptr);
    ASSERT_TRUE (mosaic_fixtures::waitUntilSettled (*sample));
    ASSERT_TRUE (sample->isAnalysed());
    ASSERT_EQ (gesture->getPitchEnvelope().getNumPoints(), 0) << "the analysis's message came too early for this test";

    player.setPlayState (SoundsPlayer::playing);
    player.setPlayTimeSeconds (0.2);
    EXPECT_EQ (peak (channelSamples (render (20), 0)), 0.0f) << "an empty curve must not play as 20 times the range";

    pumpMessages();
    ASSERT_GT (gesture->getPitchEnvelope().getNumPoints(), 0);
    // The silent render moved the play position on by 20 blocks (0.21 s), so go back to compare
    // the same stretch.
    player.setPlayTimeSeconds (0.2);
    EXPECT_GT (rms (channelSamples (render (20), 0, 4096)), 0.01);
}
