#include "plugin_ui/WarningBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

void showWarningBox (const juce::String& title, const juce::String& message)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << title << ": " << message.replaceCharacters ("\r\n", "  ") << std::endl;
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
