#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainContentComponent;

/** The tool bar across the top of the main content: picture buttons that choose the canvas
    tools and reach the transport, file, edit and view actions. Message thread.
*/
class QuorToolbar : public juce::Component
{
public:
    explicit QuorToolbar (MainContentComponent& owner);
    ~QuorToolbar() override;

    void paint (juce::Graphics&) override;

private:
    MainContentComponent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorToolbar)
};
