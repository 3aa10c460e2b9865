/*
 * Sends an impulse and then constant blocks through a reverb that works in place, and reads the
 * level left in the block: the tail must ring on both channels, and reset() must silence it
 * completely.
 */
#include <gtest/gtest.h>

#include "tracks/ReverbPlugin.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

TEST (ReverbPlugin, ImpulseLeavesATailOnBothChannelsUntilReset)
{
    ReverbPlugin reverb;
    reverb.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    reverb.processBlock (block, midi);

    // Ten silent blocks later (about 0.1 s) the room still rings on both sides.
    for (int b = 0; b < 10; ++b)
    {
        // The block still holds the last output, which would go back in as input; clearing it
        // means the level measured afterwards comes from the tail alone.
        block.clear();
        reverb.processBlock (block, midi);
    }
    EXPECT_GT (block.getMagnitude (0, 0, 512), 1e-4f);
    EXPECT_GT (block.getMagnitude (1, 0, 512), 1e-4f);

    reverb.reset();
    block.clear();
    reverb.processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

TEST (ReverbPlugin, ClearsChannelsBeyondTheFirstTwoAndHasNoState)
{
    ReverbPlugin reverb;
    reverb.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> block (4, 256);
    fill (block, 0.5f);
    reverb.processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, 0, 256), 0.0f);
    // Channels 2 and 3 went in at 0.5, so zero here shows they are cleared and not passed through.
    EXPECT_EQ (block.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (block.getMagnitude (3, 0, 256), 0.0f);

    juce::AudioBuffer<float> mono (1, 256);
    fill (mono, 0.5f);
    reverb.processBlock (mono, midi);
    EXPECT_GT (mono.getMagnitude (0, 0, 256), 0.0f);

    juce::MemoryBlock state;
    reverb.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
}
