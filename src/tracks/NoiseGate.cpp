/*
 * Gates a block sample by sample: the key channels are averaged into a smoothed level, which
 * restarts a hold countdown whenever it reaches the threshold, and the main channels are zeroed
 * once that countdown has run out. Level and countdown carry over from block to block until
 * prepareToPlay clears them. The side-chain flag is read once per block, so a change takes effect
 * at the next one.
 */
#include "tracks/NoiseGate.h"

#include <cmath>

NoiseGate::NoiseGate()
    : BuiltInProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                         .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
{
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f);
    addParameter (threshold = new juce::AudioParameterFloat (juce::ParameterID { "threshold", 1 }, "Threshold", unitRange, 0.5f));
    addParameter (alpha = new juce::AudioParameterFloat (juce::ParameterID { "alpha", 1 }, "Alpha", unitRange, 0.8f));
}

NoiseGate::~NoiseGate() = default;

void NoiseGate::prepareToPlay (double, int)
{
    smoothedLevel = 0.0f;
    holdCountdown = 0;
}

void NoiseGate::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The block comes from a wrapper whose layout may differ from the gate's own: read only the
    // channels that are there.
    const auto channels = buffer.getNumChannels();
    const auto mainInputs = getChannelCountOfBus (true, 0);
    const auto mainCount = juce::jmin (mainInputs, channels);
    // Side-chain channels follow the main ones in the buffer: with 3 channels and 2 main inputs, a
    // stereo side chain counts as 1.
    const auto sideCount = juce::jlimit (0, juce::jmax (0, channels - mainInputs), getChannelCountOfBus (true, 1));
    const auto keyFromSideChain = sideChainConnected.load() && sideCount > 0;
    const auto keyStart = keyFromSideChain ? mainInputs : 0;
    const auto keyCount = keyFromSideChain ? sideCount : mainCount;

    // Without a key channel the mean would divide by zero; the block passes unchanged.
    if (keyCount == 0)
        return;

    const auto a = alpha->get();
    const auto t = threshold->get();
    const auto oneSecond = (int) getSampleRate();
    auto* const* samples = buffer.getArrayOfWritePointers();

    for (int j = 0; j < buffer.getNumSamples(); ++j)
    {
        float sum = 0.0f;
        // Summed before this sample is silenced, so a gate keyed by its own input hears the
        // ungated signal.
        for (int k = keyStart; k < keyStart + keyCount; ++k)
            sum += samples[k][j];

        // With alpha 0.8, a steady mean of 1 lifts the level from 0 through 0.2, 0.36 and 0.488 to
        // 0.5904, crossing a threshold of 0.5 on the fourth sample.
        smoothedLevel = sum / (float) keyCount * (1.0f - a) + a * smoothedLevel;

        if (smoothedLevel >= t)
            holdCountdown = oneSecond;

        // The triggering sample uses up the first count: at 48000 Hz it passes along with the
        // 47999 after it.
        if (holdCountdown > 0)
            --holdCountdown;
        else
            for (int k = 0; k < mainCount; ++k)
                samples[k][j] = 0.0f;
    }

    // A non-finite input would otherwise keep the gate shut for good.
    if (! std::isfinite (smoothedLevel))
        smoothedLevel = 0.0f;
}

juce::AudioProcessorEditor* NoiseGate::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void NoiseGate::getStateInformation (juce::MemoryBlock& destination)
{
    writeFloatState (destination, { threshold, alpha });
}

void NoiseGate::setStateInformation (const void* data, int sizeInBytes)
{
    readFloatState (data, sizeInBytes, { threshold, alpha });
}

bool NoiseGate::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return mainLayoutsMatch (layouts);
}
