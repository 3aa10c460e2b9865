#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioMediator;

/** The canvas's parameter layer: the strip at the bottom where plug-in parameter curves are shown
    and drawn. Message thread.
*/
class DisplayPluginParam : public juce::Component
{
public:
    explicit DisplayPluginParam (AudioMediator& hub);
    ~DisplayPluginParam() override;

    void paint (juce::Graphics&) override;

private:
    AudioMediator& hub;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPluginParam)
};
