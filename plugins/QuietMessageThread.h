#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Lets the framework's message thread of a plug-in built here wait for work instead of looking
    for it every millisecond.

    On Linux, a JUCE plug-in runs its messages on a thread of its own until the host attaches an
    editor's run loop. That thread dispatches whatever is ready and otherwise sleeps 1 ms, so an
    idle plug-in binary wakes about a thousand times a second for nothing. The framework's wrapper
    asks the host for a run loop only through an open editor's frame, so no host can stop this
    while no editor is open.

    This registers one more descriptor with the plug-in's event loop, kept readable while the
    plug-in's own thread runs it. Called on that thread, its callback sleeps in poll() on every
    other descriptor of the loop (the message queue, the display connection) until one is ready,
    and returns so that the loop dispatches it. When the thread is told to stop (the host takes
    over the loop for an editor, or the plug-in is unloaded) the descriptor is emptied and the
    wait ends; when an editor closes it is filled again, for the thread the framework restarts.
    Called on a host's thread instead, it only empties itself, so that the host never spins on it.

    One exists per plug-in binary: every processor holds it through a SharedResourcePointer.
    Elsewhere than Linux it does nothing.
*/
class PluginMessageWait
{
public:
    PluginMessageWait();
    ~PluginMessageWait();

    /** Called as one of the plug-in's editors is deleted: the host may give the loop back to the
        plug-in's own thread. */
    void editorClosed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (PluginMessageWait)
};

/** A plug-in processor whose binary's message thread waits quietly (see PluginMessageWait). */
template <typename Processor>
class WithQuietMessageThread : public Processor, private juce::ComponentListener
{
public:
    using Processor::Processor;

    juce::AudioProcessorEditor* createEditor() override
    {
        auto* editor = Processor::createEditor();
        if (editor != nullptr)
            editor->addComponentListener (this);
        return editor;
    }

private:
    void componentBeingDeleted (juce::Component& editor) override
    {
        editor.removeComponentListener (this);
        messageWait->editorClosed();
    }

    juce::SharedResourcePointer<PluginMessageWait> messageWait;
};
