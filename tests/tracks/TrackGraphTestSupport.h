#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/FilterGraphFormat.h"
#include "tracks/InternalPluginFormat.h"

#include <functional>
#include <tuple>
#include <vector>

/** What track-graph tests share: the application's two plug-in formats, waiting for the
    asynchronous plug-in creations, and reading a graph back as plain values. */
namespace graph_testing
{
/** The VST3 format, then the built-in one, as the application registers them. */
struct PluginFormats
{
    PluginFormats()
    {
        manager.addFormat (new juce::VST3PluginFormat());
        manager.addFormat (new InternalPluginFormat());
    }

    juce::AudioPluginFormatManager manager;
};

/** Delivers messages until `done` holds or `milliseconds` have passed; returns `done()`. */
inline bool pumpUntil (const std::function<bool()>& done, int milliseconds = 10000)
{
    return pumpMessagesUntil (done, milliseconds);
}

/** Waits for the graph to hold `count` nodes, then lets the queued calls that follow run. */
inline bool waitForNodes (AudioTrackGraph& graph, int count)
{
    const auto reached = pumpUntil ([&] { return graph.getAudioTrack().getNumNodes() >= count; });
    pumpMessages (30);
    return reached && graph.getAudioTrack().getNumNodes() == count;
}

/** The length of a new track's chain here: input, output and the factory plug-ins installed
    (a sanitizer build has none). */
inline int defaultChainLength()
{
    int length = 2;
    for (auto name : { "GainPlugin.vst3", "PanPlugin.vst3" })
        length += FilterGraphFormat::getPlatformPluginsFolder().getChildFile (name).isDirectory() ? 1 : 0;
    return length;
}

/** Whether the build placed both factory plug-ins, which tests of what they do need. */
inline bool factoryPluginsInstalled()
{
    return defaultChainLength() == 4;
}

/** Skips a test that needs the factory plug-ins in a build without them (the sanitizer builds). */
#define SKIP_WITHOUT_FACTORY_PLUGINS() \
    if (! graph_testing::factoryPluginsInstalled()) { GTEST_SKIP() << "the factory plug-ins are not built here"; } else (void) 0


/** Waits until the default chain of a new graph is complete. */
inline bool waitForDefaultChain (AudioTrackGraph& graph)
{
    return waitForNodes (graph, defaultChainLength()) && graph.getChainOrder().size() == defaultChainLength();
}

/** A graph with its default chain in place; `onWarning` records instead of showing a box. */
struct BuiltGraph
{
    explicit BuiltGraph (juce::AudioPluginFormatManager& formats, int trackNumber = 0, int expectedNodes = 4,
                         juce::KnownPluginList* known = nullptr)
        : graph (formats, trackNumber, known)
    {
        graph.onWarning = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
        ready = waitForNodes (graph, expectedNodes);
    }

    AudioTrackGraph graph;
    juce::StringArray warnings;
    bool ready = false;
};

using Link = std::tuple<int, int, int, int>;   // source node, source channel, destination node, destination channel

inline std::vector<Link> links (const AudioTrackGraph& graph)
{
    std::vector<Link> result;
    for (const auto& c : graph.getAudioTrack().getConnections())
        result.emplace_back ((int) c.source.nodeID.uid, c.source.channelIndex, (int) c.destination.nodeID.uid, c.destination.channelIndex);
    std::sort (result.begin(), result.end());
    return result;
}

/** Stereo links along a chain of node ids. */
inline std::vector<Link> chainLinks (const std::vector<int>& chain)
{
    std::vector<Link> result;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            result.emplace_back (chain[i], channel, chain[i + 1], channel);
    std::sort (result.begin(), result.end());
    return result;
}

inline juce::StringArray nodeNamesInChainOrder (const AudioTrackGraph& graph)
{
    juce::StringArray names;
    for (auto id : graph.getChainOrder())
        if (auto* node = graph.getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) id)))
            names.add (node->getProcessor()->getName());
    return names;
}

inline std::vector<int> chainOrder (const AudioTrackGraph& graph)
{
    return { graph.getChainOrder().begin(), graph.getChainOrder().end() };
}

inline juce::PluginDescription internalType (const char* name)
{
    InternalPluginFormat format;
    for (const auto& type : format.getAllTypes())
        if (type.name == name)
            return type;
    return {};
}

/** The default plug-in's parameter of that name (the host adds a bypass parameter of its own). */
inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

inline juce::AudioProcessor* processorNamed (AudioTrackGraph& graph, const juce::String& name)
{
    for (auto* node : graph.getAudioTrack().getNodes())
        if (node->getProcessor()->getName() == name)
            return node->getProcessor();
    return nullptr;
}
} // namespace graph_testing
