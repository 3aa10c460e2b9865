#include "tracks/AudioTrackGraph.h"

#include "app/ScribtoneApp.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/FilterGraphFormat.h"
#include "tracks/InternalPluginFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
    using NodeID = juce::AudioProcessorGraph::NodeID;
    using Connection = juce::AudioProcessorGraph::Connection;
    using Update = juce::AudioProcessorGraph::UpdateKind;

    const juce::Identifier xProperty { "x" }, yProperty { "y" }, trackIdProperty { "TrackID" }, dpiAwareProperty { "DPIAware" };

    constexpr int maximumBusesPerDirection = 32;

    Connection makeConnection (int sourceId, int sourceChannel, int destinationId, int destinationChannel)
    {
        return { { NodeID ((juce::uint32) sourceId), sourceChannel }, { NodeID ((juce::uint32) destinationId), destinationChannel } };
    }

    juce::PropertySet* getUserSettings()
    {
        return ScribtoneApp::getApp() != nullptr ? ScribtoneApp::getAppProperties().getUserSettings() : nullptr;
    }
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
    track.clear();
}

//==============================================================================
void AudioTrackGraph::clear()
{
    ++creationGeneration;
    deletePluginWindows();

    // A chain order or recorded input and output naming nodes that are gone would only wire the
    // next plug-in to nothing.
    chainOrder.clear();
    track.audioInputNode = nullptr;
    track.audioOutputNode = nullptr;

    track.clear();
    updateRenderNodes();
    changed();
}

void AudioTrackGraph::addDefaultChain()
{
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

        // A file already in the list gives the types the list has for it, without a new scan.
        juce::OwnedArray<juce::PluginDescription> found;
        list.scanAndAddFile (file.getFullPathName(), true, found, *format);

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
    formatManager.createPluginInstanceAsync (description, getCreationSampleRate(), getCreationBlockSize(),
        [weak = juce::WeakReference<AudioTrackGraph> (this), generation = creationGeneration, position]
        (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error)
        {
            auto* graph = weak.get();

            // Asked for before the graph was cleared or restored, or for a graph that is gone:
            // the instance is deleted here.
            if (graph == nullptr || generation != graph->creationGeneration)
                return;

            graph->addPluginInstance (std::move (instance), error, position);
        });
}

void AudioTrackGraph::addPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                         juce::Point<double> position)
{
    if (instance == nullptr)
    {
        warn (TRANS ("Couldn't create plugin"), error);
        return;
    }

    instance->enableAllBuses();

    auto node = track.addNode (std::move (instance));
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
        track.addConnection (connection, Update::async);
}

void AudioTrackGraph::connectInputToOutput()
{
    if (track.audioInputNode == nullptr || track.audioOutputNode == nullptr)
        return;

    for (int channel = 0; channel < 2; ++channel)
        connectIfNew ((int) track.audioInputNode->nodeID.uid, (int) track.audioOutputNode->nodeID.uid, channel);

    // Applies the pending changes at once.
    track.removeIllegalConnections (Update::sync);
}

int AudioTrackGraph::removePluginNode (int nodeId)
{
    const auto removedNode = track.removeNode (NodeID ((juce::uint32) nodeId));

    if (removedNode != nullptr)
    {
        if (track.audioInputNode == removedNode)   track.audioInputNode = nullptr;
        if (track.audioOutputNode == removedNode)  track.audioOutputNode = nullptr;
    }

    const auto occurrences = chainOrder.removeAllInstancesOf (nodeId);
    updateRenderNodes();
    return occurrences;
}

void AudioTrackGraph::rebuildChainConnections()
{
    // Every change waits for the last step, so that no block renders a half-wired chain.
    for (const auto& connection : track.getConnections())
        track.removeConnection (connection, Update::async);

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

    track.removeIllegalConnections (Update::sync);
}

bool AudioTrackGraph::setChainOrder (const juce::Array<int>& newOrder)
{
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
std::unique_ptr<juce::XmlElement> AudioTrackGraph::createXml (int number) const
{
    auto xml = std::make_unique<juce::XmlElement> (FilterGraphFormat::graphTag (number));

    // The graph keeps its nodes in ascending id order.
    for (auto* node : track.getNodes())
        if (auto filter = writeNodeXml (*node))
            xml->addChildElement (filter.release());

    auto connections = track.getConnections();
    std::sort (connections.begin(), connections.end());
    connections.erase (std::unique (connections.begin(), connections.end()), connections.end());

    for (const auto& connection : connections)
    {
        auto* element = xml->createNewChildElement ("CONNECTION");
        element->setAttribute ("srcFilter", (int) connection.source.nodeID.uid);
        element->setAttribute ("srcChannel", connection.source.channelIndex);
        element->setAttribute ("dstFilter", (int) connection.destination.nodeID.uid);
        element->setAttribute ("dstChannel", connection.destination.channelIndex);
    }

    return xml;
}

std::unique_ptr<juce::XmlElement> AudioTrackGraph::writeNodeXml (const Node& node) const
{
    auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (node.getProcessor());
    if (plugin == nullptr)
        return {};

    auto element = std::make_unique<juce::XmlElement> ("FILTER");
    element->setAttribute ("uid", (int) node.nodeID.uid);
    element->setAttribute (xProperty, node.properties[xProperty].toString());
    element->setAttribute (yProperty, node.properties[yProperty].toString());
    element->setAttribute (dpiAwareProperty, node.properties[dpiAwareProperty].toString());

    for (int kind = 0; kind < FilterGraphFormat::numWindowKinds; ++kind)
    {
        const auto open = FilterGraphFormat::openPropertyName (kind);

        if (! node.properties.contains (open))
            continue;

        for (const auto& name : { FilterGraphFormat::lastXPropertyName (kind), FilterGraphFormat::lastYPropertyName (kind), open })
            element->setAttribute (name, node.properties[name].toString());
    }

    juce::PluginDescription description;
    plugin->fillInPluginDescription (description);

    // Hosted plug-ins stamp their description with the current time: an unchanged graph would
    // never save the same way twice. The plug-in file's own time stands in.
    description.lastInfoUpdateTime = description.lastFileModTime;
    element->addChildElement (description.createXml().release());

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    element->createNewChildElement ("STATE")->addTextElement (state.toBase64Encoding());

    auto* layout = element->createNewChildElement ("LAYOUT");
    const auto buses = plugin->getBusesLayout();
    layout->addChildElement (writeBusLayoutXml (buses, true).release());
    layout->addChildElement (writeBusLayoutXml (buses, false).release());

    return element;
}

std::unique_ptr<juce::XmlElement> AudioTrackGraph::writeBusLayoutXml (const juce::AudioProcessor::BusesLayout& layout, bool isInput)
{
    auto element = std::make_unique<juce::XmlElement> (isInput ? "INPUTS" : "OUTPUTS");
    const auto& buses = isInput ? layout.inputBuses : layout.outputBuses;

    for (int i = 0; i < buses.size(); ++i)
    {
        const auto& set = buses.getReference (i);
        auto* bus = element->createNewChildElement ("BUS");
        bus->setAttribute ("index", i);
        bus->setAttribute ("layout", set.isDisabled() ? juce::String ("disabled") : set.getSpeakerArrangementAsString());
    }

    return element;
}

//==============================================================================
juce::StringArray AudioTrackGraph::restoreFromXml (const juce::XmlElement& graphElement)
{
    juce::StringArray problems;
    replaceFromXml (graphElement, problems);
    return problems;
}

bool AudioTrackGraph::replaceFromXml (const juce::XmlElement& graphElement, juce::StringArray& problems)
{
    // Every plug-in is made before the graph changes: a file whose plug-ins cannot be had must
    // not cost the track the chain it has.
    std::vector<std::pair<const juce::XmlElement*, std::unique_ptr<juce::AudioPluginInstance>>> made;
    juce::Array<int> usedIds;

    for (auto* filter : graphElement.getChildIterator())
    {
        if (! filter->getTagName().equalsIgnoreCase ("FILTER"))
            continue;

        juce::String problem;
        auto instance = createInstanceFromXml (*filter, usedIds, problem);

        if (problem.isNotEmpty())
            problems.add (problem);

        if (instance != nullptr)
        {
            usedIds.add (FilterGraphFormat::intAttribute (*filter, "uid"));
            made.emplace_back (filter, std::move (instance));
        }
    }

    const auto has = [&made] (const char* name)
    {
        return std::any_of (made.begin(), made.end(), [name] (const auto& m) { return m.second->getName() == name; });
    };

    // Without them the track would fall silent.
    if (! has ("Audio Input") || ! has ("Audio Output"))
    {
        problems.insert (0, TRANS ("The graph has no audio input or output: the track keeps its plug-ins"));
        return false;
    }

    // The restore leaves the document unchanged once its own change messages have gone by.
    track.removeChangeListener (this);
    clear();

    for (auto& [filter, instance] : made)
    {
        prepareForRestoredNode (*instance);

        if (auto node = track.addNode (std::move (instance), NodeID ((juce::uint32) FilterGraphFormat::intAttribute (*filter, "uid"))))
            readNodePropertiesXml (*node, *filter);
        else
            problems.add (TRANS ("A plug-in was refused by the graph"));

        changed();
    }

    for (auto* element : graphElement.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("CONNECTION"))
            continue;

        const auto source = FilterGraphFormat::intAttribute (*element, "srcFilter");
        const auto destination = FilterGraphFormat::intAttribute (*element, "dstFilter");
        const auto connection = makeConnection (source, FilterGraphFormat::intAttribute (*element, "srcChannel"),
                                                destination, FilterGraphFormat::intAttribute (*element, "dstChannel"));

        if (source > 0 && destination > 0 && track.isConnectionLegal (connection) && ! track.isConnected (connection))
            track.addConnection (connection, Update::async);
    }

    track.removeIllegalConnections (Update::sync);

    deriveChainFromGraph();
    updateRenderNodes();
    restoreFinishedLater();
    return true;
}

void AudioTrackGraph::prepareForRestoredNode (juce::AudioProcessor& processor)
{
    // The graph remembers which node ids it has prepared, also after their nodes are gone, and a
    // restore brings back the same ids: it would take the new plug-ins for prepared and never
    // prepare them, and the track would go on sounding through none of them (the restored
    // settings and every parameter curve unheard). So a prepared track prepares them here,
    // before they join it. The graph's own input and output need no preparing of their own.
    const auto rate = track.getSampleRate();
    const auto blockSize = track.getBlockSize();

    if (rate <= 0.0 || blockSize <= 0 || dynamic_cast<juce::AudioProcessorGraph::AudioGraphIOProcessor*> (&processor) != nullptr)
        return;

    processor.setProcessingPrecision (processor.supportsDoublePrecisionProcessing() ? track.getProcessingPrecision()
                                                                                    : juce::AudioProcessor::singlePrecision);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> AudioTrackGraph::createInstanceFromXml (const juce::XmlElement& filterElement,
                                                                                   const juce::Array<int>& usedIds,
                                                                                   juce::String& problem) const
{
    juce::PluginDescription described;
    bool hasDescription = false;

    for (auto* child : filterElement.getChildIterator())
        if ((hasDescription = FilterGraphFormat::readPluginDescription (*child, described)))
            break;

    if (! hasDescription)
    {
        problem = TRANS ("A plug-in without a description was skipped");
        return {};
    }

    const auto pluginName = described.name.isNotEmpty() ? described.name : described.fileOrIdentifier;

    // Checked first, so that no plug-in is loaded for a node that could not be placed. Node id 0
    // would make the graph pick a fresh id of its own.
    const auto uid = FilterGraphFormat::intAttribute (filterElement, "uid");
    if (uid <= 0 || usedIds.contains (uid))
    {
        problem = pluginName + ": " + TRANS ("its node id is missing or already used");
        return {};
    }

    const auto loadable = FilterGraphFormat::findLoadablePlugin (described, knownPlugins);

    if (! loadable.has_value())
    {
        problem = pluginName + ": " + TRANS ("not a known plug-in (") + described.fileOrIdentifier + ")";
        return {};
    }

    juce::String error;
    auto instance = formatManager.createPluginInstance (*loadable, getCreationSampleRate(), getCreationBlockSize(), error);

    if (instance == nullptr)
    {
        problem = pluginName + ": " + (error.isNotEmpty() ? error : TRANS ("Couldn't create plugin"));
        return {};
    }

    if (auto* layoutElement = filterElement.getChildByName ("LAYOUT"))
    {
        auto layout = instance->getBusesLayout();
        readBusLayoutXml (layout, *instance, *layoutElement, true);
        readBusLayoutXml (layout, *instance, *layoutElement, false);
        instance->setBusesLayout (layout);   // a refused layout leaves the instance's own
    }

    // The state is given before the node joins the graph, where the render could be using it.
    if (auto* stateElement = filterElement.getChildByName ("STATE"))
    {
        juce::MemoryBlock state;

        if (FilterGraphFormat::decodeState (stateElement->getAllSubText().trim(), state))
            instance->setStateInformation (state.getData(), (int) state.getSize());
        else
            problem = pluginName + ": " + TRANS ("its saved settings are damaged and were not applied");
    }

    return instance;
}

void AudioTrackGraph::readNodePropertiesXml (Node& node, const juce::XmlElement& filterElement)
{
    node.properties.set (xProperty, FilterGraphFormat::realAttribute (filterElement, xProperty.toString()));
    node.properties.set (yProperty, FilterGraphFormat::realAttribute (filterElement, yProperty.toString()));

    // An empty "DPIAware" was never set: it stays unset (and reads as 0), so that the graph
    // saves again the way it was saved.
    if (filterElement.getStringAttribute (dpiAwareProperty).isNotEmpty())
        node.properties.set (dpiAwareProperty, FilterGraphFormat::realAttribute (filterElement, dpiAwareProperty.toString()));

    // The windows marked open are reopened by the plug-in windows once those exist; their
    // positions and states are kept meanwhile.
    for (int kind = 0; kind < FilterGraphFormat::numWindowKinds; ++kind)
    {
        const auto open = FilterGraphFormat::openPropertyName (kind);

        if (! filterElement.hasAttribute (open.toString()))
            continue;

        for (const auto& name : { FilterGraphFormat::lastXPropertyName (kind), FilterGraphFormat::lastYPropertyName (kind), open })
            node.properties.set (name, FilterGraphFormat::intAttribute (filterElement, name.toString()));
    }
}

void AudioTrackGraph::readBusLayoutXml (juce::AudioProcessor::BusesLayout& layout, juce::AudioProcessor& processor,
                                        const juce::XmlElement& layoutElement, bool isInput)
{
    auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
    int maxBuses = 0;

    if (auto* direction = layoutElement.getChildByName (isInput ? "INPUTS" : "OUTPUTS"))
    {
        for (auto* bus : direction->getChildWithTagNameIterator ("BUS"))
        {
            const auto index = FilterGraphFormat::intAttribute (*bus, "index");

            // A negative or absurd index is damage, not a layout: adding buses up to it could
            // go on for ever with a processor that never refuses.
            if (! juce::isPositiveAndBelow (index, maximumBusesPerDirection))
                continue;

            maxBuses = juce::jmax (maxBuses, index + 1);

            while (processor.getBusCount (isInput) < index + 1)
                if (! processor.addBus (isInput))
                    return;

            while (buses.size() < index + 1)
                buses.add (processor.getChannelLayoutOfBus (isInput, buses.size()));

            if (const auto text = bus->getStringAttribute ("layout"); text.isNotEmpty())
                buses.getReference (index) = juce::AudioChannelSet::fromAbbreviatedString (text);
        }
    }

    while (maxBuses < buses.size())
    {
        if (! processor.removeBus (isInput))
            break;

        buses.removeLast();
    }
}

void AudioTrackGraph::deriveChainFromGraph()
{
    chainOrder.clear();
    track.audioInputNode = nullptr;
    track.audioOutputNode = nullptr;

    for (auto* node : track.getNodes())
    {
        const auto name = node->getProcessor()->getName();

        if (name == "Audio Input" && track.audioInputNode == nullptr)
            track.audioInputNode = node;
        else if (name == "Audio Output" && track.audioOutputNode == nullptr)
            track.audioOutputNode = node;
    }

    const auto outputId = track.audioOutputNode != nullptr ? (int) track.audioOutputNode->nodeID.uid : -1;
    const auto connections = track.getConnections();

    // Follow the left channel from the input towards the output.
    for (auto* current = track.audioInputNode.get(); current != nullptr;)
    {
        chainOrder.add ((int) current->nodeID.uid);
        Node* next = nullptr;

        for (const auto& connection : connections)
        {
            const auto destination = (int) connection.destination.nodeID.uid;

            if (connection.source.nodeID == current->nodeID && connection.source.channelIndex == 0
                && destination != outputId && ! chainOrder.contains (destination))
            {
                next = track.getNodeForId (connection.destination.nodeID);
                break;
            }
        }

        current = next;
    }

    // Nodes the walk did not reach stand before the output, in id order.
    for (auto* node : track.getNodes())
    {
        const auto id = (int) node->nodeID.uid;

        if (id != outputId && ! chainOrder.contains (id))
            chainOrder.add (id);
    }

    if (outputId >= 0)
        chainOrder.add (outputId);
}

//==============================================================================
juce::StringArray AudioTrackGraph::loadFromProjectFile (const juce::File& projectFile, int stripIndex)
{
    if (auto project = parseXmlFromRegularFile (projectFile))
        return loadFromProjectXml (*project, stripIndex);

    return {};
}

juce::StringArray AudioTrackGraph::loadFromProjectXml (const juce::XmlElement& projectElement, int stripIndex)
{
    for (auto* graphs : projectElement.getChildIterator())
    {
        if (! graphs->getTagName().equalsIgnoreCase ("FilterGraphs"))
            continue;

        for (auto* graphElement : graphs->getChildIterator())
        {
            if (FilterGraphFormat::isGraphElement (*graphElement, stripIndex))
                return restoreFromXml (*graphElement);
        }
    }

    return {};
}

void AudioTrackGraph::restoreFinished()
{
    setChangedFlag (false);
    track.addChangeListener (this);
    reopenMarkedWindows();
}

void AudioTrackGraph::restoreFinishedLater()
{
    // The graph's own change messages from the restore are delivered before this call, while
    // nobody listens, so the restore leaves the document unchanged.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<AudioTrackGraph> (this)]
    {
        if (auto* graph = weak.get())
            graph->restoreFinished();
    });
}

//==============================================================================
juce::String AudioTrackGraph::getDocumentTitle()
{
    const auto file = getFile();
    return file != juce::File() && file.exists() ? file.getFileNameWithoutExtension() : "Unnamed";
}

juce::Result AudioTrackGraph::loadDocument (const juce::File& file)
{
    auto xml = parseXmlFromRegularFile (file);

    if (xml == nullptr || ! FilterGraphFormat::isGraphElement (*xml, getTrackNumber()))
        return juce::Result::fail (TRANS ("Not a valid graph file"));

    juce::StringArray problems;

    // A file that would leave the track without its input or output is not taken: the graph and
    // the document's file stay as they were, so a later save cannot overwrite that file.
    if (! replaceFromXml (*xml, problems))
        return juce::Result::fail (problems.joinIntoString ("\n"));

    if (! problems.isEmpty())
        warn (TRANS ("Couldn't create plugin"), problems.joinIntoString ("\n"));

    return juce::Result::ok();
}

juce::Result AudioTrackGraph::saveDocument (const juce::File& file)
{
    // writeTo writes a temporary file and replaces the target only once the whole text is out.
    if (createXml (getTrackNumber())->writeTo (file))
        return juce::Result::ok();

    return juce::Result::fail (TRANS ("Couldn't write to the file"));
}

juce::RecentlyOpenedFilesList AudioTrackGraph::readRecentFiles()
{
    juce::RecentlyOpenedFilesList recentFiles;
    recentFiles.setMaxNumberOfItems (10);

    if (auto* settings = getUserSettings())
        recentFiles.restoreFromString (settings->getValue ("recentFilterGraphFiles"));

    return recentFiles;
}

juce::File AudioTrackGraph::getLastDocumentOpened()
{
    return readRecentFiles().getFile (0);
}

void AudioTrackGraph::setLastDocumentOpened (const juce::File& file)
{
    auto recentFiles = readRecentFiles();
    recentFiles.addFile (file);

    if (auto* settings = getUserSettings())
        settings->setValue ("recentFilterGraphFiles", recentFiles.toString());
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
