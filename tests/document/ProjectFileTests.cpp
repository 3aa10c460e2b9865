// The project file: save, open and save again give the same file; older files without "Version";
// files that cannot be opened change nothing; damaged parts are left out and reported.
#include "document/GestureTestSupport.h"
#include "engine/AudioMeasures.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "support/HostileFiles.h"
#include "tracks/TrackGraphTestSupport.h"

namespace
{
struct Project : GestureDocument
{
    Project()
    {
        tempFolder.createDirectory();
        player.prepareToPlay (512, 48000.0);
        for (int i = 0; i < mixer->getNumTracks(); ++i)
            chainsReady = graph_testing::waitForDefaultChain (graph (i)) && chainsReady;
    }

    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }

    AudioTrackGraph& graph (int track) { return mixer->getTrackEditor (track)->getGraph(); }

    juce::AudioProcessorParameter* pan (int track)
    {
        return graph_testing::findParameter (*graph_testing::processorNamed (graph (track), "PanPlugin"), "Pan");
    }

    /** Three gestures on two tracks, display settings, a panned track and a curve on track 0's
        gain, with the document's parameter trees as the chain editor writes them. */
    void makeProject()
    {
        draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 64.0f } });
        draw (sine(), { { 0.5f, 69.0f }, { 2.0f, 69.0f } })->assignTrack (1, false);
        draw ({ "Basic/Saw.txt", ZebAssetManager::synthesis }, { { 1.0f, 50.0f }, { 3.0f, 55.0f } });

        hub.setDisplaySetting ("vertLinesPerSec", 4);
        hub.setDisplaySetting ("pitchStyle", "PitchMidics");
        hub.setDisplaySetting ("shouldShowGrid", 0);
        pan (1)->setValueNotifyingHost (0.9f);

        addParameterTree (0, 3, 0, "Gain");
        hub.setParameterCurveState ({ "Gain", 0, 3, 0 }, 0.5f, true, true, 1);
        addParameterTree (1, 4, 0, "Pan");   // bound, then released: its curve must not come back
        hub.setParameterCurveState ({ "Pan", 1, 4, 0 }, 0.2f, true, true, 1);
        hub.setParameterCurveState ({ "Pan", 1, 4, 0 }, 0.2f, false, false, 1);
        ASSERT_EQ (hub.getParamEditors().size(), 1);
    }

    /** The node's tree as the chain editor lists it; made here only where no block has listed
        the node yet (the block takes it over when it comes). */
    void addParameterTree (int track, int node, int parameterIndex, const juce::String& name)
    {
        auto block = hub.getParameterTree ({ {}, track, node, -1 });
        if (! block.isValid())
        {
            block = juce::ValueTree (IDs::PluginBlock);
            block.setProperty (IDs::NodeUniqueID, node, nullptr);
            hub.getTrackTree (track).appendChild (block, nullptr);
        }

        if (! hub.getParameterTree ({ {}, track, node, parameterIndex }).isValid())
        {
            juce::ValueTree parameter (IDs::PluginParameter);
            parameter.setProperty (IDs::parameterID, parameterIndex, nullptr).setProperty (IDs::PluginParamName, name, nullptr);
            block.appendChild (parameter, nullptr);
        }
    }

    /** The child of `parent` named `tag` whose `attribute` is `value`. */
    static juce::XmlElement* childWith (juce::XmlElement& parent, const juce::String& tag, const juce::String& attribute, int value)
    {
        for (auto* child : parent.getChildWithTagNameIterator (tag))
            if (child->hasAttribute (attribute) && child->getIntAttribute (attribute) == value)
                return child;
        return nullptr;
    }

    juce::StringArray gestureIdentities()
    {
        juce::StringArray identities;
        for (auto* g : hub.getGestureComponents())
            identities.add (g->getUuidText() + "@" + juce::String (g->getCueTime()) + "/" + juce::String (g->getAssignedTrackIndex()));
        return identities;
    }

    juce::File file (const juce::String& name) const { return tempFolder.getChildFile (name); }

    /** Makes the project, saves it as `name` and gives the file's XML, to be edited and written
        back as some other file would have it. */
    std::unique_ptr<juce::XmlElement> savedProject (const juce::File& saved)
    {
        makeProject();
        return ProjectFile::save (hub, mixer.get(), saved) ? juce::parseXML (saved) : nullptr;
    }

    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    MixTableWindow::Ptr mixer { new MixTableWindow (app.get().getPluginFormatManager(), app.get().getDeviceManager()) };
    bool chainsReady = true;
};
} // namespace

TEST_F (Project, SaveOpenAndSaveAgainGiveTheSameFile)
{
    ASSERT_TRUE (chainsReady);
    makeProject();
    const auto identities = gestureIdentities();
    undo.beginNewTransaction();
    const auto undoableBefore = undo.canUndo();

    const auto first = file ("a.zebxml");
    ASSERT_TRUE (ProjectFile::save (hub, mixer.get(), first));
    EXPECT_EQ (undo.canUndo(), undoableBefore) << "saving adds no undo step";

    const auto text = first.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    EXPECT_EQ (xml->getTagName(), "Scribtone");
    juce::StringArray order;
    for (auto* child : xml->getChildIterator())
        order.add (child->getTagName());
    EXPECT_EQ (order, juce::StringArray ({ "ProjectSettings", "Gestures", "FilterGraphs" }));
    EXPECT_EQ (xml->getChildByName ("ProjectSettings")->getStringAttribute ("Version"), "3.5.2");
    EXPECT_EQ (xml->getChildByName ("FilterGraphs")->getChildElement (1)->getTagName(), "FILTERGRAPH1");

    // One tree per node, holding the values as they are now, not as they were when listed.
    auto* tracks = xml->getChildByName ("ProjectSettings")->getChildByName ("Tracks");
    for (int track = 0; track < 2; ++track)
        for (int node = 1; node <= 4; ++node)
        {
            int trees = 0;
            for (auto* block : childWith (*tracks, "Track", "TrackNumber", track)->getChildWithTagNameIterator ("PluginBlock"))
                trees += block->getIntAttribute ("NodeUniqueID") == node ? 1 : 0;
            EXPECT_EQ (trees, 1) << "track " << track << ", node " << node;
        }
    auto* panParameter = childWith (*childWith (*childWith (*tracks, "Track", "TrackNumber", 1), "PluginBlock", "NodeUniqueID", 4),
                                    "PluginParameter", "parameterID", 0);
    ASSERT_NE (panParameter, nullptr);
    EXPECT_NEAR (panParameter->getDoubleAttribute ("PluginParamValue"), 0.9, 1.0e-6);

    // Change everything, then open: the file's state comes back.
    draw (sine(), { { 5.0f, 60.0f }, { 6.0f, 62.0f } });
    hub.setDisplaySetting ("vertLinesPerSec", 9);
    pan (1)->setValueNotifyingHost (0.1f);
    graph (0).removePluginNode (4);

    const auto result = ProjectFile::open (hub, mixer.get(), first);
    pumpMessages (50);
    ASSERT_TRUE (result.opened) << result.error;
    EXPECT_TRUE (result.skipped.isEmpty()) << result.skipped.joinIntoString ("\n");

    EXPECT_EQ (gestureIdentities(), identities);
    EXPECT_EQ (player.getNumSources(), 3);
    EXPECT_EQ ((int) hub.getDisplaySettingsTree()["vertLinesPerSec"], 4);
    EXPECT_EQ (hub.getDisplaySettingsTree()["pitchStyle"].toString(), "PitchMidics");
    EXPECT_NEAR (pan (1)->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ (graph_testing::chainOrder (graph (0)), (std::vector<int> { 1, 3, 4, 2 }));
    EXPECT_EQ (graph_testing::links (graph (0)), graph_testing::chainLinks ({ 1, 3, 4, 2 }));
    ASSERT_EQ (hub.getParamEditors().size(), 1) << "the released curve stays released";
    EXPECT_EQ (hub.getParamEditors()[0]->getAddress(), (PluginParamAddress { "", 0, 3, 0 }));
    EXPECT_EQ (hub.getParamEditors()[0]->getAddress().parameterName, "Track0_PluginGain_Param0");
    EXPECT_FALSE (undo.canUndo()) << "an open leaves no history to undo into";

    const auto second = file ("b.zebxml");
    ASSERT_TRUE (ProjectFile::save (hub, mixer.get(), second));
    EXPECT_EQ (second.loadFileAsString(), text);
}

TEST_F (Project, AnOlderFileOpensWithTwoFreshTracksAndEveryGestureOnTheFirst)
{
    ASSERT_TRUE (chainsReady);
    const auto saved = file ("old.zebxml");
    auto xml = savedProject (saved);
    ASSERT_NE (xml, nullptr);
    xml->getChildByName ("Gestures")->getChildElement (0)->setAttribute ("AssignedTrack", 2);

    // Written before "Version" existed; and a file with gestures but no settings at all, which
    // opens the same way rather than hiding its gestures. Each time the mixer had a third track.
    auto noSettings = std::make_unique<juce::XmlElement> (*xml);
    noSettings->removeChildElement (noSettings->getChildByName ("ProjectSettings"), true);
    xml->getChildByName ("ProjectSettings")->removeAttribute ("Version");

    for (const auto* older : { xml.get(), noSettings.get() })
    {
        ASSERT_TRUE (older->writeTo (saved));
        mixer->addTrack (2);

        const auto result = ProjectFile::open (hub, mixer.get(), saved);
        ASSERT_TRUE (result.opened);
        ASSERT_EQ (mixer->getNumTracks(), 2);
        EXPECT_EQ (player.getNumTracks(), 2) << "the replaced graphs left the engine";
        EXPECT_EQ (player.getMixGraph().getNumInputs(), 2) << "and the mix";
        EXPECT_EQ (hub.getParamEditors().size(), 0);
        ASSERT_EQ (hub.getGestureComponents().size(), 3);

        for (auto* gesture : hub.getGestureComponents())
        {
            EXPECT_EQ ((int) gesture->getState()[IDs::AssignedTrack], 0);
            EXPECT_TRUE (graph (0).getAudioTrack().getSources().contains (gesture->getSource()));
        }
    }

    // And the piece sounds through the new track's chain.
    ASSERT_TRUE (graph_testing::waitForDefaultChain (graph (0)));
    player.setPlayState (SoundsPlayer::playing);
    player.setPlayTimeSeconds (0.5);
    juce::AudioBuffer<float> block (2, 512);
    float loudest = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        player.getNextAudioBlock ({ &block, 0, 512 });
        loudest = juce::jmax (loudest, block.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 0.02f);
}

TEST_F (Project, AFileThatCannotBeOpenedChangesNothing)
{
    makeProject();
    const auto before = documentText();

    juce::XmlElement noGestures ("Scribtone");
    noGestures.createNewChildElement ("ProjectSettings")->setAttribute ("Version", "3.5.2");
    noGestures.writeTo (file ("nogestures.zebxml"));
    file ("notxml.zebxml").replaceWithText ("this is not <xml");

    for (const auto& f : { file ("notxml.zebxml"), file ("nogestures.zebxml"), file ("missing.zebxml"), tempFolder })
    {
        const auto result = ProjectFile::open (hub, mixer.get(), f);
        EXPECT_FALSE (result.opened) << f.getFileName();
        EXPECT_TRUE (result.error.isNotEmpty());
        EXPECT_EQ (documentText(), before) << f.getFileName();
        EXPECT_EQ (hub.getGestureComponents().size(), 3);
        EXPECT_EQ (hub.getParamEditors().size(), 1);
    }

    // Nor can a save into a folder that does not exist, or without a name, create anything.
    EXPECT_FALSE (ProjectFile::save (hub, mixer.get(), tempFolder.getChildFile ("nowhere/p.zebxml")));
    EXPECT_FALSE (ProjectFile::save (hub, mixer.get(), juce::File()));
    EXPECT_FALSE (tempFolder.getChildFile ("nowhere").exists());
}

TEST_F (Project, DamagedPartsAreLeftOutAndReportedWhileTheRestOpens)
{
    ASSERT_TRUE (chainsReady);
    const auto saved = file ("damaged.zebxml");
    auto xml = savedProject (saved);
    ASSERT_NE (xml, nullptr);

    auto* graphs = xml->getChildByName ("FilterGraphs");
    auto* track1 = graphs->getChildElement (1);

    // Track 1's pan names a plug-in file nobody knows; its gain's state is two bytes long.
    for (auto* filter : track1->getChildWithTagNameIterator ("FILTER"))
    {
        auto* plugin = filter->getChildByName ("PLUGIN");
        if (plugin->getStringAttribute ("name") == "PanPlugin")
        {
            plugin->setAttribute ("file", "/elsewhere/Unknown.vst3");
            plugin->setAttribute ("name", "Unknown");
            plugin->setAttribute ("uniqueId", "12345678");
        }
        else if (plugin->getStringAttribute ("name") == "GainPlugin")
        {
            filter->getChildByName ("STATE")->deleteAllTextElements();
            filter->getChildByName ("STATE")->addTextElement ("2.AA");
        }
    }

    // A bound curve whose points were lost: an empty curve would hold its parameter at the top.
    auto* track0 = childWith (*xml->getChildByName ("ProjectSettings")->getChildByName ("Tracks"), "Track", "TrackNumber", 0);
    ASSERT_NE (track0, nullptr);
    auto* gainBlock = childWith (*track0, "PluginBlock", "NodeUniqueID", 3);
    ASSERT_NE (gainBlock, nullptr);
    auto* gainParameter = childWith (*gainBlock, "PluginParameter", "parameterID", 0);
    ASSERT_NE (gainParameter, nullptr);
    ASSERT_NE (gainParameter->getChildByName ("PluginParamCurvePoints"), nullptr);
    gainParameter->getChildByName ("PluginParamCurvePoints")->getChildByName ("Pitch")->deleteAllChildElements();

    // A graph for a track the mixer does not have, and a gesture on a track that does not exist.
    auto* extra = new juce::XmlElement (*graphs->getChildElement (0));
    extra->setTagName ("FILTERGRAPH5");
    graphs->addChildElement (extra);
    xml->getChildByName ("Gestures")->getChildElement (2)->setAttribute ("AssignedTrack", 7);
    ASSERT_TRUE (xml->writeTo (saved));

    const auto result = ProjectFile::open (hub, mixer.get(), saved);
    ASSERT_TRUE (result.opened);
    EXPECT_EQ (result.skipped.size(), 3) << result.skipped.joinIntoString ("\n");
    EXPECT_TRUE (result.skipped[0].contains ("Unknown"));
    EXPECT_TRUE (result.skipped[1].contains ("5"));
    EXPECT_TRUE (result.skipped[2].contains ("7"));

    EXPECT_EQ (hub.getGestureComponents().size(), 3);
    EXPECT_EQ (hub.getParamEditors().size(), 0);
    EXPECT_EQ (graph (1).getAudioTrack().getNumNodes(), 3) << "input, gain and output came back";
    auto* gain = graph_testing::findParameter (*graph_testing::processorNamed (graph (1), "GainPlugin"), "Gain");
    EXPECT_NEAR (gain->getValue(), 0.5f, 1.0e-6f) << "a state of the wrong length keeps the plug-in's value";

    // The file itself is untouched by the open.
    EXPECT_EQ (juce::parseXML (saved)->getChildByName ("FilterGraphs")->getNumChildElements(), 3);
}

TEST_F (Project, ANewDocumentAndAnOlderDrawingSaveToFilesThatOpenAgainUnchanged)
{
    const auto saveOpenSave = [this] (const juce::String& name)
    {
        const auto first = file (name + "-1.zebxml"), second = file (name + "-2.zebxml");
        EXPECT_TRUE (ProjectFile::save (hub, mixer.get(), first));
        const auto reopened = ProjectFile::open (hub, mixer.get(), first);
        pumpMessages();
        EXPECT_TRUE (reopened.opened) << name << ": " << reopened.error;
        EXPECT_TRUE (ProjectFile::save (hub, mixer.get(), second));
        EXPECT_EQ (second.loadFileAsString(), first.loadFileAsString()) << name;
    };

    // A new document, before anything is drawn, has no "Gestures" tree yet.
    hub.getDocumentTree().removeAllChildren (nullptr);
    undo.clearUndoHistory();
    saveOpenSave ("new");
    EXPECT_NE (juce::parseXML (file ("new-1.zebxml"))->getChildByName ("Gestures"), nullptr);

    // A gesture holding two older drawings of its pitch.
    const auto older = file ("older.zebxml");
    ASSERT_TRUE (hostileFile ("project_file", "roundtrip-second-drawn-pitch-values.zebxml").copyFileTo (older));
    ASSERT_TRUE (ProjectFile::open (hub, mixer.get(), older).opened);
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_EQ (hub.getGestureComponents()[0]->getMinMidics(), 56.5);
    saveOpenSave ("older");
    EXPECT_EQ (hub.getGestureComponents()[0]->getMinMidics(), 56.5);
    EXPECT_EQ (hub.getGestureComponents()[0]->getMaxMidics(), 59.5);
}

TEST_F (Project, HostileFilesAreRefusedQuicklyWithAMessageAndChangeNothing)
{
    makeProject();
    const auto before = documentText();

    for (const auto* name : { "processing-instruction-then-text-hang.zebxml", "new-document-save-not-reopenable.zebxml" })
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = ProjectFile::open (hub, mixer.get(), hostileFile ("project_file", name));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << name;
        EXPECT_FALSE (result.opened) << name;
        EXPECT_TRUE (result.error.isNotEmpty()) << name;
        EXPECT_EQ (documentText(), before) << name;
    }

    // Invalid UTF-8 and a repeated attribute make a file that is not XML, whatever else it holds.
    const std::string invalidUtf8 = "<Scribtone><Gestures a=\"\xff\"/></Scribtone>";
    file ("bytes.zebxml").replaceWithData (invalidUtf8.data(), invalidUtf8.size());
    file ("twice.zebxml").replaceWithText ("<Scribtone><Gestures/><ProjectSettings Version=\"1\" Version=\"2\"/></Scribtone>");
    for (const auto* name : { "bytes.zebxml", "twice.zebxml" })
    {
        const auto result = ProjectFile::open (hub, mixer.get(), file (name));
        EXPECT_FALSE (result.opened) << name;
        EXPECT_TRUE (result.error.contains ("not a well-formed XML document")) << result.error;
        EXPECT_EQ (documentText(), before) << name;
    }
}
