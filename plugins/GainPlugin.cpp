// A stereo gain: the first plug-in of every new track's chain.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class GainPluginProcessor : public juce::AudioProcessor
{
public:
    GainPluginProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                            juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f));
    }

    const juce::String getName() const override { return "GainPlugin"; }

    void prepareToPlay (double, int) override { previousGain = gain->get(); }
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
            && layouts.getMainInputChannelSet() == out;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Ramp from the last block's gain so that parameter changes never click.
        const float target = gain->get();
        for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, buffer.getNumSamples(), previousGain, target);
        previousGain = target;
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::MemoryOutputStream (destination, false).writeFloat (gain->get());
    }

    void setStateInformation (const void* data, int size) override
    {
        // A state of the wrong length keeps the current value.
        if (size >= (int) sizeof (float))
            *gain = juce::jlimit (0.0f, 2.0f, juce::MemoryInputStream (data, (size_t) size, false).readFloat());
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
    float previousGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainPluginProcessor)
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainPluginProcessor();
}
