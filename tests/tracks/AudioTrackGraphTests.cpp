// A track's plug-in graph: the default chain with the factory VST3 plug-ins, placing and removing
// plug-ins, failed creations, and creations that arrive after a restore or after the graph is gone.
#include <gtest/gtest.h>

#include "support/ScopedInstallFolder.h"
#include "support/TestApplication.h"
#include "tracks/FilterGraphFormat.h"
#include "tracks/InternalPlugin.h"
#include "tracks/TrackGraphTestSupport.h"
#include "tracks/TrackTestDoubles.h"

using namespace graph_testing;

namespace
{
/** An install folder holding only the named factory plug-ins, copied from the build's. */
struct InstallWithPlugins
{
    // Both members are initialised before this body runs, so the names are copied out of the
    // build's folder into the new one. With an empty list the platform folder is still created and
    // stays empty.
    explicit InstallWithPlugins (juce::StringArray names)
    {
        const auto target = install.get().getChildFile ("CompiledPlugins/LINUX");
        target.createDirectory();
        for (auto& name : names)
            builtFolder.getChildFile (name).copyDirectoryTo (target.getChildFile (name));
    }

    // Read before the install folder moves.
    juce::File builtFolder = FilterGraphFormat::getPlatformPluginsFolder();
    ScopedInstallFolder install;
};

/** A plug-in format ("Counting") whose instances count how many were made and deleted; it
    scans and describes like the built-in format. */
struct CountingFormat : InternalPluginFormat
{
    // Holds a reference to its format and writes to it on deletion, so the format has to outlive
    // its instances.
    struct Instance : InternalPlugin
    {
        explicit Instance (CountingFormat& f) : InternalPlugin (std::make_unique<track_doubles::KnownProcessor>()), format (f) { ++format.made; }
        ~Instance() override { ++format.deleted; }
        CountingFormat& format;
    };

    // The format manager picks a format by comparing pluginFormatName with getName(), so the two
    // strings "Counting" have to stay the same.
    static juce::PluginDescription type()
    {
        juce::PluginDescription description;
        description.name = "Counted";
        description.pluginFormatName = "Counting";
        return description;
    }

    juce::String getName() const override { return "Counting"; }

    // Calls back before returning, with an empty error text, so `made` has already gone up when
    // the callback receives the instance.
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        callback (std::make_unique<Instance> (*this), {});
    }

    int made = 0, deleted = 0;
};
} // namespace

TEST (AudioTrackGraph, DefaultChainWiresTheFactoryPluginsInOrder)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;

    juce::KnownPluginList known;
    // The 4 is the chain length to expect, and `known` starts empty so that its later count comes
    // from this graph's scan alone.
    BuiltGraph built (formats.manager, 0, 4, &known);
    ASSERT_TRUE (built.ready);

    // Creation order gives the ids: input 1, output 2, gain 3, pan 4.
    EXPECT_EQ (chainOrder (built.graph), (std::vector<int> { 1, 3, 4, 2 }));
    EXPECT_EQ (nodeNamesInChainOrder (built.graph), juce::StringArray ({ "Audio Input", "GainPlugin", "PanPlugin", "Audio Output" }));
    EXPECT_EQ (links (built.graph), chainLinks ({ 1, 3, 4, 2 }));
    EXPECT_TRUE (built.graph.hasChangedSinceSaved()) << "the two plug-ins arrive after the chain's quiet start";
    EXPECT_TRUE (built.warnings.isEmpty());

    // The scan entered the factory plug-ins into the known list, and each node knows its track.
    EXPECT_EQ (known.getNumTypes(), 2);
    for (auto* node : built.graph.getAudioTrack().getNodes())
        EXPECT_EQ ((int) node->properties["TrackID"], 0);
    EXPECT_EQ (built.graph.getNodePosition (2), (juce::Point<double> (400.0, 0.0)));
    EXPECT_EQ (built.graph.getNodePosition (99), (juce::Point<double> ()));
}

TEST (AudioTrackGraph, MissingFactoryPluginsShortenTheChainSilently)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    // `chain` holds node ids in chain order. The input and output take 1 and 2 whatever is
    // installed, so a lone gain gets 3 and sits between them: 1, 3, 2.
    struct Case { juce::StringArray installed; std::vector<int> chain; juce::StringArray names; };
    const Case cases[] = {
        { { "GainPlugin.vst3" }, { 1, 3, 2 }, { "Audio Input", "GainPlugin", "Audio Output" } },
        { {}, { 1, 2 }, { "Audio Input", "Audio Output" } },
    };

    for (const auto& c : cases)
    {
        // Comes before the graph so that the graph looks for its plug-ins here, and, being
        // destroyed after it, stays in place until the graph is gone.
        InstallWithPlugins install (c.installed);
        PluginFormats formats;
        BuiltGraph built (formats.manager, 0, (int) c.chain.size());

        ASSERT_TRUE (built.ready) << c.installed.joinIntoString (",");
        EXPECT_EQ (chainOrder (built.graph), c.chain);
        EXPECT_EQ (nodeNamesInChainOrder (built.graph), c.names);
        EXPECT_EQ (links (built.graph), chainLinks (c.chain));
        EXPECT_TRUE (built.warnings.isEmpty());
    }
}

TEST (AudioTrackGraph, PluginsArePlacedByNameAndRemovalReconnectsNeighbours)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph built (formats.manager);
    ASSERT_TRUE (built.ready);
    auto& graph = built.graph;

    graph.addPluginAt (internalType ("Reverb"), { 0.25, 0.5 });
    // The plug-in arrives through the message loop, so the chain is read once the fifth node is
    // in. Its place in the chain follows from its name; the position passed in is stored beside
    // it.
    ASSERT_TRUE (waitForNodes (graph, 5));
    EXPECT_EQ (chainOrder (graph), (std::vector<int> { 1, 3, 4, 5, 2 })) << "a plug-in goes just before the output";
    EXPECT_EQ (graph.getNodePosition (5), (juce::Point<double> (0.25, 0.5)));

    graph.addPluginAt (internalType ("Gain PlugIn"), {});
    ASSERT_TRUE (waitForNodes (graph, 6));
    EXPECT_EQ (chainOrder (graph), (std::vector<int> { 1, 6, 3, 4, 5, 2 })) << "the built-in gain goes right after the input";
    EXPECT_EQ (links (graph), chainLinks ({ 1, 6, 3, 4, 5, 2 }));

    // The return value counts the nodes removed: the second call finds no node 4 and gives 0.
    EXPECT_EQ (graph.removePluginNode (4), 1);
    EXPECT_EQ (graph.removePluginNode (4), 0);
    // Joins the neighbours the removed pan left apart, so 3 leads straight to 5.
    graph.rebuildChainConnections();
    EXPECT_EQ (links (graph), chainLinks ({ 1, 6, 3, 5, 2 }));
}

TEST (AudioTrackGraph, AFailedCreationTellsTheUserAndChangesNothing)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph built (formats.manager);
    ASSERT_TRUE (built.ready);

    auto misnamed = internalType ("Reverb");
    // Differs from the real name in case alone, which is enough to fail: internal names are
    // matched with regard to case.
    misnamed.name = "reverb";
    built.graph.addPluginAt (misnamed, {});
    ASSERT_TRUE (pumpUntil ([&] { return ! built.warnings.isEmpty(); }));

    EXPECT_EQ (built.warnings, juce::StringArray ("Couldn't create plugin: Invalid internal plugin name"));
    EXPECT_EQ (chainOrder (built.graph), (std::vector<int> { 1, 3, 4, 2 }));
    EXPECT_EQ (links (built.graph), chainLinks ({ 1, 3, 4, 2 }));
}

TEST (AudioTrackGraph, CreationsAskedForBeforeARestoreAreDropped)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph source (formats.manager, 0);
    ASSERT_TRUE (source.ready);
    // With the pan gone the saved chain is 1, 3, 2, one node short of the default. A default
    // creation that slipped into the restored graph would show as a fourth node.
    source.graph.removePluginNode (4);
    source.graph.rebuildChainConnections();
    const auto saved = source.graph.createXml (0);

    // Created and restored within one call, as when a project opens: the default chain's
    // creations are still on their way when the restore runs.
    AudioTrackGraph restored (formats.manager, 0);
    restored.restoreFromXml (*saved);
    // The test is for something that must not happen, so there is no condition to wait on: late
    // creations get 300 ms to turn up.
    pumpMessages (300);

    EXPECT_EQ (restored.getAudioTrack().getNumNodes(), 3);
    EXPECT_EQ (chainOrder (restored), (std::vector<int> { 1, 3, 2 }));
    EXPECT_EQ (links (restored), chainLinks ({ 1, 3, 2 }));

    // The chain order is the restored graph's, so a plug-in added now lands before the output.
    restored.addPluginAt (internalType ("Reverb"), {});
    ASSERT_TRUE (waitForNodes (restored, 4));
    EXPECT_EQ (nodeNamesInChainOrder (restored), juce::StringArray ({ "Audio Input", "GainPlugin", "Reverb", "Audio Output" }));
}

TEST (AudioTrackGraph, CreationsForADeletedGraphGoNowhere)
{
    PluginFormats formats;
    // The manager takes ownership of the format; the plain pointer stays valid for as long as
    // `formats` lives.
    auto* counting = new CountingFormat();
    formats.manager.addFormat (counting);

    auto graph = std::make_unique<AudioTrackGraph> (formats.manager, 0);
    graph->addPluginAt (CountingFormat::type(), {});
    // No messages have been dispatched since the request, so it is still pending when its graph
    // goes.
    graph.reset();

    // Creations run in the order asked: once a live graph's has run, the gone graph's was passed
    // over without making an instance.
    AudioTrackGraph live (formats.manager, 1);
    live.addPluginAt (CountingFormat::type(), {});
    // An instance made for the gone graph would bring `made` to 1 first and end this wait early;
    // the extra 30 ms let the live graph's raise it to 2, which the last check catches.
    EXPECT_TRUE (pumpUntil ([counting] { return counting->made == 1; }, 3000));
    pumpMessages (30);
    EXPECT_EQ (counting->made, 1);
}

TEST (AudioTrackGraph, RecentGraphFilesKeepTheTenNewestWithoutDuplicates)
{
    TestApplication app;
    PluginFormats formats;
    AudioTrackGraph graph (formats.manager, 0);

    EXPECT_EQ (graph.getLastDocumentOpened(), juce::File());

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto fileNumber = [&] (int i) { return folder.getChildFile ("graph" + juce::String (i) + ".filtergraph"); };

    // Eleven entries overflow the limit of ten, so graph1 drops off the end. Opening graph5 again
    // then moves it from its place to the front, leaving 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    for (int i = 1; i <= 11; ++i)
        graph.setLastDocumentOpened (fileNumber (i));
    graph.setLastDocumentOpened (fileNumber (5));

    const auto stored = juce::StringArray::fromLines (app.get().getAppProperties().getUserSettings()->getValue ("recentFilterGraphFiles"));
    juce::StringArray expected;
    for (int i : { 5, 11, 10, 9, 8, 7, 6, 4, 3, 2 })
        expected.add (fileNumber (i).getFullPathName());

    EXPECT_EQ (stored, expected);
    EXPECT_EQ (graph.getLastDocumentOpened(), fileNumber (5));
}

TEST (AudioTrackGraph, ParameterSetForTheRenderIsClampedAndFindsOnlyRealParameters)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph built (formats.manager);
    ASSERT_TRUE (built.ready);
    auto* gain = findParameter (*processorNamed (built.graph, "GainPlugin"), "Gain");
    ASSERT_NE (gain, nullptr);
    // Kept as a number because the parameter may go away with its processor when node 3 is removed
    // at the end.
    const auto gainIndex = gain->getParameterIndex();

    // `expected` is read where `applied` is true; in the refused cases its 0.0f means nothing.
    struct Case { int node; int index; float value; bool applied; float expected; };
    // Values are held to 0..1, so 7 becomes 1 and -3 becomes 0. NaN has no nearest end to go to
    // and is refused, as are index -1, index 99 and the unknown node 99.
    const Case cases[] = {
        { 3, gainIndex, 0.25f, true, 0.25f },
        { 3, gainIndex, 7.0f, true, 1.0f },
        { 3, gainIndex, -3.0f, true, 0.0f },
        { 3, gainIndex, std::numeric_limits<float>::quiet_NaN(), false, 0.0f },
        { 3, -1, 0.5f, false, 0.0f },
        { 3, 99, 0.5f, false, 0.0f },
        { 99, gainIndex, 0.5f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (built.graph.setParameterForRender (c.node, c.index, c.value), c.applied) << c.node << " " << c.index << " " << c.value;
        if (c.applied)
        {
            EXPECT_FLOAT_EQ (gain->getValue(), c.expected);
        }
    }

    // A removed node is out of reach at once.
    built.graph.removePluginNode (3);
    EXPECT_FALSE (built.graph.setParameterForRender (3, gainIndex, 0.5f));
}
