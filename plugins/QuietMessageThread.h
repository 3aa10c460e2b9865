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

    /** Called when the plug-in's own thread may run the loop again: one of the plug-in's editors
        is deleted (the host may give the loop back), or a host's hold of the thread ends. */
    void ownThreadMayRun();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (PluginMessageWait)
};

/** What a host that knows it (this program) calls, on its own message thread, around the creation
    and the end of instances of a plug-in built here, found in the binary by these names.

    A framework-built plug-in runs its messages on a thread of its own, and its wrapper takes the
    plug-in's message lock whenever an instance is created or ended on another thread. The
    framework's lock hand-over lets the locking thread go on as soon as the plug-in's thread has
    flagged the lock as taken, before that thread has finished signalling the lock's event, which
    lives in the lock object on the locking thread's stack. When the locking thread has meanwhile
    left the lock and taken the next one at the same place (ending an instance takes three in a
    row), the plug-in's thread is still signalling an event that was made anew under it: both
    threads then wait forever in the C library's condition variable. When the place has been
    reused for something else, the signal meets a mutex that is no longer one, and the plug-in's
    thread aborts ("Invalid argument").

    The hold stops the plug-in's thread where it waits between messages, never inside one, and
    makes the calling thread the plug-in's message thread: every lock the wrapper takes on that
    thread is then its own, and nothing is handed over. Releasing the hold starts the plug-in's
    thread again. Holds nest on one thread and are taken one at a time across threads; each is
    released on the thread that took it.
*/
extern "C"
{
__attribute__ ((visibility ("default"))) void* scribtoneHoldPluginMessageThread();
__attribute__ ((visibility ("default"))) void scribtoneReleasePluginMessageThread (void* hold);
}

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
        messageWait->ownThreadMayRun();
    }

    juce::SharedResourcePointer<PluginMessageWait> messageWait;
};
