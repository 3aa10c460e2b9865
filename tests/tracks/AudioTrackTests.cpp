/*
 * Renders blocks through a track whose voices have known outputs and compares the samples with
 * values worked out by hand. A fixture wires and prepares the track before each test, so a test
 * adds voices to it and renders at once. The tests follow a voice as it is added, mixed, removed,
 * released and prepared again, and check that its samples run on across blocks of different
 * lengths.
 */
#include <gtest/gtest.h>

#include "support/RenderSettings.h"
#include "tracks/AudioTrack.h"
#include "tracks/GainProcessor.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
/** A track as its track graph leaves it: input wired to output, prepared. */
struct AudioTrackTest : public ::testing::Test
{
    AudioTrackTest()
    {
        wireTrack (track);
        track.prepareToPlay (renderRate, renderBlockSize);
    }

    AudioTrack track;
};

juce::AudioBuffer<float> renderTrack (AudioTrack& track, int numSamples = renderBlockSize, int channels = 2)
{
    juce::AudioBuffer<float> block (channels, numSamples);
    fill (block, 0.9f);  // whatever the block held is replaced
    juce::MidiBuffer midi;
    track.processBlock (block, midi);
    return block;
}

// ASSERT ends this helper at the first wrong sample, which keeps one bad block from flooding the
// log; the calling test goes on.
void expectAll (const juce::AudioBuffer<float>& block, float value)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (block.getSample (ch, i), value) << "channel " << ch << " sample " << i;
}
} // namespace

TEST_F (AudioTrackTest, MixesItsVoicesIntoTheBlockThenRunsTheChain)
{
    KnownSource quarter (0.25f), half (0.5f);

    expectAll (renderTrack (track), 0.0f);

    track.addSource (&quarter);
    expectAll (renderTrack (track), 0.25f);

    track.addSource (&half);
    expectAll (renderTrack (track), 0.75f);

    // A one-channel block gets the two voice channels averaged.
    expectAll (renderTrack (track, renderBlockSize, 1), 0.75f);

    // The chain runs after the mix: 0.25 + 0.5 = 0.75, which the gain halves to 0.375.
    AudioTrack withGain;
    wireTrack (withGain, std::make_unique<GainProcessor>());
    withGain.prepareToPlay (renderRate, renderBlockSize);
    withGain.addSource (&quarter);
    withGain.addSource (&half);
    expectAll (renderTrack (withGain), 0.375f);

    withGain.removeAllSources();
    track.removeAllSources();
    expectAll (renderTrack (track), 0.0f);
    EXPECT_TRUE (track.getSources().isEmpty());
}

TEST_F (AudioTrackTest, VoiceAddedTwiceIsMixedOnceAndListedTwice)
{
    KnownSource voice (0.25f);

    track.addSource (&voice);
    track.addSource (&voice);
    EXPECT_EQ (track.getSources().size(), 2);
    EXPECT_EQ (voice.prepared, 1);  // prepared when it joined the prepared track
    expectAll (renderTrack (track), 0.25f);

    // One removal takes away one of the two list entries, yet the voice is released and leaves the
    // mix: the next block is silent while the list still holds an entry.
    track.removeSource (&voice);
    EXPECT_EQ (track.getSources().size(), 1);
    EXPECT_EQ (voice.released, 1);
    expectAll (renderTrack (track), 0.0f);
}

TEST_F (AudioTrackTest, BlocksOfOtherSizesContinueTheVoicesWithoutGapOrRepeat)
{
    KnownSource counter (0.0f, true);
    track.addSource (&counter);

    // Carries on across blocks: after 512, 100 and 700 samples the one-sample block must hold
    // 1312. In the mono block both voice channels hold the same count, so averaging them leaves it
    // unchanged.
    long expected = 0;
    for (const auto& [numSamples, channels] : { std::pair { 512, 2 }, { 100, 2 }, { 700, 2 }, { 1, 2 },
                                                         { 300, 1 }, { 1300, 2 }, { 512, 2 } })
    {
        const auto block = renderTrack (track, numSamples, channels);
        for (int i = 0; i < numSamples; ++i, ++expected)
            ASSERT_EQ (block.getSample (0, i), (float) expected) << "block of " << numSamples;
    }
}

TEST_F (AudioTrackTest, ReleasedTrackRendersSilenceUntilPreparedAgain)
{
    KnownSource voice (0.25f);
    track.addSource (&voice);

    // The voice stays with the track through the release, so preparing again brings it back
    // without another addSource.
    track.releaseResources();
    expectAll (renderTrack (track), 0.0f);

    track.prepareToPlay (renderRate, renderBlockSize);
    expectAll (renderTrack (track), 0.25f);
}
