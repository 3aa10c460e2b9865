// The real device path: the engine plays a piece through a JACK server (the dummy driver, started
// by scripts/test) for a second, and every block the device asks for is rendered, in order. How
// long a render takes is measured by the benchmarks: on a shared machine a block's time says
// more about its neighbours than about the render, so it is only recorded here.
#include "engine/PlayerTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace
{
/** The time this thread has spent on a processor. */
juce::int64 threadCpuMicroseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (juce::int64) now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/** Stands between the device and the engine and measures every block the device asks for. */
struct MeasuredPlayer : juce::AudioSource
{
    explicit MeasuredPlayer (SoundsPlayer& p) : player (p) {}

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override { player.prepareToPlay (samplesPerBlockExpected, sampleRate); }
    void releaseResources() override { player.releaseResources(); }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override
    {
        const auto positionBefore = player.getPlayPosition();
        const auto playing = player.isPlaying();
        const auto start = threadCpuMicroseconds();
        player.getNextAudioBlock (block);
        const auto spent = threadCpuMicroseconds() - start;

        longestRender = juce::jmax (longestRender.load(), spent);
        samplesAsked += block.numSamples;
        if (playing && player.getPlayPosition() - positionBefore != block.numSamples)
            ++blocksOutOfStep;
        loudest = juce::jmax (loudest.load(), block.buffer->getMagnitude (block.startSample, block.numSamples));
        for (int channel = 0; channel < block.buffer->getNumChannels(); ++channel)
            for (int i = 0; i < block.numSamples; ++i)
                if (! std::isfinite (block.buffer->getSample (channel, block.startSample + i)))
                    allFinite = false;
        ++blocks;
    }

    SoundsPlayer& player;
    std::atomic<juce::int64> longestRender { 0 }, samplesAsked { 0 };
    std::atomic<int> blocks { 0 }, blocksOutOfStep { 0 };
    std::atomic<float> loudest { 0.0f };
    std::atomic<bool> allFinite { true };
};

/** Points the JACK clients of this process at the test server, and away again afterwards, so
    that the other tests of a runner see no device. */
struct ChosenJackServer
{
    explicit ChosenJackServer (const char* name)  { setenv ("JACK_DEFAULT_SERVER", name, 1); }
    ~ChosenJackServer()                            { unsetenv ("JACK_DEFAULT_SERVER"); }
};

using DevicePlayback = GestureDocument;
} // namespace

TEST_F (DevicePlayback, PlaysASecondThroughTheAudioDeviceRenderingEveryBlockItAsksFor)
{
    const char* server = std::getenv ("SCRIBTONE_TEST_JACK_SERVER");
    if (server == nullptr || *server == 0)
        GTEST_SKIP() << "needs the JACK server that scripts/test starts (SCRIBTONE_TEST_JACK_SERVER)";
    const ChosenJackServer chosen (server);

    auto& player = *ScribtoneApp::getSoundsPlayer();
    for (int number : { 0, 1 })
        ASSERT_TRUE (graph_testing::waitForDefaultChain (*player.addTrack (number)));

    draw (sine(), { { 0.0f, 69.0f }, { 2.0f, 69.0f } });
    draw (sine(), { { 0.2f, 64.0f }, { 1.5f, 72.0f } })->assignTrack (1, false);
    draw ({ "Basic/Expr.txt", ZebAssetManager::synthesis }, { { 0.1f, 57.0f }, { 1.8f, 60.0f } });

    juce::AudioDeviceManager devices;
    devices.initialise (0, 2, nullptr, false);
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the JACK server " << server << " did not open";
    ASSERT_EQ (device->getTypeName(), "JACK");

    MeasuredPlayer measured (player);
    juce::AudioSourcePlayer sourcePlayer;
    sourcePlayer.setSource (&measured);
    devices.addAudioCallback (&sourcePlayer);

    EXPECT_EQ (player.getSampleRate(), device->getCurrentSampleRate());

    // A second of the piece, however late a busy machine's server runs.
    player.setPlayState (SoundsPlayer::playing);
    pumpMessagesUntil ([&] { return player.getPlayTimeSeconds() >= 1.0; }, 30000);
    player.setPlayState (SoundsPlayer::stopped);

    devices.removeAudioCallback (&sourcePlayer);
    sourcePlayer.setSource (nullptr);
    const auto xruns = device->getXRunCount();
    devices.closeAudioDevice();

    RecordProperty ("blocks", measured.blocks.load());
    RecordProperty ("longestRenderMicroseconds", (int) measured.longestRender.load());
    RecordProperty ("deviceXruns", xruns);

    EXPECT_GT (measured.blocks.load(), 10) << "the device called for a second";
    EXPECT_EQ (measured.blocksOutOfStep.load(), 0) << "no block was skipped: each moved the transport by its length";
    EXPECT_TRUE (measured.allFinite.load());
    EXPECT_GT (measured.loudest.load(), 0.02f) << "the piece was heard";
}
