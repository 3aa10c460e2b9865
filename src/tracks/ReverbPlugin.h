#pragma once

#include "tracks/BuiltInProcessor.h"

/** The built-in reverb ("Reverb"): the framework's reverb with its default settings, applied in
    place to the first channel (mono block) or the first two channels of the block; any further
    channel is cleared. No parameters, no editor, no state.
*/
class ReverbPlugin : public BuiltInProcessor
{
public:
    ReverbPlugin();
    ~ReverbPlugin() override;

    const juce::String getName() const override     { return "Reverb"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    bool hasEditor() const override                         { return false; }

private:
    juce::Reverb reverb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPlugin)
};
