/*
 * Keeps a single key listener on whichever component has the focus, so that the engine's commands
 * are tried before that component sees the key. The desktop's focus notices lead to listenTo(),
 * which moves the listener. keyPressed() then looks the key up in the command manager's mappings
 * and invokes the command if its id lies in the forwarded range.
 */
#include "app/EngineKeyForwarder.h"

EngineKeyForwarder::EngineKeyForwarder (juce::ApplicationCommandManager& commandManager, int firstEngineCommand, int lastEngineCommand)
    : commands (commandManager), firstCommand (firstEngineCommand), lastCommand (lastEngineCommand)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // A component focused before this object was made sends no notice of it, so it is taken on
    // here.
    listenTo (juce::Component::getCurrentlyFocusedComponent());
}

EngineKeyForwarder::~EngineKeyForwarder()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    listenTo (nullptr);
}

bool EngineKeyForwarder::keepsKeysToItself (juce::Component& component)
{
    return dynamic_cast<juce::TextInputTarget*> (&component) != nullptr;
}

void EngineKeyForwarder::globalFocusChanged (juce::Component* focusedComponent)
{
    listenTo (focusedComponent);
}

void EngineKeyForwarder::listenTo (juce::Component* component)
{
    if (listenedTo.getComponent() == component)
        return;

    if (auto* previous = listenedTo.getComponent())
        previous->removeKeyListener (this);

    // Stays null while a text field has the focus, so the next focus change has no listener to
    // remove.
    listenedTo = nullptr;

    if (component != nullptr && ! keepsKeysToItself (*component))
    {
        component->addKeyListener (this);
        listenedTo = component;
    }
}

bool EngineKeyForwarder::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    auto* mappings = commands.getKeyMappings();
    // An unmapped key gives 0, which the range test below turns away as long as the first engine
    // id is above 0.
    const auto command = mappings != nullptr ? mappings->findCommandForKeyPress (key) : 0;

    // A dialog (a file chooser, a question) keeps its keys: Return there answers it.
    if (command < firstCommand || command > lastCommand || juce::Component::getCurrentlyModalComponent() != nullptr)
        return false;

    juce::ApplicationCommandTarget::InvocationInfo info (command);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    info.keyPress = key;
    info.isKeyDown = true;
    info.originatingComponent = originatingComponent;
    // Runs the command before returning. If no target takes it, false lets the key go on to the
    // component.
    return commands.invoke (info, false);
}
