#include "tracks/AudioTrackGraph.h"

#include "plugin_ui/WarningBox.h"
#include "tracks/AudioTrackGraphNodes.h"
#include "tracks/FilterGraphFormat.h"
#include "tracks/InternalPluginFormat.h"
#include "tracks/MessageThreadCheck.h"
#include "tracks/PluginThreadHold.h"

#include <cmath>

using namespace track_graph_nodes;

namespace
{
    const juce::Identifier trackIdProperty { "TrackID" };
}

AudioTrackGraph::AudioTrackGraph (juce::AudioPluginFormatManager& formats, int number, juce::KnownPluginList* known)
    : FileBasedDocument (".filtergraph", "*.filtergraph", "Load a graph", "Save a graph"),
      formatManager (formats),
      knownPlugins (known),
      trackNumber (number)
{
    onWarning = [] (const juce::String& title, const juce::String& message) { showWarningBox (title, message); };

    addDefaultChain();
    track.addListener (this);
}

AudioTrackGraph::~AudioTrackGraph()
{
    deletePluginWindows();
    masterReference.clear();
    cancelPendingUpdate();
    track.removeListener (this);
    track.removeChangeListener (this);

    {
        const juce::SpinLock::ScopedLockType sl (renderNodesLock);
        renderNodes.clear();
    }
    renderNodeOwners.clear();

    chainOrder.clear();
    track.audioInputNode = nullptr;
    track.audioOutputNode = nullptr;
    removeAllNodes();
}

//==============================================================================
void AudioTrackGraph::clear()
{
    const AudioTrack::ScopedChainChange change (track);
    ++creationGeneration;
    pendingCreations = 0;
    deletePluginWindows();

    // A chain order or recorded input and output naming nodes that are gone would only wire the
    // next plug-in to nothing.
    chainOrder.clear();
    track.audioInputNode = nullptr;
    track.audioOutputNode = nullptr;

    removeAllNodes();
    updateRenderNodes();
    changed();
}

void AudioTrackGraph::removeAllNodes()
{
    for (auto* node : track.getNodes())
        retiredPlugins.add (node);

    track.clear();
}

void AudioTrackGraph::addDefaultChain()
{
    track.setChainBeingBuilt (true);
    clear();
    setFile ({});

    // The chain's own additions must not leave the document changed: stop listening until the
    // deferred call below, which comes after the input and output have arrived.
    track.removeChangeListener (this);

    InternalPluginFormat internalFormat;
    const auto& internalTypes = internalFormat.getAllTypes();
    requestPlugin (internalTypes.getReference (0), { 0.0, 0.0 });    // "Audio Input"
    requestPlugin (internalTypes.getReference (2), { 400.0, 0.0 });  // "Audio Output"

    restoreFinishedLater();

    addDefaultPlugin ("GainPlugin.vst3");
    addDefaultPlugin ("PanPlugin.vst3");

    track.enableAllBuses();
}

void AudioTrackGraph::finishChainLater()
{
    // After the graph's own deferred rebuilds, which were asked for before this: the sequence the
    // track takes up is the last one.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<AudioTrackGraph> (this), generation = creationGeneration]
    {
        if (auto* graph = weak.get(); graph != nullptr && generation == graph->creationGeneration && graph->pendingCreations == 0)
            graph->track.setChainBeingBuilt (false);
    });
}

void AudioTrackGraph::addDefaultPlugin (const juce::String& fileName)
{
    const auto file = FilterGraphFormat::getPlatformPluginsFolder().getChildFile (fileName);
    if (! file.exists())
        return;

    juce::KnownPluginList scratchList;
    auto& list = knownPlugins != nullptr ? *knownPlugins : scratchList;

    for (auto* format : formatManager.getFormats())
    {
        if (format->getName() != juce::VST3PluginFormat::getFormatName())
            continue;

        // A file already in the list gives the types the list has for it, without a new scan. A
        // scan creates and ends an instance.
        juce::OwnedArray<juce::PluginDescription> found;
        {
            const ScopedPluginThreadHold hold (file);
            list.scanAndAddFile (file.getFullPathName(), true, found, *format);
        }

        if (! found.isEmpty())
            requestPlugin (*found.getFirst(), { 100.0, 0.0 });

        return;
    }
}

void AudioTrackGraph::addPluginAt (const juce::PluginDescription& description, juce::Point<double> position)
{
    requestPlugin (description, position);
}

void AudioTrackGraph::requestPlugin (const juce::PluginDescription& description, juce::Point<double> position)
{
    ++pendingCreations;

    // Created later on the message thread, in the order asked, as the framework's asynchronous
    // creation would, but with the plug-in's binary held until the instance has its place (see
    // ScopedPluginThreadHold).
    juce::MessageManager::callAsync ([weak = juce::WeakReference<AudioTrackGraph> (this), generation = creationGeneration,
                                      description, position]
    {
        auto* graph = weak.get();

        // Asked for before the graph was cleared or restored, or for a graph that is gone: no
        // instance is made.
        if (graph == nullptr || generation != graph->creationGeneration)
            return;

        {
            const ScopedPluginThreadHold hold (description);
            juce::String error;
            auto instance = graph->formatManager.createPluginInstance (description, graph->getCreationSampleRate(),
                                                                      graph->getCreationBlockSize(), error);
            graph->addPluginInstance (std::move (instance), error, position);
        }

        if (--graph->pendingCreations == 0 && graph->track.isChainBeingBuilt())
            graph->finishChainLater();
    });
}

void AudioTrackGraph::addPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                         juce::Point<double> position)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (instance == nullptr)
    {
        warn (TRANS ("Couldn't create plugin"), error);
        return;
    }

    instance->enableAllBuses();

    const AudioTrack::ScopedChainChange change (track);
    Node::Ptr node;
    {
        const ScopedPluginThreadHold hold (instance->getPluginDescription());   // a refused instance ends here
        node = track.addNode (std::move (instance));
    }

    if (node == nullptr)
        return;

    // Its buses were enabled before it joined: changing them now would race with the render.
    node->properties.set (xProperty, position.x);
    node->properties.set (yProperty, position.y);
    node->properties.set (trackIdProperty, getTrackNumber());
    changed();

    placeInChain (*node);

    if (track.getNumNodes() > 2)
        rebuildChainConnections();

    updateRenderNodes();
}

void AudioTrackGraph::placeInChain (Node& node)
{
    const auto name = node.getProcessor()->getName();
    const auto id = (int) node.nodeID.uid;

    if (name == "Audio Input")
    {
        track.audioInputNode = &node;
        chainOrder.insert (0, id);
    }
    else if (name == "Gain PlugIn")
    {
        chainOrder.insert (1, id);   // appended when the chain holds fewer than two nodes
    }
    else if (name == "Audio Output")
    {
        track.audioOutputNode = &node;
        chainOrder.add (id);
        connectInputToOutput();
    }
    else if (chainOrder.isEmpty())
    {
        chainOrder.add (id);
        connectInputToOutput();
    }
    else
    {
        chainOrder.insert (chainOrder.size() - 1, id);
    }
}

void AudioTrackGraph::connectIfNew (int sourceId, int destinationId, int channel)
{
    const auto connection = makeConnection (sourceId, channel, destinationId, channel);

    if (track.isConnectionLegal (connection) && ! track.isConnected (connection))
        track.addConnection (connection, Update::sync);
}

void AudioTrackGraph::connectInputToOutput()
{
    if (track.audioInputNode == nullptr || track.audioOutputNode == nullptr)
        return;

    for (int channel = 0; channel < 2; ++channel)
        connectIfNew ((int) track.audioInputNode->nodeID.uid, (int) track.audioOutputNode->nodeID.uid, channel);
}

int AudioTrackGraph::removePluginNode (int nodeId)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    const AudioTrack::ScopedChainChange change (track);
    const auto removedNode = track.removeNode (NodeID ((juce::uint32) nodeId));

    if (removedNode != nullptr)
    {
        if (track.audioInputNode == removedNode)   track.audioInputNode = nullptr;
        if (track.audioOutputNode == removedNode)  track.audioOutputNode = nullptr;
        retiredPlugins.add (removedNode);
    }

    const auto occurrences = chainOrder.removeAllInstancesOf (nodeId);
    updateRenderNodes();
    return occurrences;
}

void AudioTrackGraph::rebuildChainConnections()
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    // No block renders the chain half-wired: the render takes up the chain once it is complete.
    const AudioTrack::ScopedChainChange change (track);
    for (const auto& connection : track.getConnections())
        track.removeConnection (connection, Update::sync);

    for (int i = 0; i < chainOrder.size() - 1; ++i)
        for (int channel = 0; channel < 2; ++channel)
            connectIfNew (chainOrder[i], chainOrder[i + 1], channel);

    const auto first = chainOrder.isEmpty() ? 0 : chainOrder.getFirst();
    const auto last = chainOrder.isEmpty() ? 0 : chainOrder.getLast();

    for (int channel = 0; channel < 2; ++channel)
    {
        // When the chain starts at the input and ends at the output these link a node to itself
        // and are refused.
        if (track.audioInputNode != nullptr)
            connectIfNew ((int) track.audioInputNode->nodeID.uid, first, channel);

        if (track.audioOutputNode != nullptr)
            connectIfNew (last, (int) track.audioOutputNode->nodeID.uid, channel);
    }
}

bool AudioTrackGraph::setChainOrder (const juce::Array<int>& newOrder)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto sorted = [] (juce::Array<int> ids) { ids.sort(); return ids; };
    const auto endsAt = [&newOrder] (const Node::Ptr& node, int index)
    {
        return node == nullptr || newOrder[index] == (int) node->nodeID.uid;
    };

    if (sorted (newOrder) != sorted (chainOrder) || ! endsAt (track.audioInputNode, 0)
        || ! endsAt (track.audioOutputNode, newOrder.size() - 1))
        return false;

    if (newOrder != chainOrder)
    {
        chainOrder = newOrder;
        rebuildChainConnections();
        changed();
    }

    return true;
}

juce::Point<double> AudioTrackGraph::getNodePosition (int nodeId) const
{
    if (auto* node = track.getNodeForId (NodeID ((juce::uint32) nodeId)))
        return { (double) node->properties[xProperty], (double) node->properties[yProperty] };

    return {};
}

//==============================================================================
void AudioTrackGraph::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    // Processors may report from any thread; the document is marked on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        changed();
    else
        triggerAsyncUpdate();
}

void AudioTrackGraph::handleAsyncUpdate()
{
    changed();
}

void AudioTrackGraph::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &track)
        return;

    changed();
    updateRenderNodes();
    deleteWindowsOfVanishedNodes();
}

//==============================================================================
bool AudioTrackGraph::setParameterForRender (int nodeId, int parameterIndex, float normalisedValue) noexcept
{
    if (! std::isfinite (normalisedValue))
        return false;

    const juce::SpinLock::ScopedLockType sl (renderNodesLock);

    for (const auto& node : renderNodes)
    {
        if (node.nodeId != nodeId)
            continue;

        const auto& parameters = node.processor->getParameters();

        if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
            return false;

        parameters.getUnchecked (parameterIndex)->setValue (juce::jlimit (0.0f, 1.0f, normalisedValue));
        return true;
    }

    return false;
}

void AudioTrackGraph::updateRenderNodes()
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    std::vector<RenderNode> nodes;
    juce::ReferenceCountedArray<Node> owners;
    nodes.reserve ((size_t) track.getNumNodes());

    for (auto* node : track.getNodes())
    {
        nodes.push_back ({ (int) node->nodeID.uid, node->getProcessor() });
        owners.add (node);
    }

    {
        const juce::SpinLock::ScopedLockType sl (renderNodesLock);
        std::swap (renderNodes, nodes);
    }

    // The render can no longer see the old nodes: they may go now, on this thread.
    renderNodeOwners.swapWith (owners);
}

//==============================================================================
void AudioTrackGraph::warn (const juce::String& title, const juce::String& message)
{
    if (onWarning)
        onWarning (title, message);
}

double AudioTrackGraph::getCreationSampleRate() const
{
    return track.getSampleRate() > 0.0 ? track.getSampleRate() : 48000.0;
}

int AudioTrackGraph::getCreationBlockSize() const
{
    return track.getBlockSize() > 0 ? track.getBlockSize() : 512;
}
