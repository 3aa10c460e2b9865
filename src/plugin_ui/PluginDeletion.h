#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class AudioTrackGraph;

/** The deletion of a plug-in from a track's chain, as a step of the document's undo history.

    Performing it takes the node out of the track's graph, joins its neighbours and removes the
    node's "PluginBlock" tree from the track's tree. Undoing it makes the same plug-in again from
    what the node was (its state, node id, bus layout and window places), puts it back at its
    place in the chain and puts its "PluginBlock" tree back, with the bypass and the parameter
    curves under it; redoing it deletes it again.

    The graph belongs to the engine, not to the document: the step holds it weakly, and once the
    track is gone (a new project replaced the tracks) there is nothing to put back and undoing it
    changes nothing. A plug-in that can no longer be made, or whose node id another plug-in took
    meanwhile, is reported through the graph's warning and the undo fails (the framework then
    forgets a history that no longer matches the tracks).

    Message thread.
*/
class PluginDeletion : public juce::UndoableAction
{
public:
    /** The deletion of node `nodeId` of `graph`, whose "PluginBlock" tree lies in `trackTree`
        (an invalid tree where the document has none). */
    PluginDeletion (AudioTrackGraph& graph, const juce::ValueTree& trackTree, int nodeId);
    ~PluginDeletion() override;

    bool perform() override;
    bool undo() override;

    /** About one unit per kilobyte of the plug-in's saved node, so that the history lets go of
        large plug-in states sooner than of small edits. */
    int getSizeInUnits() override;

private:
    juce::WeakReference<AudioTrackGraph> graph;
    juce::ValueTree trackTree;
    const int nodeId;

    // What the deletion took, kept for the undo.
    std::unique_ptr<juce::XmlElement> savedNode;
    int chainIndex = -1;
    juce::ValueTree blockTree;
    int blockTreeIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDeletion)
};
