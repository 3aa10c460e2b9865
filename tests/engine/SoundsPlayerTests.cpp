#include "document/GestureTestSupport.h"

#include "engine/AudioMeasures.h"
#include "engine/SoundsPlayer.h"
#include "support/DescheduledEditor.h"
#include "support/RenderSettings.h"
#include "support/RenderThread.h"
#include "tracks/TrackGraphTestSupport.h"

namespace
{
/** A document with a prepared engine and tracks 0 and 1. */
struct EngineDocument : GestureDocument
{
    EngineDocument()
    {
        player.prepareToPlay (renderBlockSize, renderRate);
        // Each track's chain (input, factory plug-ins, output) arrives through the message loop.
        for (int number : { 0, 1 })
            EXPECT_TRUE (graph_testing::waitForDefaultChain (*player.addTrack (number)));
    }

    bool onTrack (const Gesture& gesture, int trackNumber) const
    {
        auto* graph = player.getTrackGraph (trackNumber);
        return graph != nullptr && graph->getAudioTrack().getSources().contains (gesture.getSource());
    }

    int tracksHolding (const GestureAudioSource* voice) const
    {
        int count = 0;
        for (int i = 0; i < player.getNumTracks(); ++i)
            count += player.getTrack (i)->getAudioTrack().getSources().contains (const_cast<GestureAudioSource*> (voice)) ? 1 : 0;
        return count;
    }

    /** Plays the piece from project time 0 for `seconds` through the engine's own render, as
        the device would. */
    juce::AudioBuffer<float> play (double seconds)
    {
        const int total = (int) (seconds * renderRate);
        juce::AudioBuffer<float> output (2, total);
        player.setPlayState (SoundsPlayer::playing);
        player.setPlayPosition (0);

        for (int position = 0; position + renderBlockSize <= total; position += renderBlockSize)
            player.getNextAudioBlock ({ &output, position, renderBlockSize });

        player.setPlayState (SoundsPlayer::stopped);
        return output;
    }

    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
};

using SoundsPlayerVoices = EngineDocument;
} // namespace

TEST_F (SoundsPlayerVoices, AGestureSoundsAtThePitchAndLevelItsCurvesAskFor)
{
    using namespace audio_measures;

    // A4 at half level on track 0 for the first second: its amplitude curve is edited to 0.5
    auto* steady = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    juce::ValueTree amplitude (IDs::Amplitude);
    for (double t : { 0.0, 1.0 })
        amplitude.appendChild (juce::ValueTree (IDs::Point, { { IDs::time, t }, { IDs::value, 0.5 } }), nullptr);
    steady->getState().appendChild (amplitude, &undo);
    EXPECT_EQ (steady->getAmplitudeAt (0.5), 0.5);

    // then a glide from A3 to A4 at full level on track 1
    auto* glide = draw (sine(), { { 1.0f, 57.0f }, { 2.0f, 69.0f } });
    glide->assignTrack (1, false);

    const auto piece = play (2.5);
    const auto middle = channelSamples (piece, 0, 12000, 24000);
    EXPECT_NEAR (frequencyByZeroCrossings (middle, renderRate), 440.0, 1.0);
    EXPECT_NEAR (peak (middle), 0.05f, 0.002f);   // the voices' full scale is 0.1
    EXPECT_EQ (channelSamples (piece, 1, 12000, 24000), middle);

    // in the middle of the glide, 63 midics
    const auto around = channelSamples (piece, 0, 72000 - 1024, 2048);
    EXPECT_NEAR (frequencyByZeroCrossings (around, renderRate), midicsToFrequency (63.0), 6.0);
    EXPECT_NEAR (peak (around), 0.1f, 0.002f);

    // after their ends the gestures are silent
    EXPECT_LT (peak (channelSamples (piece, 0, 98000, 20000)), 1.0e-6f);
}

TEST_F (SoundsPlayerVoices, VoicesFollowTheTrackAssignment)
{
    auto* gesture = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    ASSERT_NE (gesture->getSource(), nullptr);
    EXPECT_EQ (player.getNumSources(), 1);
    EXPECT_EQ (player.getGestureOf (gesture->getSource()), gesture);
    EXPECT_TRUE (onTrack (*gesture, 0));
    undo.beginNewTransaction();

    gesture->assignTrack (1, false);
    EXPECT_TRUE (onTrack (*gesture, 1));
    EXPECT_EQ (tracksHolding (gesture->getSource()), 1);
    EXPECT_EQ (gesture->getAssignedTrackIndex(), 1);
    EXPECT_EQ ((int) gesture->getState()[IDs::AssignedTrack], 1);

    // undo and redo move the voice with the number
    undo.undo();
    EXPECT_TRUE (onTrack (*gesture, 0));
    EXPECT_EQ (tracksHolding (gesture->getSource()), 1);
    undo.redo();
    EXPECT_TRUE (onTrack (*gesture, 1));

    // a track that does not exist keeps the number and moves nothing, until it exists
    gesture->assignTrack (7, false);
    EXPECT_TRUE (onTrack (*gesture, 1));
    EXPECT_EQ ((int) gesture->getState()[IDs::AssignedTrack], 7);
    player.addTrack (7);
    gesture->assignTrack (7, false);
    EXPECT_TRUE (onTrack (*gesture, 7));
    EXPECT_EQ (tracksHolding (gesture->getSource()), 1);
}

TEST_F (SoundsPlayerVoices, ATrackNumberWithoutTrackLeavesTheVoiceOnNone)
{
    auto* gesture = add (juce::ValueTree::fromXml (R"(<Gesture GestureSynthMethod="BasicOscillator" OriginalFile="Basic/Saw.txt"
                                                       CueLength="1" MinMidics="60" MaxMidics="63" AssignedTrack="5"/>)"));
    ASSERT_NE (gesture->getSource(), nullptr);
    EXPECT_EQ (tracksHolding (gesture->getSource()), 0);
    EXPECT_EQ (gesture->getAssignedTrackIndex(), 5);
    EXPECT_EQ ((int) gesture->getState()[IDs::AssignedTrack], 5);

    gesture->assignTrack (0, false);
    EXPECT_TRUE (onTrack (*gesture, 0));
    EXPECT_EQ (tracksHolding (gesture->getSource()), 1);
}

TEST_F (SoundsPlayerVoices, SelectedGesturesAreAssignedTogether)
{
    auto* a = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* b = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 62.0f } });
    auto* c = draw (sine(), { { 2.0f, 60.0f }, { 3.0f, 62.0f } });
    a->markSelected();
    c->markSelected();

    b->assignTrack (1, true);
    EXPECT_TRUE (onTrack (*a, 1) && onTrack (*c, 1));
    EXPECT_TRUE (onTrack (*b, 0));

    b->assignTrack (1, false);
    EXPECT_TRUE (onTrack (*b, 1));
}

TEST_F (SoundsPlayerVoices, RemovedGesturesTakeTheirVoicesAlong)
{
    auto* a = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* b = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 62.0f } });
    b->assignTrack (1, false);
    undo.beginNewTransaction();

    hub.removeGesture (a);
    EXPECT_EQ (player.getNumSources(), 1);
    EXPECT_TRUE (player.getTrackGraph (0)->getAudioTrack().getSources().isEmpty());

    hub.removeAllGestures();
    EXPECT_EQ (player.getNumSources(), 0);
    EXPECT_TRUE (player.getTrackGraph (1)->getAudioTrack().getSources().isEmpty());

    // undo brings the gestures back, each voice on its track again
    undo.undo();
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_TRUE (onTrack (*hub.getGestureComponents()[0], 1));
    undo.undo();
    ASSERT_EQ (hub.getGestureComponents().size(), 2);
    EXPECT_EQ (player.getNumSources(), 2);
    for (auto* g : hub.getGestureComponents())
        EXPECT_EQ (tracksHolding (g->getSource()), 1);
}

TEST_F (SoundsPlayerVoices, SampleGesturesHandTheirSampleToTheVoice)
{
    auto* gesture = draw (AssetPath::fromPortableString (writeSample()), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    ASSERT_NE (gesture->getSource(), nullptr);
    EXPECT_EQ (gesture->getSource()->getAudioMosaic(), gesture->getAudioMosaic());

    auto other = hub.getAudioMosaic (writeSample ("other.wav"));
    gesture->setAudioMosaic (other);
    EXPECT_EQ (gesture->getSource()->getAudioMosaic(), other);

    // a dropped path rebinds the sample; one that names no readable sound keeps it
    gesture->getState().setProperty (IDs::OriginalFile, "%*%/" + tempFolder.getChildFile ("tone.wav").getFullPathName(), &undo);
    EXPECT_EQ (gesture->getAudioMosaic()->getName(), "%*%/" + tempFolder.getChildFile ("tone.wav").getFullPathName());
    gesture->getState().setProperty (IDs::OriginalFile, "Dragged from FileTreeView", &undo);
    EXPECT_EQ (gesture->getSource()->getAudioMosaic(), gesture->getAudioMosaic());
    EXPECT_NE (gesture->getAudioMosaic()->getAnalysisState(), AudioMosaic::Failed);
}

TEST_F (SoundsPlayerVoices, ForeignVoicesAndTracksAreIgnored)
{
    auto* gesture = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    GestureAudioSource stray ("BasicOscillator", "Basic/Sine.txt", "");
    AudioTrackGraph elsewhere (player.getFormatManager(), 0);

    player.removeSource (&stray);
    player.removeSource (nullptr);
    player.moveSourceToTrack (gesture->getSource(), &elsewhere);
    player.moveSourceToTrack (gesture->getSource(), nullptr);

    EXPECT_EQ (player.getNumSources(), 1);
    EXPECT_TRUE (onTrack (*gesture, 0));
    EXPECT_TRUE (elsewhere.getAudioTrack().getSources().isEmpty());
    EXPECT_EQ (player.getTrackGraph (9), nullptr);
    EXPECT_EQ (player.getSource (3), nullptr);
}

// The message thread makes, moves and deletes gestures while the device thread renders their
// voices through the engine, the tracks and the mix, going over the piece again and again. Run
// under ThreadSanitizer by scripts/test.
TEST (RenderThreadStress, GesturesComeAndGoWhileTheirVoicesRender)
{
    TestApplication app;
    auto& hub = *ScribtoneApp::getAudioMediator();
    auto& player = *ScribtoneApp::getSoundsPlayer();
    player.prepareToPlay (256, renderRate);
    player.addTrack (0);
    player.addTrack (1);

    player.setPlayState (SoundsPlayer::playing);

    RenderThread renderer (256, [&] (juce::AudioBuffer<float>& block)
    {
        // The gestures lie between 0 and 10 s.
        if (player.getPlayPosition() > (juce::int64) (10 * renderRate))
            player.setPlayPosition (0);

        player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
    });

    juce::Random random (99);
    const AssetPath sounds[] = { { "Basic/Sine.txt", ZebAssetManager::synthesis }, { "Basic/Expr.txt", ZebAssetManager::synthesis } };

    for (int step = 0; step < 400; ++step)
    {
        const auto action = random.nextInt (10);
        auto& gestures = hub.getGestureComponents();

        if (action < 4 || gestures.isEmpty())
        {
            const auto t = (float) random.nextInt (10);
            hub.createGesture (sounds[random.nextInt (2)], juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 1.0f, 64.0f)));
        }
        else if (action < 6)
        {
            gestures[random.nextInt (gestures.size())]->assignTrack (random.nextInt (2), false);
        }
        else if (action < 8)
        {
            hub.removeGesture (gestures[random.nextInt (gestures.size())]);
        }
        else if (action < 9)
        {
            hub.getUndoManager().undo();
        }
        else if (random.nextInt (8) == 0)
        {
            hub.removeAllGestures();
        }

        hub.getUndoManager().beginNewTransaction();
    }

    renderer.stop();
    EXPECT_GT (renderer.getBlocks(), 0);
    EXPECT_EQ (renderer.getBadBlocks(), 0);
}

TEST_F (SoundsPlayerVoices, MovedUndoneAndRemovedGesturesSoundWhereTheDocumentHasThem)
{
    // The engine renders only the voices its schedule finds at the play time: a gesture moved
    // there sounds at once (before the schedule is built again, and after), one moved away, taken
    // back by undo or removed falls silent, and one put back by redo sounds again.
    auto* gesture = draw (sine(), { { 10.0f, 69.0f }, { 11.0f, 69.0f } });
    ASSERT_NE (gesture, nullptr);
    gesture->assignTrack (0, false);
    player.updateSchedule();

    const auto playsAtHalfASecond = [this]
    {
        const auto output = play (0.6);
        return audio_measures::rms (audio_measures::channelSamples (output, 0, 24000, 4096)) > 0.01;
    };

    EXPECT_FALSE (playsAtHalfASecond());

    undo.beginNewTransaction();
    gesture->getState().setProperty (IDs::CueTime, 0.0, &undo);
    EXPECT_TRUE (playsAtHalfASecond()) << "moved, schedule not yet rebuilt";
    player.updateSchedule();
    EXPECT_TRUE (playsAtHalfASecond()) << "moved, schedule rebuilt";

    undo.undo();
    EXPECT_FALSE (playsAtHalfASecond()) << "the move undone";
    undo.redo();
    EXPECT_TRUE (playsAtHalfASecond()) << "the move redone";

    gesture->getState().setProperty (IDs::CueLength, 0.25, nullptr);
    EXPECT_FALSE (playsAtHalfASecond()) << "shortened to end before 0.5 s";

    gesture->getState().setProperty (IDs::CueLength, 1.0, nullptr);
    pumpMessages (20);
    EXPECT_TRUE (playsAtHalfASecond());

    hub.removeGesture (gesture);
    EXPECT_FALSE (playsAtHalfASecond()) << "removed";
}

TEST_F (SoundsPlayerVoices, AnEditWaitingForTheBlockInFlightDoesNotHoldUpTheNextBlock)
{
    // The engine's edits wait for the block in flight without queueing on the render's lock:
    // the next block goes ahead even while the editing thread does not get to run.
    const std::pair<const char*, std::function<void()>> edits[] = {
        { "stop", [this] { player.setPlayState (SoundsPlayer::stopped); } },
        { "prepare", [this] { player.prepareToPlay (renderBlockSize, renderRate); } },
        { "remove every voice", [this] { player.removeAllSources(); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        const auto wentAhead = nextBlockGoesAheadOfAWaitingEdit (player.getRenderLock(), edit);
        if (! wentAhead.has_value())
            GTEST_SKIP() << noAnswerFromTheEditingThread;
        EXPECT_TRUE (*wentAhead);
    }
}
