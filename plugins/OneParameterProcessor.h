#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The common body of the default track plug-ins: a stereo effect with one float parameter whose
    value is its whole saved state, edited with the host's generic editor.
*/
class OneParameterProcessor : public juce::AudioProcessor
{
public:
    OneParameterProcessor (const juce::String& name, juce::AudioParameterFloat* parameterToOwn)
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          pluginName (name), parameter (parameterToOwn)
    {
        addParameter (parameterToOwn);
    }

    const juce::String getName() const override { return pluginName; }

    void prepareToPlay (double, int) override { previousValue = parameter->get(); }
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Ramp from the last block's value so that parameter changes never click.
        const float target = parameter->get();
        if (buffer.getNumChannels() >= 2)
            process (buffer, previousValue, target);
        previousValue = target;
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
        juce::MemoryOutputStream (destination, false).writeFloat (parameter->get());
    }

    void setStateInformation (const void* data, int size) override
    {
        // A state of the wrong length keeps the current value.
        if (size >= (int) sizeof (float))
        {
            const auto value = juce::MemoryInputStream (data, (size_t) size, false).readFloat();
            if (std::isfinite (value))
                *parameter = parameter->getNormalisableRange().snapToLegalValue (value);
        }
    }

protected:
    /** Processes the two channels of `buffer`, ramping the parameter from `from` to `to`. */
    virtual void process (juce::AudioBuffer<float>& buffer, float from, float to) = 0;

private:
    const juce::String pluginName;
    juce::AudioParameterFloat* parameter = nullptr;
    float previousValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneParameterProcessor)
};
