#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DisplayGestures;
class MainContentComponent;

/** The settings panel: how the canvas is drawn and which audio device is used. Owned by the main
    content, shown in the "Settings" window. Message thread.
*/
class SettingsGUI : public juce::Component
{
public:
    SettingsGUI (DisplayGestures* targetLayer, juce::AudioDeviceManager& deviceManager);
    ~SettingsGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    DisplayGestures* targetLayer;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUI)
};

/** The "Settings" window that shows the settings panel; its close button has the main content
    delete it, the panel staying with the main content. */
class SettingsGUIWindow : public juce::DocumentWindow
{
public:
    SettingsGUIWindow (MainContentComponent& owner, juce::Component& panel);
    ~SettingsGUIWindow() override;

    void closeButtonPressed() override;

private:
    MainContentComponent* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUIWindow)
};

/** A plain resizable window whose close button only hides it; the main content shows the
    automata settings in one. */
class SettingsWindow : public juce::DocumentWindow
{
public:
    SettingsWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, MainContentComponent& owner);

    void closeButtonPressed() override;

private:
    MainContentComponent* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
