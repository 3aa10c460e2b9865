#include "app/EngineKeyForwarder.h"

#include <algorithm>

EngineKeyForwarder::EngineKeyForwarder (juce::ApplicationCommandManager& commandManager, int firstEngineCommand, int lastEngineCommand)
    : commands (commandManager), firstCommand (firstEngineCommand), lastCommand (lastEngineCommand)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    listenTo (juce::Component::getCurrentlyFocusedComponent());
    listenToEveryWindow();
}

EngineKeyForwarder::~EngineKeyForwarder()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    listenTo (nullptr);

    for (auto& window : windows)
        if (auto* w = window.getComponent())
            w->removeKeyListener (this);
}

bool EngineKeyForwarder::keepsKeysToItself (juce::Component& component)
{
    return dynamic_cast<juce::TextInputTarget*> (&component) != nullptr;
}

void EngineKeyForwarder::globalFocusChanged (juce::Component* focusedComponent)
{
    listenTo (focusedComponent);
    listenToEveryWindow();
}

bool EngineKeyForwarder::isListenedWindow (juce::Component* component) const
{
    return std::any_of (windows.begin(), windows.end(), [component] (const auto& w) { return w.getComponent() == component; });
}

void EngineKeyForwarder::listenToEveryWindow()
{
    windows.erase (std::remove_if (windows.begin(), windows.end(),
                                   [] (const auto& w) { return w.getComponent() == nullptr; }),
                   windows.end());

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (! isListenedWindow (window))
        {
            window->addKeyListener (this);
            windows.emplace_back (window);
        }
    }
}

void EngineKeyForwarder::listenTo (juce::Component* component)
{
    if (listenedTo.getComponent() == component)
        return;

    // A window keeps the listener it was given as a window.
    if (auto* previous = listenedTo.getComponent(); previous != nullptr && ! isListenedWindow (previous))
        previous->removeKeyListener (this);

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
    const auto command = mappings != nullptr ? mappings->findCommandForKeyPress (key) : 0;

    // A dialog (a file chooser, a question) keeps its keys: Return there answers it. So does a
    // text field whose unused keys bubble up to its window.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (command < firstCommand || command > lastCommand || juce::Component::getCurrentlyModalComponent() != nullptr
        || (focused != nullptr && keepsKeysToItself (*focused)))
        return false;

    juce::ApplicationCommandTarget::InvocationInfo info (command);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    info.keyPress = key;
    info.isKeyDown = true;
    info.originatingComponent = originatingComponent;
    return commands.invoke (info, false);
}
