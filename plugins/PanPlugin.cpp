// A stereo pan: the second plug-in of every new track's chain. At the centre both channels pass
// unchanged; turning it to one side fades the other channel out.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class PanPluginProcessor : public juce::AudioProcessor
{
public:
    PanPluginProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (pan = new juce::AudioParameterFloat (juce::ParameterID { "pan", 1 }, "Pan",
                                                           juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
    }

    const juce::String getName() const override { return "PanPlugin"; }

    void prepareToPlay (double, int) override { previousPan = pan->get(); }
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
    }

    static float leftGain (float p) noexcept  { return juce::jmin (1.0f, 1.0f - p); }
    static float rightGain (float p) noexcept { return juce::jmin (1.0f, 1.0f + p); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const float target = pan->get();
        if (buffer.getNumChannels() >= 2)
        {
            buffer.applyGainRamp (0, 0, buffer.getNumSamples(), leftGain (previousPan), leftGain (target));
            buffer.applyGainRamp (1, 0, buffer.getNumSamples(), rightGain (previousPan), rightGain (target));
        }
        previousPan = target;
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
        juce::MemoryOutputStream (destination, false).writeFloat (pan->get());
    }

    void setStateInformation (const void* data, int size) override
    {
        if (size >= (int) sizeof (float))
            *pan = juce::jlimit (-1.0f, 1.0f, juce::MemoryInputStream (data, (size_t) size, false).readFloat());
    }

private:
    juce::AudioParameterFloat* pan = nullptr;
    float previousPan = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanPluginProcessor)
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PanPluginProcessor();
}
