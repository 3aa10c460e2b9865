#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>

/** What the built-in processors (gain, noise gate, surround, reverb) have in common: one
    program, no MIDI, no tail, nothing to release, and a state made of their float parameters.
*/
class BuiltInProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    void releaseResources() override {}
    double getTailLengthSeconds() const override        { return 0.0; }
    bool acceptsMidi() const override                   { return false; }
    bool producesMidi() const override                  { return false; }

    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    void setCurrentProgram (int) override               {}
    const juce::String getProgramName (int) override    { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override   {}

protected:
    using FloatParameters = std::initializer_list<juce::AudioParameterFloat*>;

    /** Replaces the block by the parameters' values, each a 32-bit little-endian float. */
    static void writeFloatState (juce::MemoryBlock& destination, FloatParameters parameters);

    /** Reads the parameters back in order, notifying their listeners and the host. A parameter
        whose 4 bytes are not all there keeps its value, as does one whose stored value is not
        finite; values are clamped to the parameter's range. */
    static void readFloatState (const void* data, int sizeInBytes, FloatParameters parameters);

    /** True when the main input and output layouts are the same and not disabled. */
    static bool mainLayoutsMatch (const BusesLayout& layouts);
};
