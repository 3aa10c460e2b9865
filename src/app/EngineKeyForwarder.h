#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes the sound engine's keys (play, stop, return, record, mute) work whichever component of
    the program has the keyboard focus: it listens to the focused component itself, ahead of that
    component's own key handling, and invokes the engine's commands through the command manager.

    Text fields keep every key: while one has the focus, a space is typed, not played; so do
    dialogs, where Return answers the dialog. The other
    commands' keys reach the key mappings as usual, bubbling up to the main content.
    Message thread.
*/
class EngineKeyForwarder : private juce::FocusChangeListener,
                           private juce::KeyListener
{
public:
    /** `firstEngineCommand`..`lastEngineCommand` are the ids forwarded. */
    EngineKeyForwarder (juce::ApplicationCommandManager& commandManager, int firstEngineCommand, int lastEngineCommand);
    ~EngineKeyForwarder() override;

    /** Whether a component keeps every key to itself (text input). */
    static bool keepsKeysToItself (juce::Component& component);

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void listenTo (juce::Component* component);

    juce::ApplicationCommandManager& commands;
    const int firstCommand, lastCommand;
    juce::Component::SafePointer<juce::Component> listenedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineKeyForwarder)
};
