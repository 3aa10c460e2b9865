/*
 * Each warning asks anew whether there is a display, and that answer picks the box or the error
 * stream.
 */
#include "plugin_ui/WarningBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

bool isDisplayAvailable()
{
    const char* displayName = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as unset, and the desktop is asked only after this test.
    return displayName != nullptr && *displayName != 0
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void showWarningBox (const juce::String& title, const juce::String& message)
{
    if (! isDisplayAvailable())
    {
        // Every line-break character becomes one space.
        std::cerr << title << ": " << message.replaceCharacters ("\r\n", "  ") << std::endl;
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
