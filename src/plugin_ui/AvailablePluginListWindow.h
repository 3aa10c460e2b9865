#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MainContentComponent;

/** The "Available Plugins" window: the known plug-ins, scanned from the plug-in folders. The main
    content owns it; its close button has the main content delete it. Message thread.
*/
class AvailablePluginListWindow : public juce::DocumentWindow
{
public:
    AvailablePluginListWindow (MainContentComponent& owner, juce::AudioPluginFormatManager& formatManager);
    ~AvailablePluginListWindow() override;

    void closeButtonPressed() override;

private:
    MainContentComponent& owner;
    juce::AudioPluginFormatManager& formatManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AvailablePluginListWindow)
};
