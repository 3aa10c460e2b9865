#include "app/SettingsGUI.h"

#include "app/MainContentComponent.h"
#include "plugin_ui/WarningBox.h"

SettingsGUI::SettingsGUI (DisplayGestures* layer, juce::AudioDeviceManager& deviceManager)
    : targetLayer (layer)
{
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 0, 2, false, false, true, true);
    addAndMakeVisible (*deviceSelector);
}

SettingsGUI::~SettingsGUI() = default;

void SettingsGUI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
}

void SettingsGUI::resized()
{
    deviceSelector->setBounds (getLocalBounds());
}

//==============================================================================
SettingsGUIWindow::SettingsGUIWindow (MainContentComponent& ownerToTell, juce::Component& panel)
    : DocumentWindow ("Settings", juce::Colour (0xff808080), DocumentWindow::closeButton, false),
      owner (&ownerToTell)
{
    setContentNonOwned (&panel, false);
    setResizable (true, false);
    setBounds (60, 60, 300, 400);
    if (isDisplayAvailable())
    {
        addToDesktop();
        setVisible (true);
    }
}

SettingsGUIWindow::~SettingsGUIWindow()
{
    clearContentComponent();
}

void SettingsGUIWindow::closeButtonPressed()
{
    owner->settingsWindowClosed();
}

//==============================================================================
SettingsWindow::SettingsWindow (const juce::String& title, juce::Colour background, int buttons, MainContentComponent& ownerToTell)
    : DocumentWindow (title, background, buttons, false), owner (&ownerToTell)
{
    if (isDisplayAvailable())
        addToDesktop();
}

void SettingsWindow::closeButtonPressed()
{
    setVisible (false);
}
