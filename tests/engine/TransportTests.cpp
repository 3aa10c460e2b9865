// The transport and the render loop: states and commands, the fade-in, voices handed their
// gesture's values, parameter curves, blocks of any length, and no allocation while rendering.
#include "engine/AllocationCounter.h"
#include "engine/PlayerTestSupport.h"
#include "tracks/TrackTestDoubles.h"

#include <atomic>
#include <thread>

using namespace audio_measures;

namespace
{
struct Transport : PlayingDocument
{
    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }

    /** A source of constant 0.25 on track 0, so that what the chain and the transport do shows
        sample for sample. */
    void addConstantToTrack0()
    {
        player.getTrackGraph (0)->getAudioTrack().addSource (&constant);
    }

    ~Transport() override
    {
        if (auto* graph = player.getTrackGraph (0))
            graph->getAudioTrack().removeSource (&constant);
    }

    static juce::ApplicationCommandTarget::InvocationInfo invocation (int command, bool fromKey)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (command);
        info.invocationMethod = fromKey ? juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress
                                        : juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        return info;
    }

    track_doubles::KnownSource constant { 0.25f };
};
} // namespace

TEST_F (Transport, StoppedIsSilentAndPlayingFadesInOverOneMillisecond)
{
    ASSERT_TRUE (chainsReady);
    draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    addConstantToTrack0();

    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);
    EXPECT_EQ (peak (channelSamples (render (2), 0)), 0.0f);
    EXPECT_EQ (player.getPlayPosition(), 0);

    // Only the constant: the gesture's voice is muted for this part.
    player.setMuted (true);
    player.setPlayState (SoundsPlayer::playing);
    const auto first = render (2);
    for (int k : { 0, 1, 24, 47 })
        EXPECT_NEAR (first.getSample (0, k), 0.25f * (float) k / 48.0f, 1.0e-6f) << k;
    EXPECT_FLOAT_EQ (first.getSample (1, 48), 0.25f);
    EXPECT_FLOAT_EQ (first.getSample (1, 600), 0.25f);
    EXPECT_EQ (player.getPlayPosition(), 1024) << "muted voices still advance the position";

    // Return while playing jumps to 0 without a new fade.
    player.perform (invocation (SoundsPlayer::returnCommand, false));
    EXPECT_EQ (player.getPlayPosition(), 0);
    EXPECT_FLOAT_EQ (render (1).getSample (0, 0), 0.25f);
}

TEST_F (Transport, CommandsMoveBetweenTheStates)
{
    struct Case { int from; int command; bool fromKey; int to; };
    const Case cases[] = {
        { SoundsPlayer::stopped, SoundsPlayer::playCommand, true, SoundsPlayer::playing },
        { SoundsPlayer::playing, SoundsPlayer::playCommand, true, SoundsPlayer::stopped },
        { SoundsPlayer::playingWithTone, SoundsPlayer::playCommand, true, SoundsPlayer::stopped },
        { SoundsPlayer::toneOnly, SoundsPlayer::playCommand, true, SoundsPlayer::playing },
        { SoundsPlayer::playing, SoundsPlayer::playCommand, false, SoundsPlayer::playing },
        { SoundsPlayer::playing, SoundsPlayer::stopCommand, false, SoundsPlayer::stopped },
        { SoundsPlayer::playing, SoundsPlayer::muteCommand, true, SoundsPlayer::playing },
    };

    for (const auto& c : cases)
    {
        player.setPlayState (c.from);
        EXPECT_TRUE (player.perform (invocation (c.command, c.fromKey)));
        EXPECT_EQ (player.getPlayState(), c.to) << c.from << " " << c.command;
    }

    EXPECT_TRUE (player.isMuted());
    player.perform (invocation (SoundsPlayer::muteCommand, true));
    EXPECT_FALSE (player.isMuted());

    juce::Array<juce::CommandID> commands;
    player.getAllCommands (commands);
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ 400, 401, 402, 403, 404 }));

    juce::ApplicationCommandInfo play (400), mute (404);
    player.getCommandInfo (400, play);
    player.getCommandInfo (404, mute);
    EXPECT_EQ (play.shortName, "Play");
    EXPECT_EQ (play.categoryName, "play");
    EXPECT_EQ (play.defaultKeypresses[0], juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (mute.shortName, "'M' Key' pressed");
    EXPECT_EQ (mute.description, "Mute Audio");

    // The helper tone follows the transport: 5 while playing, 3 otherwise, and stopping the
    // tone leaves the state.
    player.setPlayState (SoundsPlayer::playing);
    player.startHelperTone (440.0, 0.2);
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::playingWithTone);
    player.stopHelperTone();
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::playingWithTone);
    player.stopAndRewind (7);
    player.startHelperTone (440.0, 0.2);
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::toneOnly);
    EXPECT_DOUBLE_EQ (player.getPlayTimeSeconds(), 7.0);
}

TEST_F (Transport, StopResetsThePluginsOnlyAfterTheBlockInFlight)
{
    // A mix input that notes its resets and whether it rendered after one.
    struct ResetWatcher : track_doubles::KnownProcessor
    {
        void reset() override { ++resets; }
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            renderedAfterReset = renderedAfterReset || resets > 0;
            KnownProcessor::processBlock (buffer, midi);
        }
        using KnownProcessor::processBlock;
        std::atomic<int> resets { 0 };
        std::atomic<bool> renderedAfterReset { false };
    } watcher;

    auto* gesture = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    player.getMixGraph().addInput (&watcher);
    player.setPlayState (SoundsPlayer::playing);

    // The block in flight has read "playing" and is held while it hands the gesture's level to
    // its voice (another thread holds the curve); the stop comes meanwhile, from the message
    // thread, as every transport command does. The curve is let go once the plug-ins are reset
    // (the fault) or after a while: a right stop waits for the block until then.
    juce::WaitableEvent curveHeld, stopAsked;
    std::thread holder ([&]
    {
        const juce::ScopedLock heldCurve (gesture->getAmplitudeEnvelope().getLock());
        curveHeld.signal();
        stopAsked.wait (10000);
        for (int waited = 0; waited < 300 && watcher.resets == 0; waited += 5)
            juce::Thread::sleep (5);
    });
    curveHeld.wait (10000);
    std::thread device ([&] { render (1); });
    while (player.getRenderLock().tryEnter())
    {
        player.getRenderLock().exit();
        std::this_thread::yield();
    }
    juce::Thread::sleep (20);

    stopAsked.signal();
    player.setPlayState (SoundsPlayer::stopped);
    device.join();
    holder.join();

    EXPECT_EQ (watcher.resets.load(), 1);
    EXPECT_FALSE (watcher.renderedAfterReset.load()) << "the block in flight rendered into reset plug-ins";
    player.getMixGraph().removeInput (&watcher);
}

TEST_F (Transport, TheToneAloneThenOverTheMixAndAHeldMarkerStandsStill)
{
    ASSERT_TRUE (chainsReady);
    addConstantToTrack0();

    player.startHelperTone (440.0, 0.2);
    const auto tone = render (20);
    EXPECT_EQ (channelSamples (tone, 0), channelSamples (tone, 1));
    EXPECT_NEAR (peak (channelSamples (tone, 0, 9000, 1000)), 0.2f, 0.005f) << "past its 0.15 s attack";
    EXPECT_NEAR (frequencyByZeroCrossings (channelSamples (tone, 0, 8000, 2000), rate), 440.0, 2.0);
    EXPECT_EQ (player.getPlayPosition(), 0) << "the tone alone does not move the transport";

    // Playing with the tone: the block holds the tone (restarted from its attack) plus the mix,
    // the constant's 0.25.
    player.setPlayState (SoundsPlayer::playing);
    player.startHelperTone (440.0, 0.2);
    const auto both = render (10);
    const auto late = channelSamples (both, 0, 4096, 1024);
    EXPECT_NEAR (mean (late), 0.25, 0.01);
    EXPECT_GT (peak (late), 0.25f + 0.05f);
    EXPECT_NEAR (frequencyByZeroCrossings (late, rate), 440.0, 5.0);

    // The start marker held: the sound renders at a position that does not move.
    player.setPlayState (SoundsPlayer::startMarkerHeld);
    player.setPlayTimeSeconds (2.0);
    const auto held = render (10);
    EXPECT_FLOAT_EQ (held.getSample (0, 5000), 0.25f);
    EXPECT_DOUBLE_EQ (player.getPlayTimeSeconds(), 2.0);
}

TEST_F (Transport, VoicesGetTheirGesturesValuesScaledByPolyphonyAndAreSilentOutsideTheirSpan)
{
    ASSERT_TRUE (chainsReady);
    draw (sine(), { { 0.5f, 69.0f }, { 1.5f, 69.0f } });
    auto* glide = draw (sine(), { { 0.5f, 57.0f }, { 1.5f, 69.0f } });
    glide->assignTrack (1, false);

    // A gesture without length reads as outside its span, whatever its curves say.
    juce::ValueTree flat (IDs::Gesture);
    flat.setProperty (IDs::GestureSynthMethod, "BasicOscillator", nullptr).setProperty (IDs::OriginalFile, "Basic/Saw.txt", nullptr)
        .setProperty (IDs::CueTime, 0.0, nullptr).setProperty (IDs::CueLength, 0.0, nullptr)
        .setProperty (IDs::MinMidics, 60.0, nullptr).setProperty (IDs::MaxMidics, 64.0, nullptr);
    add (flat);

    player.setPolyphony (0);
    EXPECT_EQ (player.getPolyphony(), 1) << "the divisor is never below 1";
    player.setPolyphony (2);
    player.setPlayState (SoundsPlayer::playing);

    const auto before = render (40);   // 0 .. 0.43 s: nothing sounds yet
    EXPECT_TRUE (allFinite (before));
    EXPECT_EQ (peak (channelSamples (before, 0)), 0.0f);

    player.setPlayTimeSeconds (0.9);
    const auto during = render (20);   // 0.9 .. 1.11 s
    const auto left = channelSamples (during, 0, 2048, 4096);
    EXPECT_NEAR (peak (left), 0.1f, 0.004f) << "two voices at 0.1 × 1/2 each, both on the left and right";
    EXPECT_NEAR (magnitudeAt (left, 440.0, rate), 0.05, 0.01);
    EXPECT_TRUE (allFinite (during));

    player.setPlayTimeSeconds (2.0);
    render (1);
    EXPECT_LT (peak (channelSamples (render (4), 0)), 1.0e-6f) << "after the end, once the short tail has played";

    player.setMuted (true);
    player.setPlayTimeSeconds (1.0);
    EXPECT_EQ (peak (channelSamples (render (4), 0)), 0.0f);
}

TEST_F (Transport, AVoiceEndsWhereItsGesturesLengthNowSays)
{
    ASSERT_TRUE (chainsReady);
    auto* gesture = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    gesture->getState().setProperty (IDs::CueLength, 2.0, &undo);   // stretched after its voice was made
    ASSERT_EQ (gesture->getCueLength(), 2.0);

    // The second block starts at 0.992 of its span: a 2 s gesture is in its last 1 % there,
    // fading to 0.8, where a 1 s one would be in its last block, fading to 0.
    player.setPlayState (SoundsPlayer::playing);
    player.setPlayPosition (95232 - blockSize);
    const auto end = channelSamples (render (2), 0, 2 * blockSize - 128);
    EXPECT_GT (peak (end), 0.05f);
}

TEST_F (Transport, ParameterCurvesSetTheirPluginParameterEveryBlock)
{
    ASSERT_TRUE (chainsReady);
    auto* gainParameter = graph_testing::findParameter (*plugin (0, "GainPlugin"), "Gain");
    auto* panParameter = graph_testing::findParameter (*plugin (1, "PanPlugin"), "Pan");
    ASSERT_TRUE (gainParameter != nullptr && panParameter != nullptr);

    const auto curve = [&] (int track, int node, int index, float value)
    {
        return hub.addParamEditor ({ "curve", track, node, index }, value, 1);
    };

    // A rising curve on track 0's gain, and curves that name nothing: track 7, node 999, index -1
    // and an index past the parameters. Track 1 has a second graph numbered 1 behind the first.
    auto* rising = curve (0, 3, gainParameter->getParameterIndex(), 0.0f);
    rising->getEnvelope().clear();
    rising->getEnvelope().addPoint (0.0, 0.0);
    rising->getEnvelope().addPoint (10.0, 1.0);
    curve (7, 3, 0, 0.9f);
    curve (0, 999, 0, 0.9f);
    curve (0, 3, -1, 0.9f);
    curve (0, 3, 99, 0.9f);
    curve (1, 4, panParameter->getParameterIndex(), 0.75f);
    auto* secondTrack1 = player.addTrack (1);
    ASSERT_TRUE (graph_testing::waitForDefaultChain (*secondTrack1));
    auto* otherPan = graph_testing::findParameter (*graph_testing::processorNamed (*secondTrack1, "PanPlugin"), "Pan");

    player.setPlayState (SoundsPlayer::playing);
    player.setPlayTimeSeconds (5.0);
    render (1);
    EXPECT_NEAR (gainParameter->getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (panParameter->getValue(), 0.75f, 1.0e-6f) << "the first graph with the number";
    EXPECT_NEAR (otherPan->getValue(), 0.5f, 1.0e-6f);

    // An empty curve evaluates to 20: the parameter is held at its top.
    rising->getEnvelope().clear();
    render (1);
    EXPECT_FLOAT_EQ (gainParameter->getValue(), 1.0f);
}

TEST_F (Transport, LongBlocksRenderInPreparedPiecesAndAnEmptyMixIsSilent)
{
    ASSERT_TRUE (chainsReady);
    track_doubles::KnownSource counter (0.0f, true);
    player.getTrackGraph (0)->getAudioTrack().addSource (&counter);
    player.setPlayState (SoundsPlayer::playing);
    render (1);

    // Four prepared blocks in one: the count runs on without a gap or a repeat.
    const auto block = render (1, 4 * blockSize);
    for (int i = 1; i < 4 * blockSize; ++i)
        ASSERT_FLOAT_EQ (block.getSample (0, i) - block.getSample (0, i - 1), 1.0f) << i;
    EXPECT_EQ (player.getPlayPosition(), 5 * blockSize);

    // No track in the mix: silence, not the last block over again.
    player.removeAllTracksFromMix();
    EXPECT_EQ (peak (channelSamples (render (3), 0)), 0.0f);
    player.getTrackGraph (0)->getAudioTrack().removeSource (&counter);
}

TEST_F (Transport, RemovingATrackLeavesTheOtherTracksInTheMixUntouched)
{
    ASSERT_TRUE (chainsReady);
    addConstantToTrack0();
    auto* extra = player.addTrack (2);
    ASSERT_TRUE (graph_testing::waitForDefaultChain (*extra));
    track_doubles::KnownSource other (0.5f);
    extra->getAudioTrack().addSource (&other);
    player.setPlayState (SoundsPlayer::playing);
    EXPECT_FLOAT_EQ (render (2).getSample (0, 600), 0.75f);

    const auto preparedBefore = constant.prepared;
    player.removeTrack (extra);
    EXPECT_EQ (player.getMixGraph().getNumInputs(), 2);
    EXPECT_EQ (constant.prepared, preparedBefore) << "the remaining tracks are not prepared again";
    EXPECT_FLOAT_EQ (render (1).getSample (0, 0), 0.25f);
    EXPECT_EQ (other.released, 1) << "the removed track lets go of its voices";
}

TEST_F (Transport, RenderingAllocatesNothingAfterWarmUp)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";
    ASSERT_TRUE (chainsReady);

    // The factory plug-ins are left out: JUCE 7.0.5's VST3 wrapper inside them allocates a small
    // channel map on every process call, which no host can avoid. The built-in processors stand
    // in for them, so the graphs, the mix, the voices and the curves are all on the path.
    for (int number : { 0, 1 })
    {
        auto& graph = *player.getTrackGraph (number);
        graph.removePluginNode (3);
        graph.removePluginNode (4);
        graph.addPluginAt (graph_testing::internalType ("Reverb"), {});
        graph.addPluginAt (graph_testing::internalType ("NoiseGate"), {});
        ASSERT_TRUE (graph_testing::waitForNodes (graph, 4));
    }

    const char* sounds[] = { "Basic/Sine.txt", "Basic/Saw.txt", "Basic/Square.txt", "Basic/Expr.txt" };
    for (int i = 0; i < 32; ++i)
    {
        auto* g = draw ({ sounds[i % 4], ZebAssetManager::synthesis }, { { 0.1f * (float) i, 50.0f + (float) i }, { 4.0f, 60.0f } });
        g->assignTrack (i % 2, false);
    }
    for (int i = 0; i < 4; ++i)
        hub.addParamEditor ({ "curve", i % 2, 3, 0 }, 0.5f, 1);

    player.setPlayState (SoundsPlayer::playing);
    render (20);
    player.startHelperTone (300.0, 0.2);
    render (20);

    juce::AudioBuffer<float> block (2, blockSize);
    ScopedAllocationCount allocations;
    for (int i = 0; i < 400; ++i)
    {
        if (i == 200)
            player.setPlayState (SoundsPlayer::playing);   // message-thread requests are atomics
        player.getNextAudioBlock ({ &block, 0, blockSize });
    }
    EXPECT_EQ (allocations.get(), 0);
}
