// The filter-graph file: the exact element a default track writes, save and load round trips,
// which files a track accepts, the project container, and damaged or hostile input.
#include <gtest/gtest.h>

#include "tracks/FilterGraphFormat.h"
#include "tracks/TrackGraphTestSupport.h"

using namespace graph_testing;

namespace
{
// createTempFile picks an unused name and makes nothing on disk, hence the createDirectory. Tests
// declare it ahead of their graphs, so it is deleted after the graphs that used its files.
struct TempFolder
{
    juce::File folder = juce::File::createTempFile ("graphs");
    TempFolder()  { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

// Names come back in stored order, so comparing the list checks the order of the attributes as
// well as their presence.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

/** The default graph's element with one "FILTER" edited by `edit` (found by its uid). */
std::unique_ptr<juce::XmlElement> editedFilter (const AudioTrackGraph& graph, int uid,
                                                const std::function<void (juce::XmlElement&)>& edit)
{
    // The element is a fresh copy and the graph stays as it was. The uid is read before `edit`
    // runs, so an edit may remove or change it; if no filter has the uid, the element comes back
    // unedited.
    auto xml = graph.createXml (0);
    for (auto* filter : xml->getChildWithTagNameIterator ("FILTER"))
        if (filter->getIntAttribute ("uid") == uid)
            edit (*filter);
    return xml;
}
} // namespace

TEST (FilterGraphFile, DefaultTrackWritesItsNodesAndChainInOrder)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph built (formats.manager);
    ASSERT_TRUE (built.ready);

    // The number passed in becomes the end of the tag name, and it decides which track accepts the
    // element later.
    const auto xml = built.graph.createXml (0);
    EXPECT_EQ (xml->getTagName(), "FILTERGRAPH0");
    EXPECT_EQ (xml->getNumAttributes(), 0);

    juce::StringArray uids, xs;
    for (auto* filter : xml->getChildWithTagNameIterator ("FILTER"))
    {
        uids.add (filter->getStringAttribute ("uid"));
        xs.add (filter->getStringAttribute ("x"));
        EXPECT_EQ (attributeNames (*filter), juce::StringArray ({ "uid", "x", "y", "DPIAware" })) << "no window was ever opened";
        EXPECT_EQ (filter->getStringAttribute ("DPIAware"), "");
        EXPECT_EQ (filter->getStringAttribute ("y"), "0.0");

        ASSERT_EQ (filter->getNumChildElements(), 3);
        EXPECT_EQ (filter->getChildElement (0)->getTagName(), "PLUGIN");
        EXPECT_EQ (filter->getChildElement (1)->getTagName(), "STATE");
        const auto* layout = filter->getChildElement (2);
        EXPECT_EQ (layout->getTagName(), "LAYOUT");
        ASSERT_NE (layout->getChildByName ("INPUTS"), nullptr);
        ASSERT_NE (layout->getChildByName ("OUTPUTS"), nullptr);
    }
    // Filters are written in order of id and not of chain: the output is second here though the
    // chain is 1, 3, 4, 2. Its x of 400 stands in the same place in the second list; the gain and
    // the pan share 100.
    EXPECT_EQ (uids, juce::StringArray ({ "1", "2", "3", "4" }));
    EXPECT_EQ (xs, juce::StringArray ({ "0.0", "400.0", "100.0", "100.0" }));

    // The gain's stereo buses, in the speakers' abbreviations.
    const auto* gainOutputs = xml->getChildElement (2)->getChildByName ("LAYOUT")->getChildByName ("OUTPUTS");
    EXPECT_EQ (gainOutputs->getChildElement (0)->getStringAttribute ("layout"), "L R");

    juce::StringArray connections;
    for (auto* c : xml->getChildWithTagNameIterator ("CONNECTION"))
    {
        EXPECT_EQ (attributeNames (*c), juce::StringArray ({ "srcFilter", "srcChannel", "dstFilter", "dstChannel" }));
        connections.add (c->getStringAttribute ("srcFilter") + ":" + c->getStringAttribute ("srcChannel") + ">"
                         + c->getStringAttribute ("dstFilter") + ":" + c->getStringAttribute ("dstChannel"));
    }
    // Three links with two channels make six connections, channel 0 before channel 1. With the
    // four filters that gives the ten children counted below.
    EXPECT_EQ (connections, juce::StringArray ({ "1:0>3:0", "1:1>3:1", "3:0>4:0", "3:1>4:1", "4:0>2:0", "4:1>2:1" }));
    EXPECT_EQ (xml->getNumChildElements(), 10) << "the filters first, then the connections";
}

TEST (FilterGraphFile, SaveThenLoadGivesTheSameGraph)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    TempFolder temp;
    PluginFormats formats;
    // Saved and loaded with the same number, 1, since a track refuses a graph file that carries
    // another's.
    BuiltGraph saved (formats.manager, 1);
    ASSERT_TRUE (saved.ready);

    // A window was opened and moved, a node made aware of DPI, and the gain turned down.
    auto* gainNode = saved.graph.getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID (3));
    gainNode->properties.set ("uiopen_Generic", true);
    gainNode->properties.set ("uiLastX_Generic", 123);
    gainNode->properties.set ("uiLastY_Generic", 77);
    gainNode->properties.set ("DPIAware", true);
    findParameter (*gainNode->getProcessor(), "Gain")->setValueNotifyingHost (0.25f);

    const auto file = temp.folder.getChildFile ("track.filtergraph");
    ASSERT_TRUE (saved.graph.saveDocument (file).wasOk());

    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto written = juce::parseXML (file);
    const auto* writtenGain = written->getChildElement (2);
    // uiopen was set first but is written last: the window properties come out sorted by name
    // after the four fixed attributes.
    EXPECT_EQ (attributeNames (*writtenGain), juce::StringArray ({ "uid", "x", "y", "DPIAware", "uiLastX_Generic", "uiLastY_Generic", "uiopen_Generic" }));
    EXPECT_EQ (writtenGain->getStringAttribute ("uiLastX_Generic") + " " + writtenGain->getStringAttribute ("uiopen_Generic"), "123 1");

    // Starts with a default chain of its own, so the gain of 0.25 and the window properties found
    // later can have come from the file alone.
    BuiltGraph loaded (formats.manager, 1);
    ASSERT_TRUE (loaded.ready);
    ASSERT_TRUE (loaded.graph.loadDocument (file).wasOk());
    pumpMessages (50);

    EXPECT_EQ (links (loaded.graph), links (saved.graph));
    EXPECT_EQ (chainOrder (loaded.graph), (std::vector<int> { 1, 3, 4, 2 }));
    EXPECT_FALSE (loaded.graph.hasChangedSinceSaved()) << "a load leaves the document unchanged";
    EXPECT_TRUE (loaded.warnings.isEmpty()) << loaded.warnings.joinIntoString ("\n");

    auto* restoredGain = loaded.graph.getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID (3));
    ASSERT_NE (restoredGain, nullptr);
    EXPECT_NEAR (findParameter (*restoredGain->getProcessor(), "Gain")->getValue(), 0.25f, 1e-6f);
    // Read back as a number and not as the attribute's text, which is why the second save writes
    // "100.0" again.
    EXPECT_TRUE (restoredGain->properties["x"].isDouble());
    EXPECT_FALSE (restoredGain->properties.contains ("TrackID")) << "the track number is not stored";
    EXPECT_EQ ((int) restoredGain->properties["uiLastX_Generic"], 123);

    // Writing the loaded graph again: the bool "DPIAware" of "1" has become the double "1.0".
    const auto again = loaded.graph.createXml (1);
    const auto* filter = again->getChildElement (2);
    EXPECT_EQ (filter->getStringAttribute ("DPIAware"), "1.0");
    EXPECT_EQ (filter->getStringAttribute ("uiopen_Generic"), "1");
    EXPECT_EQ (filter->getStringAttribute ("x"), "100.0");
}

TEST (FilterGraphFile, ATrackAcceptsOnlyItsOwnGraphFiles)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    TempFolder temp;
    PluginFormats formats;
    BuiltGraph graph (formats.manager, 0);
    ASSERT_TRUE (graph.ready);

    const auto graphFile = [&] (const juce::String& name, const juce::String& text)
    {
        auto file = temp.folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };

    // Sound content under the wrong number: the track's own graph written as number 1, so the
    // number alone is the ground for refusal.
    auto otherTrack = graph.graph.createXml (1);
    auto lowerCase = graph.graph.createXml (0);
    lowerCase->setTagName ("filtergraph0");
    // Without connections this element leaves a visible trace once it is accepted: the graph's
    // links become empty.
    lowerCase->deleteAllChildElementsWithTagName ("CONNECTION");

    struct Case { juce::File file; bool accepted; };
    // The accepted file comes last because it changes the graph that the check after the loop
    // looks at. The folder itself stands for a path that exists but is no file.
    const Case cases[] = {
        { graphFile ("other.filtergraph", otherTrack->toString()), false },
        { graphFile ("garbage.filtergraph", "this is not <xml"), false },
        { temp.folder.getChildFile ("missing.filtergraph"), false },
        { temp.folder, false },
        { graphFile ("lower.filtergraph", lowerCase->toString()), true },
    };

    for (const auto& c : cases)
    {
        const auto before = links (graph.graph);
        const auto result = graph.graph.loadDocument (c.file);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.file.getFileName();

        if (! c.accepted)
        {
            EXPECT_EQ (result.getErrorMessage(), "Not a valid graph file");
            EXPECT_EQ (links (graph.graph), before) << "a refused file changes nothing";
        }
    }

    EXPECT_TRUE (links (graph.graph).empty()) << "the accepted file had no connections";

    // A file that cannot be written reports it; the target folder's parent is a plain file.
    const auto blocker = graphFile ("blocker", "x");
    // The path runs through a plain file, so no folder can be made there and the write fails
    // whatever the user's rights are.
    const auto result = graph.graph.saveDocument (blocker.getChildFile ("track.filtergraph"));
    EXPECT_EQ (result.getErrorMessage(), "Couldn't write to the file");
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

TEST (FilterGraphFile, ProjectContainerRestoresOnlyTheStripItNames)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    TempFolder temp;
    PluginFormats formats;
    BuiltGraph strip0 (formats.manager, 0), strip1 (formats.manager, 1);
    ASSERT_TRUE (strip0.ready && strip1.ready);

    // A project whose graphs hold only strip 1's element, in lower case, with the pan removed.
    strip1.graph.removePluginNode (4);
    strip1.graph.rebuildChainConnections();
    juce::XmlElement project ("Scribtone");
    auto* graphs = project.createNewChildElement ("FilterGraphs");
    auto element = strip1.graph.createXml (1);
    // Tag names are matched without regard to case, for graphs in a project as for single files.
    element->setTagName ("filtergraph1");
    graphs->addChildElement (element.release());
    const auto file = temp.folder.getChildFile ("p.zebxml");
    ASSERT_TRUE (project.writeTo (file));

    // New graphs with the full four-node chain, so that a restore shows as a missing node 4 and an
    // untouched graph keeps it.
    BuiltGraph target0 (formats.manager, 0), target1 (formats.manager, 1);
    ASSERT_TRUE (target0.ready && target1.ready);

    // An empty list means no problems, and neither a project without this strip's element nor a
    // missing file counts as one. The last call names the missing file after strip 1 was restored,
    // so the checks below also show that it changed nothing.
    EXPECT_TRUE (target0.graph.loadFromProjectFile (file, 0).isEmpty());
    EXPECT_TRUE (target1.graph.loadFromProjectFile (file, 1).isEmpty());
    EXPECT_TRUE (target1.graph.loadFromProjectFile (temp.folder.getChildFile ("none.zebxml"), 1).isEmpty());

    EXPECT_EQ (chainOrder (target0.graph), (std::vector<int> { 1, 3, 4, 2 })) << "no element for strip 0: unchanged";
    EXPECT_EQ (chainOrder (target1.graph), (std::vector<int> { 1, 3, 2 }));
    EXPECT_EQ (links (target1.graph), chainLinks ({ 1, 3, 2 }));
}

TEST (FilterGraphFile, DamagedOrHostileElementsAreSkippedAndReported)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    // Filled by the source graph's scan and handed to the graphs restored below, which check
    // plug-in files against it.
    juce::KnownPluginList known;
    BuiltGraph source (formats.manager, 0, 4, &known);
    ASSERT_TRUE (source.ready);

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;   // applied to the gain's "FILTER" (uid 3)
        // 3 when the gain itself is dropped, leaving input, output and pan; 4 when the gain stays
        // and just the damaged part is ignored.
        int nodes;                                       // nodes after the restore
        // Whether restoreFromXml lists a problem. Some damage is passed over without a word, such
        // as a bus index out of range or a state of two bytes.
        bool reported;
    };

    const Case cases[] = {
        { "a plug-in file outside the known list and the factory folder",
          [] (juce::XmlElement& f)
          {
              // File, name and id all change, so nothing ties the entry to a plug-in in the list.
              // A changed folder alone is not refused:
              // AFactoryPluginFromAnotherInstallationLoadsFromThisOne depends on that.
              auto* plugin = f.getChildByName ("PLUGIN");
              plugin->setAttribute ("file", "/tmp/elsewhere/Evil.vst3");
              plugin->setAttribute ("name", "Evil");
              plugin->setAttribute ("uniqueId", "1234abcd");
          }, 3, true },
        { "a description no format can create",
          [] (juce::XmlElement& f) { f.getChildByName ("PLUGIN")->setAttribute ("format", "Nonsense"); }, 3, true },
        { "no description", [] (juce::XmlElement& f) { f.removeChildElement (f.getChildByName ("PLUGIN"), true); }, 3, true },
        { "no node id", [] (juce::XmlElement& f) { f.removeAttribute ("uid"); }, 3, true },
        { "a node id already used", [] (juce::XmlElement& f) { f.setAttribute ("uid", 1); }, 3, true },
        { "a state claiming more bytes than it holds",
          [] (juce::XmlElement& f) { f.getChildByName ("STATE")->deleteAllTextElements(); f.getChildByName ("STATE")->addTextElement ("99999999999."); }, 4, true },
        { "a state with a negative size",
          [] (juce::XmlElement& f) { f.getChildByName ("STATE")->deleteAllTextElements(); f.getChildByName ("STATE")->addTextElement ("-1.AAAA"); }, 4, true },
        { "a state of the wrong length", // two bytes: the plug-in keeps its value
          [] (juce::XmlElement& f) { f.getChildByName ("STATE")->deleteAllTextElements(); f.getChildByName ("STATE")->addTextElement ("2.AA"); }, 4, false },
        { "a bus index far out of range",
          [] (juce::XmlElement& f) { f.getChildByName ("LAYOUT")->getChildByName ("INPUTS")->getChildElement (0)->setAttribute ("index", 1000000000); }, 4, false },
        // Numbers the framework's own conversions overflow on: read here, they are out of range.
        { "a node id beyond the int range", [] (juce::XmlElement& f) { f.setAttribute ("uid", "99999999999"); }, 3, true },
        { "positions and channel counts the framework's conversions overflow on",
          [] (juce::XmlElement& f)
          {
              // The exponent is far past what a double holds. -2147483648 is the lowest int, and
              // its digits without the sign are one above the highest, 2147483647. The node is
              // kept all the same, with no report.
              f.setAttribute ("x", "1e11111111111");
              f.setAttribute ("y", "-2147483648");
              f.setAttribute ("uiopen_Generic", "-2147483648");
              f.getChildByName ("PLUGIN")->setAttribute ("numInputs", "-2147483648");
              f.getChildByName ("LAYOUT")->getChildByName ("INPUTS")->getChildElement (0)->setAttribute ("index", "-2147483648");
          }, 4, false },
    };

    for (const auto& c : cases)
    {
        auto xml = editedFilter (source.graph, 3, c.edit);
        // Connections naming a missing node or given twice are skipped too.
        auto* duplicate = new juce::XmlElement (*xml->getChildByName ("CONNECTION"));
        // Both extra connections go into all cases, including those that expect no report, so
        // skipping a connection is shown to be silent.
        xml->addChildElement (duplicate);
        auto* dangling = xml->createNewChildElement ("CONNECTION");
        dangling->setAttribute ("srcFilter", 77);
        dangling->setAttribute ("dstFilter", 2);

        // Restored straight after construction, before the default plug-ins can arrive, so the
        // node count comes from the element alone.
        AudioTrackGraph graph (formats.manager, 0, &known);
        const auto problems = graph.restoreFromXml (*xml);

        EXPECT_EQ (graph.getAudioTrack().getNumNodes(), c.nodes) << c.what;
        EXPECT_EQ (! problems.isEmpty(), c.reported) << c.what << ": " << problems.joinIntoString ("; ");
        for (const auto& link : links (graph))
            EXPECT_NE (std::get<0> (link), 77) << c.what;
    }
}

TEST (FilterGraphFile, AGraphThatWouldLeaveTheTrackWithoutInputOrOutputIsNotApplied)
{
    TempFolder temp;
    PluginFormats formats;
    // The expected length is asked for and not fixed at 4, so the test also runs where the factory
    // plug-ins are absent and needs no skip.
    BuiltGraph graph (formats.manager, 0, defaultChainLength());
    ASSERT_TRUE (graph.ready);
    const auto before = links (graph.graph);
    const auto order = chainOrder (graph.graph);

    // `edit` is run on all filters. The third case picks out uid 2, which leaves the input in
    // place and shows that losing one end is enough to refuse the graph.
    struct Case { const char* what; std::function<void (juce::XmlElement&)> edit; };
    const Case cases[] = {
        { "every node id missing", [] (juce::XmlElement& f) { f.removeAttribute ("uid"); } },
        { "every plug-in of an unknown format", [] (juce::XmlElement& f) { f.getChildByName ("PLUGIN")->setAttribute ("format", "Nonsense"); } },
        { "no audio output", [] (juce::XmlElement& f) { if (f.getIntAttribute ("uid") == 2) f.removeAttribute ("uid"); } },
    };

    for (const auto& c : cases)
    {
        auto xml = graph.graph.createXml (0);
        for (auto* filter : xml->getChildWithTagNameIterator ("FILTER"))
            c.edit (*filter);

        const auto problems = graph.graph.restoreFromXml (*xml);
        // ASSERT, since the next line reads the first entry. That entry is the refusal even where
        // single filters had problems of their own.
        ASSERT_FALSE (problems.isEmpty()) << c.what;
        EXPECT_EQ (problems[0], "The graph has no audio input or output: the track keeps its plug-ins") << c.what;
        EXPECT_EQ (links (graph.graph), before) << c.what;
        EXPECT_EQ (chainOrder (graph.graph), order) << c.what;

        // Loaded as a file it is refused, and the document keeps its own file.
        const auto file = temp.folder.getChildFile ("damaged.filtergraph");
        ASSERT_TRUE (xml->writeTo (file));
        EXPECT_TRUE (graph.graph.loadDocument (file).failed()) << c.what;
        EXPECT_EQ (links (graph.graph), before) << c.what;
        // The document has no file yet, so it must still have none. Taking on the refused path
        // would send the next save over that file.
        EXPECT_EQ (graph.graph.getFile(), juce::File()) << c.what;
    }
}

TEST (FilterGraphFile, AFactoryPluginFromAnotherInstallationLoadsFromThisOne)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    juce::KnownPluginList known;
    BuiltGraph source (formats.manager, 0, 4, &known);
    ASSERT_TRUE (source.ready);

    // Saved where the program was installed elsewhere: the plug-in is the one the list knows.
    auto xml = editedFilter (source.graph, 3, [] (juce::XmlElement& f)
    {
        // The folder is all that changes; the bundle name, plug-in name and unique id still match
        // the entry that the source graph's scan put in `known`.
        f.getChildByName ("PLUGIN")->setAttribute ("file", "/opt/old-install/CompiledPlugins/LINUX/GainPlugin.vst3");
    });

    AudioTrackGraph graph (formats.manager, 0, &known);
    EXPECT_TRUE (graph.restoreFromXml (*xml).isEmpty());
    EXPECT_NE (processorNamed (graph, "GainPlugin"), nullptr);
}

TEST (FilterGraphFile, GraphElementsAreKnownByTheirNumber)
{
    // The prefix is matched in upper or lower case and digits must follow to the end. Too many
    // digits give the highest int and not a wrapped number, which could otherwise be taken for a
    // real track. "FilterGraphs", the container in a project file, shares the prefix and must not
    // count as a graph.
    const struct { const char* tag; std::optional<int> number; } cases[] = {
        { "FILTERGRAPH3", 3 },
        { "filtergraph12", 12 },
        { "FILTERGRAPH99999999999", std::numeric_limits<int>::max() },
        { "FILTERGRAPH", std::nullopt },
        { "FILTERGRAPH-1", std::nullopt },
        { "FILTERGRAPH2b", std::nullopt },
        { "FilterGraphs", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilterGraphFormat::graphNumber (juce::XmlElement (c.tag)), c.number) << c.tag;
}

TEST (FilterGraphFile, BusLayoutsRoundTripAndMissingDirectionsRemoveBuses)
{
    InternalPluginFormat format;
    juce::String error;
    auto gate = format.createInstanceFromDescription (internalType ("NoiseGate"), 48000.0, 512, error);
    ASSERT_NE (gate, nullptr);
    // Asserted first because index 1 is used below without a check.
    ASSERT_EQ (gate->getBusCount (true), 2) << "main input and side chain";

    auto layout = gate->getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    juce::XmlElement element ("LAYOUT");
    element.addChildElement (AudioTrackGraph::writeBusLayoutXml (layout, true).release());
    element.addChildElement (AudioTrackGraph::writeBusLayoutXml (layout, false).release());
    EXPECT_EQ (element.getChildByName ("INPUTS")->getChildElement (1)->getStringAttribute ("layout"), "disabled");

    // Reading starts from the processor's current layout and replaces one direction a call: true
    // for inputs, false for outputs.
    auto read = gate->getBusesLayout();
    AudioTrackGraph::readBusLayoutXml (read, *gate, element, true);
    AudioTrackGraph::readBusLayoutXml (read, *gate, element, false);
    EXPECT_TRUE (read.inputBuses[1].isDisabled());
    EXPECT_EQ (read.inputBuses[0], juce::AudioChannelSet::stereo());

    // A layout whose "INPUTS" is empty takes away every input bus the processor lets go.
    juce::XmlElement noInputs ("LAYOUT");
    noInputs.createNewChildElement ("INPUTS");
    auto emptied = gate->getBusesLayout();
    // The processor is changed as well as the layout passed in: its input buses are removed
    // because the element lists none, so its own bus count drops to 0.
    AudioTrackGraph::readBusLayoutXml (emptied, *gate, noInputs, true);
    EXPECT_EQ (emptied.inputBuses.size(), 0);
    EXPECT_EQ (gate->getBusCount (true), 0);
}

TEST (FilterGraphFile, PlugInsRestoredIntoAPlayingTrackArePreparedForIt)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    PluginFormats formats;
    BuiltGraph built (formats.manager);
    ASSERT_TRUE (built.ready);

    auto& track = built.graph.getAudioTrack();
    // The graph is told its rate and block size first, then prepared with the same values; the
    // pump lets pending graph updates finish before the save and restore.
    track.setRateAndBufferSizeDetails (48000.0, 512);
    track.prepareToPlay (48000.0, 512);
    pumpMessages (50);

    // The restored nodes take the ids of the nodes they replace, which the track had prepared.
    const auto xml = built.graph.createXml (0);
    // Replaces processors while the track stays prepared. No second prepareToPlay follows, so the
    // values checked below must come from the restore itself or the update it sets off.
    EXPECT_TRUE (built.graph.restoreFromXml (*xml).isEmpty());
    pumpMessages (50);

    for (int uid : { 3, 4 })
    {
        auto* node = track.getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) uid));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getProcessor()->getSampleRate(), 48000.0) << node->getProcessor()->getName();
        EXPECT_EQ (node->getProcessor()->getBlockSize(), 512) << node->getProcessor()->getName();
    }
    track.releaseResources();
}
