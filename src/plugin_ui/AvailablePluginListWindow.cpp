#include "plugin_ui/AvailablePluginListWindow.h"

#include "app/MainContentComponent.h"
#include "plugin_ui/WarningBox.h"

AvailablePluginListWindow::AvailablePluginListWindow (MainContentComponent& ownerToTell, juce::AudioPluginFormatManager& formats)
    : DocumentWindow ("Available Plugins", juce::Colours::lightgrey, DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      owner (ownerToTell), formatManager (formats)
{
    setResizable (true, false);
    setResizeLimits (300, 400, 800, 1500);
    centreWithSize (400, 600);
    if (isDisplayAvailable())
    {
        addToDesktop();
        setVisible (true);
    }
}

AvailablePluginListWindow::~AvailablePluginListWindow() = default;

void AvailablePluginListWindow::closeButtonPressed()
{
    owner.pluginListWindowClosed();
}
