#include <gtest/gtest.h>

#include "tracks/NoiseGate.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
constexpr double gateRate = 1000.0;  // one second of hold is 1000 samples

/** Main channels 0 and 1 carry 0.5; the side chain (2 and 3) carries `key`. */
juce::AudioBuffer<float> gate (NoiseGate& noiseGate, float key, int numSamples, int channels = 4)
{
    juce::AudioBuffer<float> block (channels, numSamples);
    fill (block, 0.5f);
    for (int ch = 2; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), key, numSamples);

    juce::MidiBuffer midi;
    noiseGate.processBlock (block, midi);
    return block;
}

NoiseGate& prepared (NoiseGate& noiseGate, bool sideChainConnected)
{
    noiseGate.setRateAndBufferSizeDetails (gateRate, 512);
    noiseGate.prepareToPlay (gateRate, 512);
    noiseGate.setSideChainConnected (sideChainConnected);
    return noiseGate;
}
} // namespace

TEST (NoiseGate, OpensWhenTheSmoothedSideChainReachesTheThresholdAndHoldsOneSecond)
{
    NoiseGate noiseGate;
    prepared (noiseGate, true);

    // Levels 0.2, 0.36, 0.488, 0.5904: the fourth sample is the first to pass.
    auto block = gate (noiseGate, 1.0f, 8);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (block.getSample (ch, 2), 0.0f);
        EXPECT_EQ (block.getSample (ch, 3), 0.5f);
        EXPECT_EQ (block.getSample (ch, 7), 0.5f);
    }

    // When the key falls silent the level decays (0.666, 0.532, 0.426, ...): the last sample
    // at the threshold is sample 1, and the gate stays open one second of samples from there.
    block = gate (noiseGate, 0.0f, 1200);
    EXPECT_EQ (block.getSample (0, 0), 0.5f);
    EXPECT_EQ (block.getSample (0, 1000), 0.5f);
    EXPECT_EQ (block.getSample (0, 1001), 0.0f);
    EXPECT_EQ (block.getSample (1, 1199), 0.0f);
}

TEST (NoiseGate, ThresholdDecidesWithASilentSideChain)
{
    const struct { float threshold; float expected; } cases[] = {
        { 0.5f, 0.0f },  // silent from the first sample
        { 0.0f, 0.5f },  // a level of 0 reaches a threshold of 0
    };

    for (const auto& c : cases)
    {
        NoiseGate noiseGate;
        prepared (noiseGate, true).getThresholdParameter() = c.threshold;
        const auto block = gate (noiseGate, 0.0f, 64);
        EXPECT_EQ (block.getSample (0, 0), c.expected);
        EXPECT_EQ (block.getSample (1, 63), c.expected);
    }
}

TEST (NoiseGate, KeysFromItsOwnInputWhenNothingFeedsTheSideChain)
{
    // The main input's level (0.1, 0.18, 0.244, 0.2952) reaches 0.25 at the fourth sample.
    const struct { const char* name; bool connected; int channels; float third, fourth; } cases[] = {
        { "side chain connected",             true,  4, 0.0f, 0.0f },
        { "side chain not connected",         false, 4, 0.0f, 0.5f },
        { "no side-chain channels in block",  true,  2, 0.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        NoiseGate noiseGate;
        prepared (noiseGate, c.connected).getThresholdParameter() = 0.25f;
        const auto block = gate (noiseGate, 0.0f, 64, c.channels);
        EXPECT_EQ (block.getSample (0, 2), c.third) << c.name;
        EXPECT_EQ (block.getSample (1, 3), c.fourth) << c.name;
        EXPECT_EQ (block.getSample (1, 63), c.fourth) << c.name;
    }
}

TEST (NoiseGate, StateIsThresholdThenAlpha)
{
    NoiseGate noiseGate;
    juce::MemoryBlock state;
    noiseGate.getStateInformation (state);
    EXPECT_EQ (juce::String::toHexString (state.getData(), (int) state.getSize(), 0), "0000003fcdcc4c3f");

    // Six bytes reach the threshold only: alpha keeps its value.
    const unsigned char sixBytes[] = { 0x00, 0x00, 0x80, 0x3e, 0x00, 0x00 };
    noiseGate.setStateInformation (sixBytes, 6);
    EXPECT_FLOAT_EQ (noiseGate.getThresholdParameter().get(), 0.25f);
    EXPECT_FLOAT_EQ (noiseGate.getAlphaParameter().get(), 0.8f);
}
