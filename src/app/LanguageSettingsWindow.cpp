#include "app/LanguageSettingsWindow.h"

LanguageSettingsWindow::LanguageSettingsWindow (const juce::String& title, juce::Colour background, int buttons, bool addToDesktop)
    : DocumentWindow (title, background, buttons, addToDesktop)
{
}

void LanguageSettingsWindow::closeButtonPressed()
{
    setVisible (false);
}
