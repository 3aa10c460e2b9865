#include "automata/AutomataSettingsView.h"

AutomataSettingsView::AutomataSettingsView()
{
    launchButton.setButtonText (TRANS ("launch automata"));
    addAndMakeVisible (launchButton);
}

AutomataSettingsView::~AutomataSettingsView() = default;

void AutomataSettingsView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void AutomataSettingsView::resized()
{
    launchButton.setBounds (getLocalBounds().removeFromBottom (40).reduced (8));
}

void AutomataSettingsView::setSettings (const AutomataSettingsDefaults& settings)
{
    settings.writeTo (settingsTree);
}

void AutomataSettingsView::loadFromTree (juce::ValueTree tree)
{
    settingsTree = tree;
}
