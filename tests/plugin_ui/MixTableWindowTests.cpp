// The mixer window's tracks: the strips and their graphs in the engine, the document's "Track"
// trees, the graph elements the project stores, and the title that follows the selected graph.
#include "document/GestureTestSupport.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "tracks/TrackGraphTestSupport.h"

namespace
{
struct Mixer : GestureDocument
{
    juce::Array<int> documentTrackNumbers()
    {
        juce::Array<int> numbers;
        for (const auto& track : hub.getTracksTree())
            numbers.add ((int) track.getProperty (IDs::TrackNumber));
        return numbers;
    }

    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    MixTableWindow::Ptr mixer { new MixTableWindow (app.get().getPluginFormatManager(), app.get().getDeviceManager()) };
};
} // namespace

TEST_F (Mixer, StartsWithTracksZeroAndOneEachWithItsGraph)
{
    EXPECT_EQ (mixer->getName(), "Plugin Tracks");
    ASSERT_EQ (mixer->getNumTracks(), 2);
    EXPECT_EQ (mixer->getSelectedTrack(), 0);
    EXPECT_TRUE (mixer->getTrackEditor (0)->isSelected());

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (mixer->getTrackEditor (i)->getTrackNumber(), i);
        EXPECT_EQ (&mixer->getTrackEditor (i)->getGraph(), player.getTrackGraph (i));
    }
    EXPECT_EQ (documentTrackNumbers(), juce::Array<int> ({ 0, 1 })) << "one \"Track\" per number";

    ASSERT_TRUE (graph_testing::waitForDefaultChain (mixer->getTrackEditor (1)->getGraph()));
    EXPECT_EQ (mixer->getTrackGraphXml (1).getTagName(), "FILTERGRAPH1");
    EXPECT_EQ (mixer->getTrackGraphXml (1).getNumChildElements(), mixer->getTrackEditor (1)->getGraph().createXml (1)->getNumChildElements());

    for (int index : { -1, 2 })
    {
        const auto missing = mixer->getTrackGraphXml (index);
        EXPECT_EQ (missing.getTagName(), "MixerSettingsForTrack");
        EXPECT_EQ (missing.getNumChildElements() + missing.getNumAttributes(), 0);
    }
}

TEST_F (Mixer, RemovedTracksLeaveTheEngineAndRebuiltOnesTakeTheirNumbers)
{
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
    EXPECT_EQ (player.getMixGraph().getNumInputs(), 2);
    EXPECT_EQ (&mixer->getTrackEditor (1)->getGraph(), player.getTrackGraph (1));
    EXPECT_EQ (documentTrackNumbers(), juce::Array<int> ({ 0, 1 }));

    // A gesture assigned to track 1 lands on the new graph.
    auto* gesture = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    gesture->assignTrack (1, false);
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
    ASSERT_EQ (graph.saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
    pumpMessages (50);
    EXPECT_EQ (mixer->getName(), "g1.filtergraph - Plugin Tracks");

    mixer->selectTrack (0);
    mixer->getTrackEditor (0)->getGraph().changed();
    pumpMessages (50);
    EXPECT_EQ (mixer->getName(), "Plugin Tracks");
}
