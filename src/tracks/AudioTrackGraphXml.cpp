// The track's filter-graph element: the graph written out as XML, and read back in.
#include "tracks/AudioTrackGraph.h"

#include "tracks/AudioTrackGraphNodes.h"
#include "tracks/FilterGraphFormat.h"
#include "tracks/MessageThreadCheck.h"

#include <algorithm>

using namespace track_graph_nodes;

namespace
{
    constexpr int maximumBusesPerDirection = 32;
}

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
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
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

        for (auto& entry : made)
            endHeldPluginInstance (std::move (entry.second));

        return false;
    }

    // The restore leaves the document unchanged once its own change messages have gone by.
    track.removeChangeListener (this);
    track.setChainBeingBuilt (true);
    clear();

    for (auto& [filter, instance] : made)
    {
        prepareForRestoredNode (*instance);
        const ScopedPluginThreadHold hold (instance->getPluginDescription());   // a refused instance ends here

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
    finishChainLater();
    return true;
}

juce::Result AudioTrackGraph::restorePluginNode (const juce::XmlElement& filterElement, int chainIndex)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    juce::Array<int> usedIds;
    for (auto* node : track.getNodes())
        usedIds.add ((int) node->nodeID.uid);

    juce::String problem;
    auto instance = createInstanceFromXml (filterElement, usedIds, problem);
    if (instance == nullptr)
        return juce::Result::fail (problem);

    prepareForRestoredNode (*instance);
    const auto id = FilterGraphFormat::intAttribute (filterElement, "uid");
    auto node = track.addNode (std::move (instance), NodeID ((juce::uint32) id));
    if (node == nullptr)
        return juce::Result::fail (TRANS ("A plug-in was refused by the graph"));

    readNodePropertiesXml (*node, filterElement);

    const auto first = track.audioInputNode != nullptr && chainOrder.contains ((int) track.audioInputNode->nodeID.uid) ? 1 : 0;
    const auto last = chainOrder.size() - (track.audioOutputNode != nullptr && chainOrder.contains ((int) track.audioOutputNode->nodeID.uid) ? 1 : 0);
    chainOrder.insert (juce::jlimit (first, juce::jmax (first, last), chainIndex), id);

    rebuildChainConnections();
    updateRenderNodes();
    changed();
    return juce::Result::ok();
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
    auto instance = createHeldPluginInstance (formatManager, *loadable, getCreationSampleRate(), getCreationBlockSize(), error);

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
