// The preview of one gesture outside the tracks: its length, its end, a replay, and gestures too
// short to be heard.
#include "document/GestureTestSupport.h"
#include "engine/AudioMeasures.h"
#include "engine/GestureSourceWrapper.h"

using namespace audio_measures;

namespace
{
struct Preview : GestureDocument
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    juce::AudioBuffer<float> play (GestureSourceWrapper& preview, int blocks)
    {
        juce::AudioBuffer<float> output (2, blocks * blockSize);
        for (int i = 0; i < blocks; ++i)
            preview.getNextAudioBlock ({ &output, i * blockSize, blockSize });
        return output;
    }
};
} // namespace

TEST_F (Preview, PlaysTheGestureFromItsStartToItsEndThenReplays)
{
    auto* gesture = draw (sine(), { { 3.0f, 69.0f }, { 4.0f, 69.0f } });   // its place in the piece plays no part
    GestureSourceWrapper preview (*gesture);
    preview.prepareToPlay (blockSize, rate);
    EXPECT_EQ (preview.getTotalLength(), 48000);
    EXPECT_FALSE (preview.isLooping());

    const auto whole = play (preview, 100);   // 1.07 s
    EXPECT_EQ (whole.getSample (0, 0), 0.0f) << "the onset ramp";
    EXPECT_NEAR (frequencyByZeroCrossings (channelSamples (whole, 0, 12000, 24000), rate), 440.0, 1.0);
    EXPECT_NEAR (peak (channelSamples (whole, 0, 12000, 24000)), 0.1f, 0.002f) << "no polyphony or mute scaling";
    EXPECT_EQ (peak (channelSamples (whole, 0, 48128)), 0.0f) << "silent after the end";
    EXPECT_EQ (preview.getNextReadPosition(), 100 * blockSize);

    preview.setNextReadPosition (0);
    const auto again = play (preview, 40);
    EXPECT_EQ (again.getSample (0, 0), 0.0f);
    EXPECT_NEAR (peak (channelSamples (again, 0, 12000, 4000)), 0.1f, 0.002f);
}

TEST_F (Preview, AGestureShorterThanABlockOrGoneIsSilent)
{
    auto* shortOne = draw (sine(), { { 0.0f, 69.0f }, { 0.005f, 69.0f } });
    GestureSourceWrapper preview (*shortOne);
    preview.prepareToPlay (blockSize, rate);
    EXPECT_LT (preview.getTotalLength(), blockSize);
    EXPECT_GT (preview.getTotalLength(), 0);
    EXPECT_EQ (peak (channelSamples (play (preview, 4), 0)), 0.0f);

    auto* longOne = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    GestureSourceWrapper orphan (*longOne);
    orphan.prepareToPlay (blockSize, rate);
    hub.removeGesture (longOne);
    EXPECT_EQ (orphan.getTotalLength(), 0);
    EXPECT_EQ (peak (channelSamples (play (orphan, 4), 0)), 0.0f);
}
