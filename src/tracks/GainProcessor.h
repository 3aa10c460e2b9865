#pragma once

#include "tracks/BuiltInProcessor.h"

/** The built-in gain stage ("Gain PlugIn"): scales every channel by its one parameter "Gain"
    (0..1, linear, default 0.5). A change of the gain ramps linearly over the next block.
    Its state is the gain as one 32-bit little-endian float.
*/
class GainProcessor : public BuiltInProcessor
{
public:
    GainProcessor();
    ~GainProcessor() override;

    const juce::String getName() const override     { return "Gain PlugIn"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                 { return true; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioParameterFloat& getGainParameter() noexcept  { return *gain; }

protected:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    template <typename Sample>
    void applyGain (juce::AudioBuffer<Sample>& buffer);

    juce::AudioParameterFloat* gain = nullptr;  // owned by the processor's parameter list
    float previousGain = 0.5f;                  // the gain reached at the end of the last block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};
