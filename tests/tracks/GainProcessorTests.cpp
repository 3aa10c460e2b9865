/*
 * Checks a gain processor through its public calls: how it scales audio, what its saved state
 * holds and which channel layouts it takes. The helpers feed a block of ones through processBlock,
 * so that the samples coming back are the gain itself, and collect the state into a memory block.
 * The ramp test depends on the order of its blocks, because the processor carries the gain it
 * reached from one call into the next.
 */
#include <gtest/gtest.h>

#include "tracks/GainProcessor.h"
#include "tracks/TrackTestDoubles.h"

#include <cmath>
#include <limits>

using namespace track_doubles;

namespace
{
juce::AudioBuffer<float> processOnes (GainProcessor& gain, int numSamples = 100)
{
    juce::AudioBuffer<float> block (2, numSamples);
    fill (block, 1.0f);
    juce::MidiBuffer midi;
    gain.processBlock (block, midi);
    return block;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

TEST (GainProcessor, ScalesByItsGainAndRampsToANewOne)
{
    GainProcessor gain;
    gain.prepareToPlay (48000.0, 100);

    auto block = processOnes (gain);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (block.getSample (1, 99), 0.5f);

    // The next block ramps linearly from the gain reached to the new one.
    gain.getGainParameter() = 0.0f;
    block = processOnes (gain);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.5f);
    // The ramp takes 100 steps from 0.5 to 0: sample 50 gives 0.5 * (1 - 50/100) = 0.25, and
    // sample 99 gives 0.5 * 1/100 = 0.005. The target itself is first reached by the following
    // block.
    EXPECT_NEAR (block.getSample (1, 50), 0.25f, 1e-6f);
    EXPECT_NEAR (block.getSample (0, 99), 0.005f, 1e-6f);

    block = processOnes (gain);
    EXPECT_EQ (block.getMagnitude (0, 100), 0.0f);
}

TEST (GainProcessor, StateIsOneLittleEndianFloat)
{
    GainProcessor gain;
    const auto state = stateOf (gain);
    ASSERT_EQ (state.getSize(), 4u);
    // 0.5f has the bit pattern 0x3f000000, stored with its low byte first.
    EXPECT_EQ (juce::String::toHexString (state.getData(), 4, 0), "0000003f");

    const struct { const char* name; std::vector<unsigned char> bytes; float expected; } cases[] = {
        { "a quarter",         { 0x00, 0x00, 0x80, 0x3e }, 0.25f },
        { "short: kept",       { 0x00, 0x00 },             0.5f },
        { "NaN: dropped",      { 0x00, 0x00, 0xc0, 0x7f }, 0.5f },
        { "above the range",   { 0x00, 0x00, 0xc0, 0x3f }, 1.0f },  // 1.5
        { "below the range",   { 0x00, 0x00, 0x80, 0xbf }, 0.0f },  // -1.0
    };

    for (const auto& c : cases)
    {
        // A new processor per case starts at 0.5, so a result of 0.5 means the bytes changed
        // nothing.
        GainProcessor restored;
        restored.setStateInformation (c.bytes.data(), (int) c.bytes.size());
        EXPECT_FLOAT_EQ (restored.getGainParameter().get(), c.expected) << c.name;
    }
}

TEST (GainProcessor, AcceptsOnlyMatchingEnabledLayouts)
{
    using Set = juce::AudioChannelSet;
    GainProcessor gain;

    // The last row has equal sets and is still refused, so a matching pair alone is not enough.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::stereo(),   Set::stereo(),   true },
        { Set::mono(),     Set::mono(),     true },
        { Set::stereo(),   Set::mono(),     false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (acceptsLayout (gain, c.in, c.out), c.accepted) << c.in.getDescription() << " to " << c.out.getDescription();
}
