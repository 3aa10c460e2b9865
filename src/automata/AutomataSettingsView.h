#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "automata/AutomataSettingsDefaults.h"

#include <vector>

/** The automata settings panel: the suite, its constraints and how its numbers become gestures,
    with the "launch automata" button whose action the main content sets. Message thread.
*/
class AutomataSettingsView : public juce::Component
{
public:
    AutomataSettingsView();
    ~AutomataSettingsView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Fills the editors with the fifteen settings. */
    void setSettings (const AutomataSettingsDefaults& settings);

    /** Makes the tree the view's own and binds the editors to it. */
    void loadFromTree (juce::ValueTree settingsTree);
    juce::ValueTree getSettingsTree() const { return settingsTree; }

    juce::TextButton launchButton;

private:
    juce::ValueTree settingsTree { "AutomataSettings" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomataSettingsView)
};
