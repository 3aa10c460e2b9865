#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A built-in processor dressed as a plug-in instance, so that track graphs, plug-in lists and
    windows treat it like any other plug-in. Every call is passed to the inner processor, except
    that the wrapper keeps bus layouts of its own (a layout applied to the wrapper never reaches
    the inner processor, which processes whatever block it is handed) and exposes no parameters
    (the inner processor's parameters are reached through its own editor).
*/
class InternalPlugin : public juce::AudioPluginInstance
{
public:
    /** Takes ownership of the inner processor and copies its bus counts and layout. */
    explicit InternalPlugin (std::unique_ptr<juce::AudioProcessor> innerProcessor);
    ~InternalPlugin() override;

    juce::AudioProcessor& getInnerProcessor() const noexcept    { return *inner; }

    /** Describes the inner processor: its name, format "Internal", maker "JUCE", version
        "3.5.2", a unique id hashed from the name, and its channel counts at this moment. */
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    //==============================================================================
    const juce::String getName() const override;
    juce::StringArray getAlternateDisplayNames() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void memoryWarningReceived() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void refreshParameterList() override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    void numChannelsChanged() override;
    void numBusesChanged() override;
    void processorLayoutsChanged() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    juce::AudioProcessorParameter* getBypassParameter() const override   { return nullptr; }

protected:
    bool canAddBus (bool) const override        { return true; }
    bool canRemoveBus (bool) const override     { return true; }

    /** The inner processor's answer when the layout has as many buses as it has; else false. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    std::unique_ptr<juce::AudioProcessor> inner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPlugin)
};
