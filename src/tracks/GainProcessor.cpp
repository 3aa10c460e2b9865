/*
 * Applies one gain parameter to audio blocks of either sample type through a shared template, with
 * previousGain carrying the level from one block to the next so that a change starts where the
 * last block ended.
 */
#include "tracks/GainProcessor.h"

GainProcessor::GainProcessor()
{
    addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    previousGain = gain->get();
}

GainProcessor::~GainProcessor() = default;

void GainProcessor::prepareToPlay (double, int)
{
    // Without this, a gain changed while playback was stopped would ramp during the first block.
    previousGain = gain->get();
}

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)   { applyGain (buffer); }
void GainProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)  { applyGain (buffer); }

template <typename Sample>
void GainProcessor::applyGain (juce::AudioBuffer<Sample>& buffer)
{
    const auto target = gain->get();

    // A change from 0.5 to 1.0 over 4 samples gives 0.5, 0.625, 0.75 and 0.875; the next block
    // then takes the constant branch at 1.0.
    if (target == previousGain)
        buffer.applyGain ((Sample) target);
    else
        buffer.applyGainRamp (0, buffer.getNumSamples(), (Sample) previousGain, (Sample) target);

    previousGain = target;
}

juce::AudioProcessorEditor* GainProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void GainProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    writeFloatState (destination, { gain });
}

void GainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    readFloatState (data, sizeInBytes, { gain });
}

bool GainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return mainLayoutsMatch (layouts);
}
