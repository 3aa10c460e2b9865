/*
 * Checks a sine generator through its envelope and its pitch: the rise after a start, the fall
 * after a stop, and a change of frequency while it sounds. A small rig prepares the tone, renders
 * it in fixed blocks and appends the first channel to one growing recording. The tests call start,
 * stop or setFrequency between renders, then measure peaks, sample steps and zero crossings in
 * that recording. Times and indices therefore count from the first block rendered, or from the
 * last time the recording was cleared.
 */
#include <gtest/gtest.h>

#include "engine/AudioMeasures.h"
#include "engine/HelperTone.h"
#include "support/RenderSettings.h"

using namespace audio_measures;

namespace
{
/** Renders the tone block by block and keeps channel 0 of everything it rendered. */
struct ToneRig
{
    ToneRig() { tone.prepareToPlay (renderBlockSize, renderRate); }

    // Returns void because the fatal ASSERT macros need it; a failed one leaves this function but
    // not the test that called it.
    void renderBlocks (int count, int channels = 2)
    {
        for (int b = 0; b < count; ++b)
        {
            juce::AudioBuffer<float> block (channels, renderBlockSize);
            // 0.7 is well above the 0.2 the tests play at, so samples left as they were, or added
            // to, would show up in the peaks.
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.7f, renderBlockSize);  // overwritten

            tone.getNextAudioBlock ({ &block, 0, renderBlockSize });

            for (int ch = 1; ch < channels; ++ch)
                for (int i = 0; i < renderBlockSize; ++i)
                    ASSERT_EQ (block.getSample (ch, i), block.getSample (0, i));

            const auto part = channelSamples (block, 0);
            samples.insert (samples.end(), part.begin(), part.end());
        }
    }

    // Both times must lie within what has been rendered, as the iterators are not checked.
    float peakBetween (double fromSeconds, double toSeconds) const
    {
        return peak ({ samples.begin() + (long) (fromSeconds * renderRate), samples.begin() + (long) (toSeconds * renderRate) });
    }

    HelperTone tone;
    std::vector<float> samples;
};
} // namespace

TEST (HelperTone, RisesToItsLevelOverTheAttackAndHolds)
{
    ToneRig rig;
    rig.tone.start (440.0, 0.2f);
    rig.renderBlocks (100, 3);  // about a second, on three channels

    // The 5 ms window holds about two cycles of 440 Hz, so it contains crests; at 0.075 s the ramp
    // gives 0.2 x 0.075 / 0.15 = 0.1.
    EXPECT_NEAR (rig.peakBetween (0.070, 0.075), 0.1f, 0.005f);  // halfway up the 0.15 s attack
    EXPECT_NEAR (rig.peakBetween (0.15, 0.16), 0.2f, 0.002f);
    EXPECT_NEAR (rig.peakBetween (0.8, 1.0), 0.2f, 0.001f);
    EXPECT_NEAR (frequencyByZeroCrossings ({ rig.samples.begin() + 9600, rig.samples.end() }, renderRate), 440.0, 0.1);
}

TEST (HelperTone, StopFallsToSilenceWithinTheRelease)
{
    ToneRig rig;
    rig.tone.start (440.0, 0.2f);
    rig.renderBlocks (20);
    rig.tone.stop();
    const auto stoppedAt = rig.samples.size();
    rig.renderBlocks (40);

    const std::vector<float> afterRelease (rig.samples.begin() + (long) stoppedAt + 4800, rig.samples.end());
    EXPECT_EQ (peak (afterRelease), 0.0f);
    // Still above half the level just after the stop: the tone must fade, not cut off.
    EXPECT_GT (peak ({ rig.samples.begin() + (long) stoppedAt, rig.samples.begin() + (long) stoppedAt + 512 }), 0.1f);

    // Starting again restarts the attack from 0.
    rig.tone.start (440.0, 0.2f);
    rig.samples.clear();
    rig.renderBlocks (1);
    // After 0.01 s the ramp has reached 0.2 x 0.01 / 0.15 = 0.013; a tone resuming at its old
    // level would exceed 0.02.
    EXPECT_LT (rig.peakBetween (0.0, 0.01), 0.02f);
}

TEST (HelperTone, FrequencyChangeTakesEffectAtTheNextBlockWithoutAJump)
{
    ToneRig rig;
    rig.tone.start (440.0, 0.2f);
    rig.renderBlocks (20);
    rig.tone.setFrequency (880.0);
    const auto changedAt = (long) rig.samples.size();
    rig.renderBlocks (20);

    // The largest step a 0.2 sine at 880 Hz can take between two samples.
    const auto maximumStep = 0.2 * juce::MathConstants<double>::twoPi * 880.0 / renderRate + 1e-4;
    // The eight steps checked straddle the block boundary, including the one from the last 440 Hz
    // sample to the first 880 Hz sample, where a phase reset could jump.
    for (long i = changedAt - 4; i < changedAt + 4; ++i)
        ASSERT_LE (std::abs (rig.samples[(size_t) i + 1] - rig.samples[(size_t) i]), maximumStep) << i;

    EXPECT_NEAR (frequencyByZeroCrossings ({ rig.samples.begin(), rig.samples.begin() + changedAt }, renderRate), 440.0, 0.5);
    EXPECT_NEAR (frequencyByZeroCrossings ({ rig.samples.begin() + changedAt, rig.samples.end() }, renderRate), 880.0, 0.5);
}
