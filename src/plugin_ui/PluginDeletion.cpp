#include "plugin_ui/PluginDeletion.h"

#include "document/DocumentNames.h"
#include "tracks/AudioTrackGraph.h"

PluginDeletion::PluginDeletion (AudioTrackGraph& graphToEdit, const juce::ValueTree& track, int id)
    : graph (&graphToEdit), trackTree (track), nodeId (id)
{
}

PluginDeletion::~PluginDeletion() = default;

bool PluginDeletion::perform()
{
    // A redo after the track has gone: the plug-in went with it.
    auto* target = graph.get();
    if (target == nullptr)
        return true;

    const auto* node = target->getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) nodeId));
    if (node == nullptr)
        return false;

    savedNode = target->writeNodeXml (*node);
    chainIndex = target->getChainOrder().indexOf (nodeId);

    blockTree = {};
    blockTreeIndex = -1;
    for (int i = 0; i < trackTree.getNumChildren(); ++i)
    {
        const auto child = trackTree.getChild (i);
        if (child.hasType (IDs::PluginBlock) && child.hasProperty (IDs::NodeUniqueID) && (int) child.getProperty (IDs::NodeUniqueID) == nodeId)
        {
            blockTree = child;
            blockTreeIndex = i;
            break;
        }
    }

    // Its neighbours are joined again in the same step, so the track never falls silent.
    target->removePluginNode (nodeId);
    target->rebuildChainConnections();

    if (blockTree.isValid())
        trackTree.removeChild (blockTree, nullptr);

    return true;
}

bool PluginDeletion::undo()
{
    // The track has gone, and with it the place the plug-in would come back to.
    auto* target = graph.get();
    if (target == nullptr || savedNode == nullptr)
        return true;

    // The tree first: the block made for the node that comes back takes it over, bypass and all.
    if (blockTree.isValid())
        trackTree.addChild (blockTree, juce::jmin (blockTreeIndex, trackTree.getNumChildren()), nullptr);

    const auto restored = target->restorePluginNode (*savedNode, chainIndex);
    if (restored.wasOk())
        return true;

    if (blockTree.isValid())
        trackTree.removeChild (blockTree, nullptr);

    if (target->onWarning)
        target->onWarning (TRANS ("Couldn't create plugin"), restored.getErrorMessage());

    return false;
}

int PluginDeletion::getSizeInUnits()
{
    return savedNode != nullptr ? 10 + (int) (savedNode->toString().length() / 1024) : 10;
}
