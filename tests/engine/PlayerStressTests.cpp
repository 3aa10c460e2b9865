// The device thread plays without pause while the message thread edits everything the render
// reads: gestures and their tracks, parameter curves, tracks and their plug-ins, the transport,
// the helper tone, and an export. Run under ThreadSanitizer by scripts/test.
#include "engine/PlayerTestSupport.h"
#include "support/RenderThread.h"

TEST (RenderThreadStress, ThePlayerRendersWhileTheDocumentAndTransportChange)
{
    TestApplication app;
    auto& hub = *ScribtoneApp::getAudioMediator();
    auto& player = *ScribtoneApp::getSoundsPlayer();
    player.prepareToPlay (256, 48000.0);
    // Both tracks must have their default plug-in chains before the device thread starts, so the
    // first blocks already have something to render through.
    for (int number : { 0, 1 })
        ASSERT_TRUE (graph_testing::waitForDefaultChain (*player.addTrack (number)));
    player.setPlayState (SoundsPlayer::playing);

    // From here on the render callback runs on its own thread, while everything below edits the
    // same player and document from the message thread.
    RenderThread device (256, [&] (juce::AudioBuffer<float>& block)
    {
        player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
    });

    juce::Random random (7);
    const AssetPath sounds[] = { { "Basic/Sine.txt", ZebAssetManager::synthesis }, { "Basic/Expr.txt", ZebAssetManager::synthesis } };
    const auto exportFile = juce::File::createTempFile ("stress.wav");
    // Plain pointers to tracks that the player adds and removes; each is dropped from this list as
    // soon as its track is removed.
    std::vector<AudioTrackGraph*> extraTracks;

    for (int step = 0; step < 300; ++step)
    {
        // Fetched again each step, because creations, removals and undos change what it holds.
        auto& gestures = hub.getGestureComponents();

        // Twelve equally likely values: creating a gesture takes three of them, so gestures tend
        // to build up faster than case 4 removes them.
        switch (random.nextInt (12))
        {
            case 0: case 1: case 2:
            {
                // Gestures start at 0, 1, 2 or 3 s and last one second, so they lie within the 4 s
                // that the transport case seeks over.
                const auto t = (float) random.nextInt (4);
                hub.createGesture (sounds[random.nextInt (2)], juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 1.0f, 64.0f)));
                break;
            }
            case 3:
                if (! gestures.isEmpty())
                    gestures[random.nextInt (gestures.size())]->assignTrack (random.nextInt (3), false);
                break;
            case 4:
                if (! gestures.isEmpty())
                    hub.removeGesture (gestures[random.nextInt (gestures.size())]);
                break;
            case 5:
                // The small ranges allow 3 x 4 x 2 = 24 addresses, so over many steps the same
                // address can be asked for again.
                hub.addParamEditor ({ "curve", random.nextInt (3), 1 + random.nextInt (4), random.nextInt (2) }, random.nextFloat(), 1);
                break;
            case 6:
                if (! hub.getParamEditors().isEmpty())
                    hub.removeParamEditor (hub.getParamEditors()[random.nextInt (hub.getParamEditors().size())]->getAddress());
                break;
            case 7:
                player.setPlayState (random.nextBool() ? SoundsPlayer::playing : SoundsPlayer::stopped);
                // Moves the position whether the transport was just started or stopped, so jumps
                // happen in both states.
                player.setPlayTimeSeconds (random.nextDouble() * 4.0);
                player.setPolyphony (random.nextInt (4));
                player.setMuted (random.nextInt (5) == 0);
                break;
            case 8:
                if (random.nextBool())
                    player.startHelperTone (200.0 + random.nextInt (400), 0.2);
                else
                    player.stopHelperTone();
                break;
            case 9:
                // An empty list always adds; otherwise adding and removing are equally likely, and
                // the newest track goes first.
                if (extraTracks.empty() || random.nextBool())
                {
                    extraTracks.push_back (player.addTrack (2));
                    extraTracks.back()->addPluginAt (graph_testing::internalType ("Reverb"), {});
                }
                else
                {
                    player.removeTrack (extraTracks.back());
                    extraTracks.pop_back();
                }
                break;
            case 10:
                // Exports are rationed: one step in five, and one choice in twelve, gives about
                // 300 / 60 = 5 in the run. The device thread goes on rendering during each.
                if (step % 5 == 0)
                    player.renderToFile (exportFile, 3.0f);
                break;
            default:
                hub.getUndoManager().undo();
                break;
        }

        // Each step's edits form their own transaction, so the undo in the default case takes back
        // a step and not the whole session.
        hub.getUndoManager().beginNewTransaction();
        pumpMessages (1);   // plug-in creations and change messages arrive meanwhile
    }

    // The thread is stopped before its counts are read and before the player it renders from goes
    // away with the application.
    device.stop();
    exportFile.deleteFile();

    // Without this, a thread that never rendered would pass the check for bad blocks.
    EXPECT_GT (device.getBlocks(), 0);
    EXPECT_EQ (device.getBadBlocks(), 0);
}
