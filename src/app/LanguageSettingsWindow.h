#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small window in which the user picks the language of the program's texts. Its close
    button hides it. Message thread.
*/
class LanguageSettingsWindow : public juce::DocumentWindow
{
public:
    LanguageSettingsWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, bool addToDesktop);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageSettingsWindow)
};
