#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** While one lives, the binary of a VST3 plug-in built by this project runs no message thread of
    its own: the calling thread, the program's message thread, stands in for it. Every instance of
    such a plug-in is created and ended under one, so that the plug-in's wrapper never hands its
    message lock over between its own thread and this one.

    That hand-over is where the framework's plug-in wrapper can let the two threads meet inside the
    C library: the plug-in's thread may still be signalling the lock's event, on this thread's
    stack, when this thread has already gone on (ending an instance takes three locks in a row at
    one place). This thread then waited forever for its next lock while the plug-in's thread
    waited in the same condition variable, or the plug-in's thread aborted on a mutex that was no
    longer one. With its thread stopped between two messages, and this thread as its message
    thread, the plug-in takes every lock on this thread as its own: there is no hand-over left.
    (The plug-ins' side is in plugins/QuietMessageThread.h.)

    Plug-ins of other makers, which do not offer the hold, and the built-in processors are not
    held: for them this does nothing. Message thread only.
*/
class ScopedPluginThreadHold
{
public:
    /** Holds the binary of the plug-in that `description` names, loading it when it is not loaded
        yet (as creating or scanning it is about to). */
    explicit ScopedPluginThreadHold (const juce::PluginDescription& description);

    /** Holds the binary of a VST3 bundle or file. */
    explicit ScopedPluginThreadHold (const juce::File& vst3File);

    ~ScopedPluginThreadHold();

    /** Whether the plug-in's thread is held. */
    bool isHolding() const noexcept { return hold != nullptr; }

    /** Whether `description` names a plug-in whose binary offers the hold. */
    static bool canHold (const juce::PluginDescription& description);

private:
    void* hold = nullptr;
    void (*release) (void*) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedPluginThreadHold)
};

/** Creates a plug-in instance at once, with its binary held (ScopedPluginThreadHold). */
std::unique_ptr<juce::AudioPluginInstance> createHeldPluginInstance (juce::AudioPluginFormatManager& formats,
                                                                     const juce::PluginDescription& description,
                                                                     double sampleRate, int blockSize, juce::String& error);

/** Ends a plug-in instance with its binary held. */
void endHeldPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance);

/** The plug-in nodes a track graph has taken out, kept until nothing else refers to them and then
    ended here, with their binary held: never wherever the framework's graph happens to let go of
    its last reference (in one of its render sequences, which it deletes on a timer of its own) or
    in the hands of any other holder. Nodes of plug-ins that cannot be held are not kept.
    Message thread only. What it still keeps when it goes ends then: it must outlive the graph.
*/
class RetiredPluginNodes : private juce::Timer
{
public:
    RetiredPluginNodes() = default;
    ~RetiredPluginNodes() override;

    void add (juce::AudioProcessorGraph::Node::Ptr node);

    /** The nodes kept, not ended yet. */
    int size() const noexcept { return nodes.size(); }

private:
    void timerCallback() override;
    static void end (juce::AudioProcessorGraph::Node::Ptr node);

    juce::ReferenceCountedArray<juce::AudioProcessorGraph::Node> nodes;

    JUCE_DECLARE_NON_COPYABLE (RetiredPluginNodes)
};
