/*
 * Applies juce::Reverb in place, choosing between its mono and stereo calls by the channel count
 * of the buffer itself and not by the bus layout.
 */
#include "tracks/ReverbPlugin.h"

ReverbPlugin::ReverbPlugin()
    : BuiltInProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

ReverbPlugin::~ReverbPlugin() = default;

void ReverbPlugin::prepareToPlay (double sampleRate, int)
{
    reverb.setSampleRate (sampleRate);
}

void ReverbPlugin::reset()
{
    reverb.reset();
}

void ReverbPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();

    switch (buffer.getNumChannels())
    {
        case 0:
            return;

        case 1:
            reverb.processMono (buffer.getWritePointer (0), numSamples);
            return;

        default:
            reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

            // A block of 6 channels keeps the reverb in 0 and 1 and has 2 to 5 cleared, so their
            // dry input does not pass through.
            for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, 0, numSamples);
    }
}
