// The mixer window: its tracks and their graphs, the plug-in menu it builds for the chain editors,
// its commands and keys, the known plug-in list it saves, and the files dropped on it.
#include "plugin_ui/PluginUiTestSupport.h"

using namespace plugin_ui_testing;

namespace
{
// Adds to the shared fixture what only these tests need: views of the document and of a menu as
// plain values that can be compared whole, and a writer for graph files.
struct Mixer : MixerFixture
{
    // Gives the numbers in tree order, one entry per track node, so a node left over from a
    // removed track or added twice shows up as an extra or repeated number.
    juce::Array<int> documentTrackNumbers()
    {
        juce::Array<int> numbers;
        for (const auto& track : hub.getTracksTree())
            numbers.add ((int) track.getProperty (IDs::TrackNumber));
        return numbers;
    }

    /** The items of a menu, as (id, text), separators as (0, "-"). */
    static std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;
        // The true makes the iterator go down into submenus. The item that opens a submenu is
        // itself left out below, so a nested menu comes back as one flat list of what can be
        // chosen.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                items.emplace_back (0, "-");
            else if (item.subMenu == nullptr)
                items.emplace_back (item.itemID, item.text);
        }
        return items;
    }

    // The track number given here also ends up in the root tag, FILTERGRAPH0 for track 0, so a
    // file written from one track does not carry another track's tag.
    juce::File writeGraphFile (int track, const juce::String& name)
    {
        tempFolder.createDirectory();
        const auto file = tempFolder.getChildFile (name);
        graph (track).createXml (track)->writeTo (file);
        return file;
    }
};
} // namespace

TEST_F (Mixer, StartsWithTracksZeroAndOneEachWithItsGraph)
{
    EXPECT_EQ (mixer->getName(), "Plugin Tracks");
    ASSERT_EQ (mixer->getNumTracks(), 2);
    EXPECT_EQ (mixer->getSelectedTrack(), 0);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (mixer->getTrackEditor (i)->getTrackNumber(), i);
        // Addresses are compared, not contents: the strip must edit the very graph the player
        // renders, not an equal copy.
        EXPECT_EQ (&mixer->getTrackEditor (i)->getGraph(), player.getTrackGraph (i));
    }
    EXPECT_EQ (documentTrackNumbers(), juce::Array<int> ({ 0, 1 })) << "one \"Track\" per number";

    // The default chain is complete only after some waiting. Comparing the two XML forms earlier
    // could count a half-built graph.
    ASSERT_TRUE (graph_testing::waitForDefaultChain (mixer->getTrackEditor (1)->getGraph()));
    EXPECT_EQ (mixer->getTrackGraphXml (1).getTagName(), "FILTERGRAPH1");
    EXPECT_EQ (mixer->getTrackGraphXml (1).getNumChildElements(), mixer->getTrackEditor (1)->getGraph().createXml (1)->getNumChildElements());

    // With two tracks the valid indexes are 0 and 1, so -1 and 2 are the nearest on either side.
    // Both must give an empty placeholder element instead of failing.
    for (int index : { -1, 2 })
    {
        const auto missing = mixer->getTrackGraphXml (index);
        EXPECT_EQ (missing.getTagName(), "MixerSettingsForTrack");
        EXPECT_EQ (missing.getNumChildElements() + missing.getNumAttributes(), 0);
    }

    // The strips share the height and take the whole width.
    layOut (1000, 500);
    const auto area = mixer->getContentComponent()->getLocalBounds();
    // The halves are integer divisions and the second strip takes what is left: a content height
    // of 475 gives 237 and 238, with no gap at the bottom.
    EXPECT_EQ (mixer->getTrackEditor (0)->getBounds(), area.withHeight (area.getHeight() / 2));
    EXPECT_EQ (mixer->getTrackEditor (1)->getBounds(), area.withTrimmedTop (area.getHeight() / 2));

    // Tracks added one after another are laid out together once the queued messages are handled.
    mixer->addTrack (2);
    mixer->addTrack (3);
    // Waiting on the last strip is enough, because one layout pass places them all. Until then its
    // bounds are empty.
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return ! mixer->getTrackEditor (3)->getBounds().isEmpty(); }));
    for (int i = 0; i < 4; ++i)
    {
        const auto strip = mixer->getTrackEditor (i)->getBounds();
        EXPECT_EQ (strip.getY(), i == 0 ? 0 : mixer->getTrackEditor (i - 1)->getBottom()) << i;
        // Setting y and height to zero on both sides leaves just x and width to compare. Vertical
        // position is covered by the line above, where each strip starts at the bottom of the one
        // before.
        EXPECT_EQ (strip.withY (0).withHeight (0), area.withHeight (0)) << i;
        // A height that does not divide by four leaves a remainder to spread, so a strip may
        // differ by one pixel from the plain quarter.
        EXPECT_NEAR (strip.getHeight(), area.getHeight() / 4, 1) << i;
    }
    EXPECT_EQ (mixer->getTrackEditor (3)->getBottom(), area.getBottom());
}

TEST_F (Mixer, RemovedTracksLeaveTheEngineAndRebuiltOnesTakeTheirNumbers)
{
    // No track has number 5, so this must change nothing.
    mixer->removeTrack (5);
    EXPECT_EQ (mixer->getNumTracks(), 2);

    // Rebuilt as a new project or an older file does it: last first, then 0 and 1 again.
    mixer->removeTrack (1);
    mixer->removeTrack (0);
    EXPECT_EQ (mixer->getNumTracks(), 0);
    EXPECT_EQ (player.getNumTracks(), 0);

    mixer->addTrack (0);
    mixer->addTrack (1);
    EXPECT_EQ (player.getNumTracks(), 2);
    // The mix graph has one input per track. Inputs left behind by the removed tracks would make
    // this more than 2.
    EXPECT_EQ (player.getMixGraph().getNumInputs(), 2);
    EXPECT_EQ (&mixer->getTrackEditor (1)->getGraph(), player.getTrackGraph (1));
    EXPECT_EQ (documentTrackNumbers(), juce::Array<int> ({ 0, 1 }));

    // A gesture assigned to track 1 lands on the new graph.
    auto* gesture = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    gesture->assignTrack (1, false);
    // The graph is asked for again from the player, since the one that stood for track 1 before
    // the removal is no longer in use.
    EXPECT_TRUE (player.getTrackGraph (1)->getAudioTrack().getSources().contains (gesture->getSource()));
}

TEST_F (Mixer, TheTitleFollowsTheSelectedTracksGraphFile)
{
    auto& graph = mixer->getTrackEditor (1)->getGraph();
    ASSERT_TRUE (graph_testing::waitForDefaultChain (graph));
    const auto file = tempFolder.getChildFile ("g1.filtergraph");
    tempFolder.createDirectory();

    mixer->selectTrack (1);
    EXPECT_FALSE (mixer->getTrackEditor (0)->isSelected());
    // The three false arguments turn off the overwrite warning, the file chooser and the failure
    // message, any of which would wait for a user.
    ASSERT_EQ (graph.saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
    // The graph announces its change through a queued message, so the title is updated only once
    // the message loop has run.
    pumpMessages (50);
    EXPECT_EQ (mixer->getName(), "g1.filtergraph - Plugin Tracks");

    mixer->selectTrack (0);
    // Track 0 has no file, so a change on it must bring back the plain title and not the name of
    // the file saved for track 1.
    mixer->getTrackEditor (0)->getGraph().changed();
    pumpMessages (50);
    EXPECT_EQ (mixer->getName(), "Plugin Tracks");
}

TEST_F (Mixer, ThePlugInMenuOffersBuiltInsThenKnownEffects)
{
    ASSERT_TRUE (waitForChains());
    auto& known = player.getKnownPluginList();
    juce::PluginDescription instrument;
    instrument.name = "Piano";
    instrument.pluginFormatName = "VST3";
    instrument.fileOrIdentifier = "/nowhere/Piano.vst3";
    instrument.isInstrument = true;
    known.addType (instrument);

    juce::PopupMenu menu;
    mixer->fillPluginMenu (menu);
    const auto items = itemsOf (menu);

    // An assertion, not an expectation, as the lines below index the first four entries.
    ASSERT_GE (items.size(), 4u);
    EXPECT_EQ (items[0], std::make_pair (1, juce::String ("Reverb (Internal)")));
    EXPECT_EQ (items[1], std::make_pair (2, juce::String ("NoiseGate (Internal)")));
    EXPECT_EQ (items[2], std::make_pair (3, juce::String ("Surround PlugIn (Internal)")));
    // The separator between the two parts, which itemsOf reports with id 0.
    EXPECT_EQ (items[3].first, 0);

    juce::StringArray external;
    for (size_t i = 4; i < items.size(); ++i)
    {
        // The ids juce::KnownPluginList hands out start at this base, far above the built-in ids 1
        // to 3, so an id alone tells which part of the menu it came from.
        EXPECT_GE (items[i].first, 0x324503f4);
        external.add (items[i].second);
    }
    EXPECT_FALSE (external.contains ("Piano")) << "no instrument";
    EXPECT_FALSE (external.contains ("Audio Input") || external.contains ("Gain PlugIn"));
    if (graph_testing::factoryPluginsInstalled())
        EXPECT_TRUE (external.contains ("GainPlugin") && external.contains ("PanPlugin"));

    EXPECT_EQ (mixer->getPluginForMenuId (1).name, "Reverb");
    EXPECT_EQ (mixer->getPluginForMenuId (3).name, "Surround PlugIn");
    // Ids that stand for no plug-in: those just after the built-ins, 0 as a dismissed menu
    // returns, a negative one, and one 500 past the base, beyond the end of the list. Each gives
    // an empty description.
    for (int id : { 4, 5, 6, 7, 0, -3, 0x324503f4 + 500 })
        EXPECT_TRUE (mixer->getPluginForMenuId (id).name.isEmpty()) << id;
    // The menu and the lookup must agree on the order of the list: the first external id has to
    // lead back to the name shown beside it.
    if (items.size() > 4)
        EXPECT_EQ (mixer->getPluginForMenuId (items[4].first).name, items[4].second);

    // With no such strip selected, the built-in part is left out.
    mixer->selectTrack (5);
    juce::PopupMenu withoutStrip;
    mixer->fillPluginMenu (withoutStrip);
    for (const auto& item : itemsOf (withoutStrip))
        EXPECT_TRUE (item.first == 0 || item.first >= 0x324503f4) << item.second;
}

TEST_F (Mixer, CommandsAnswerTheirKeysOnTheSelectedTracksGraph)
{
    ASSERT_TRUE (waitForChains());

    juce::Array<juce::CommandID> ids;
    mixer->getAllCommands (ids);
    // Array comparison takes the order into account, so a new or moved command has to be entered
    // here at its place.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 0x30003, 0x30000, 0x30001, 0x30002, 0x30400, 0x30200, 0x30300 }));

    const std::pair<juce::CommandID, const char*> names[] = {
        { 0x30003, "New" }, { 0x30000, "Open..." }, { 0x30001, "Save" }, { 0x30002, "Save As..." },
        { 0x30400, "Double floating point precision rendering" }, { 0x30200, "About..." }, { 0x30300, "All Windows Forward" }
    };
    for (const auto& [id, name] : names)
    {
        juce::ApplicationCommandInfo named (id);
        mixer->getCommandInfo (id, named);
        EXPECT_EQ (named.shortName, name);
    }

    juce::ApplicationCommandInfo info (0x30002);
    mixer->getCommandInfo (0x30002, info);
    EXPECT_EQ (info.categoryName, "General");
    ASSERT_EQ (info.defaultKeypresses.size(), 1);
    // Shift is what tells the key for Save As from the one for Save.
    EXPECT_TRUE (info.defaultKeypresses[0].getModifiers().isShiftDown());

    // Ctrl+N on a track whose graph is saved: the track starts again from its default chain.
    mixer->selectTrack (1);
    chain (1).pluginMenuItemChosen (1, { 10, 10 });
    ASSERT_TRUE (waitForBlocks (1, graph_testing::defaultChainLength() + 1));
    // Clears the unsaved state left by adding the Reverb, so that New has no changes to ask about
    // and no dialog holds up the test.
    graph (1).setChangedFlag (false);

    auto& keys = *mixer->getCommandManager().getKeyMappings();
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress ('n', juce::ModifierKeys::commandModifier, 0), mixer.get()));
    // Both conditions are needed: the old chain passes through other lengths while it is replaced,
    // so the right count alone would not show that the Reverb has gone.
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return graph (1).getAudioTrack().getNumNodes() == graph_testing::defaultChainLength()
                                                        && graph_testing::processorNamed (graph (1), "Reverb") == nullptr; }));
    // The new graph belongs to no file, so the next Save cannot write over the old one.
    EXPECT_EQ (graph (1).getFile(), juce::File());

    // The double-precision setting flips and shows as a tick.
    const auto before = MixTableWindow::usesDoublePrecision();
    // The false asks for a direct call instead of a posted one, so the setting can be read on the
    // very next line.
    mixer->getCommandManager().invokeDirectly (MixTableWindow::toggleDoublePrecision, false);
    EXPECT_NE (MixTableWindow::usesDoublePrecision(), before);
    mixer->getCommandInfo (0x30400, info);
    EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, ! before);
}

TEST_F (Mixer, EveryChangeOfTheKnownPlugInsIsWrittenToTheSettingsFile)
{
    auto& known = player.getKnownPluginList();
    known.addType (graph_testing::internalType ("Reverb"));
    juce::PluginDescription added;
    added.name = "Chorus";
    added.pluginFormatName = "VST3";
    added.fileOrIdentifier = "/nowhere/Chorus.vst3";
    known.addType (added);
    // The list tells its listeners of a change through a queued message, so the file is written
    // during this wait.
    pumpMessages (50);

    const auto settingsFile = ScribtoneApp::getAppProperties().getUserSettings()->getFile();
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("Chorus")) << "saved at once";

    known.removeType (added);
    pumpMessages (50);
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("Chorus"));
}

TEST_F (Mixer, DroppedFilesLoadAGraphOrAddUpToFivePlugIns)
{
    ASSERT_TRUE (waitForChains());
    mixer->selectTrack (1);
    layOut();

    // One graph file: loaded into the selected track.
    chain (0).pluginMenuItemChosen (1, { 10, 10 });
    ASSERT_TRUE (waitForBlocks (0, graph_testing::defaultChainLength() + 1));
    // Written from track 0, the file has the root tag FILTERGRAPH0. It is renamed below to the tag
    // of track 1, where it is to be loaded.
    const auto withReverb = writeGraphFile (0, "reverb.filtergraph");
    juce::XmlElement renamed (*juce::parseXML (withReverb));
    renamed.setTagName ("FILTERGRAPH1");
    renamed.writeTo (withReverb);

    // Loading over a graph with unsaved changes could ask the user first, so the flag is cleared
    // before the drop.
    graph (1).setChangedFlag (false);
    mixer->filesDropped ({ withReverb.getFullPathName() }, 200, 50);
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return graph_testing::processorNamed (graph (1), "Reverb") != nullptr; }));
    EXPECT_EQ (graph (1).getFile(), withReverb);

    // Not plug-ins: said so, nothing added.
    const auto nodes = graph (1).getAudioTrack().getNumNodes();
    // Laid out as a VST3 bundle, with the right folders and extension but plain text for its
    // library, so it fails only when it is opened as a plug-in. Creating the inner file makes the
    // parent folders too.
    const auto notAPlugin = tempFolder.getChildFile ("NotAPlugin.vst3");
    notAPlugin.getChildFile ("Contents/x86_64-linux/NotAPlugin.so").create();
    notAPlugin.getChildFile ("Contents/x86_64-linux/NotAPlugin.so").replaceWithText ("not a library");
    // With two files dropped, the graph file is not loaded as it was alone. It counts as one more
    // file that holds no plug-in.
    mixer->filesDropped ({ withReverb.getFullPathName(), notAPlugin.getFullPathName() }, 200, 50);
    // There is no event to wait for when nothing should happen, so a fixed time is given for a
    // wrong node to appear.
    pumpMessages (200);
    EXPECT_EQ (graph (1).getAudioTrack().getNumNodes(), nodes);

    // Plug-in files: at most five are added.
    if (! paramZooFile().isDirectory())
        return;

    // The same path eight times: repeats are not merged, so of the eight entries five are added
    // and three left out.
    juce::StringArray eight;
    for (int i = 0; i < 8; ++i)
        eight.add (paramZooFile().getFullPathName());
    mixer->filesDropped (eight, 300, 50);
    ASSERT_TRUE (waitForBlocks (1, nodes + 5));
    // The wait above ends as soon as the fifth has come. This further time would let a sixth show
    // itself.
    pumpMessages (200);
    EXPECT_EQ (graph (1).getAudioTrack().getNumNodes(), nodes + 5);
    // Of nodes + 5 blocks, index nodes + 3 is the last but one: the new plug-ins go in before the
    // block that ends the chain.
    EXPECT_EQ (rowNames (1)[nodes + 3], "ParamZoo");
}
