#include "app/LanguageSettingsWindow.h"

#include "app/ScribtoneApp.h"

LanguageSettingsWindow::LanguageSettingsWindow (const juce::String& title, juce::Colour background, int buttons)
    : OnDesktopWhileShownWindow (TRANS (title), background, buttons),
      titleKey (title)
{
    // The starting choice is no switch: it is in place, without a change message, before the
    // choice and the listener are bound to it (a program started in French stays French).
    languageValue.referTo (juce::Value (juce::var (0)));

    panel = new juce::PropertyPanel ("Project Settings");
    panel->setSize (300, 200);
    buildPanel();
    setContentOwned (panel, true);

    languageValue.addListener (this);
}

void LanguageSettingsWindow::buildPanel()
{
    // Each language is named in its own language and script, whatever the current one.
    const juce::StringArray names { "English", juce::String (juce::CharPointer_UTF8 ("Fran\xc3\xa7" "ais")),
                                    juce::String (juce::CharPointer_UTF8 ("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xae")) };

    panel->clear();
    properties.clear();
    properties.add (new juce::ChoicePropertyComponent (languageValue, TRANS ("Language:"), names, { 0, 1, 2 }));
    panel->addSection (TRANS ("Language"), properties);
}

void LanguageSettingsWindow::updateTexts()
{
    setName (TRANS (titleKey));

    // The panel names its section only when the section is added: it is built again, bound to
    // the same choice, which it keeps without a change message. A switch made from its own list
    // reaches here through the value's asynchronous notice, once the list has closed.
    buildPanel();
}

LanguageSettingsWindow::~LanguageSettingsWindow()
{
    languageValue.removeListener (this);
}

juce::String LanguageSettingsWindow::languageNameFor (int index)
{
    switch (index)
    {
        case 0:  return "English";
        case 1:  return "French";
        case 2:  return "Greek";
        default: return {};
    }
}

void LanguageSettingsWindow::valueChanged (juce::Value& value)
{
    if (! value.refersToSameSourceAs (languageValue))
        return;

    const auto name = languageNameFor ((int) value.getValue());
    if (name.isNotEmpty())
        if (auto* app = ScribtoneApp::getApp())
            app->setLanguage (name);
}

void LanguageSettingsWindow::closeButtonPressed()
{
    setVisible (false);
}
