#pragma once

#include "app/TranslatedTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/OnDesktopWhileShownWindow.h"

/** The small window in which the user picks the language of the program's texts: English,
    French or Greek, each named in its own language. A choice switches the language at once
    (ScribtoneApp::setLanguage); the close button only hides the window, which keeps its choice
    and is on the desktop only while shown.
    Message thread.
*/
class LanguageSettingsWindow : public OnDesktopWhileShownWindow,
                               public juce::Value::Listener,
                               public TranslatedTexts
{
public:
    LanguageSettingsWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons);
    ~LanguageSettingsWindow() override;

    void closeButtonPressed() override;
    void valueChanged (juce::Value&) override;

    /** The title, the section and the choice's name in the current language; the languages
        keep their own names. */
    void updateTexts() override;

    /** The index of the chosen language: 0 English, 1 French, 2 Greek. */
    juce::Value& getLanguageValue() noexcept     { return languageValue; }

    /** The language names passed to the application, by index. */
    static juce::String languageNameFor (int index);

private:
    void buildPanel();

    juce::String titleKey;
    juce::PropertyPanel* panel = nullptr;   // owned as the content
    juce::Array<juce::PropertyComponent*> properties;
    juce::Value languageValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageSettingsWindow)
};
