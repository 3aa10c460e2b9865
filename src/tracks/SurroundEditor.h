#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The surround processor's editor: one button per speaker of the processor's output layout,
    lit while that channel carries signal; a click plays the test tone on that speaker. Below
    the buttons, the layout's name. A processor without an enabled output shows "Input disabled".

    Message thread only. The buttons' colours are refreshed every 500 ms.
*/
class SurroundEditor : public juce::AudioProcessorEditor,
                       private juce::Timer
{
public:
    explicit SurroundEditor (juce::AudioProcessor& processor);
    ~SurroundEditor() override;

    /** Rebuilds the buttons when the processor's output layout has changed, then recolours them. */
    void refreshLayout();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void refreshSoundingFlags (bool recolourAll);

    juce::AudioChannelSet shownLayout = juce::AudioChannelSet::disabled();
    juce::Label noChannelsLabel { "noChannelsLabel", "Input disabled" };
    juce::Label layoutTitleLabel { "LayoutTitleLabel", "Unknown" };
    juce::OwnedArray<juce::TextButton> channelButtons;
    juce::Array<bool> soundingFlags;
    bool lastSuspended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurroundEditor)
};
