// Tracks with the factory gain and pan plug-ins come and go while the piece plays on a render
// thread of its own and the document changes under it: every track that comes creates its
// plug-ins and every track that goes ends them, on this (the message) thread, while each
// plug-in's own message thread runs. Nothing may hang, abort or render a bad block.
//
// The run here is short. scripts/track-stress runs it long, several times, on two processors that
// a load generator keeps busy; SCRIBTONE_STRESS_EDITS sets the number of edits of a run.
#include "engine/PlayerTestSupport.h"
#include "support/RenderThread.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
/** Ends the run when no edit has finished for `limit`: a hang then fails the test at once, with
    the stacks of every thread, rather than waiting for the runner's time-out. The limit is only
    there so that a fault ends the test; a normal edit takes milliseconds. */
class HangWatch
{
public:
    explicit HangWatch (std::chrono::seconds limitToUse) : limit (limitToUse), thread ([this] { run(); }) {}

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void finished (const char* edit) noexcept
    {
        lastEdit = edit;
        ++edits;
    }

    long getEdits() const noexcept { return edits.load(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        auto seen = edits.load();

        while (! wake.wait_for (lock, limit, [this] { return stopping; }))
        {
            if (edits.load() == seen)
            {
                std::fprintf (stderr, "No edit finished in %d s after edit %ld (%s): the program hangs. Its threads:\n",
                              (int) limit.count(), seen, lastEdit.load());
                printStacks();
                std::abort();
            }

            seen = edits.load();
        }
    }

    static void printStacks()
    {
        // The debugger, a child of this process, may look into it.
        prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const auto command = "gdb -p " + std::to_string (getpid()) + " -batch -ex 'thread apply all bt' >&2 2>/dev/null";
        [[maybe_unused]] const auto result = std::system (command.c_str());
    }

    const std::chrono::seconds limit;
    std::atomic<long> edits { 0 };
    std::atomic<const char*> lastEdit { "none" };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

long editsOfARun()
{
    const auto* asked = std::getenv ("SCRIBTONE_STRESS_EDITS");
    return asked != nullptr && std::atol (asked) > 0 ? std::atol (asked) : 300;
}

struct TrackChurn : PlayingDocument
{
    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }

    /** One edit of the document, its curves or its tracks, chosen by `random`; returns its name. */
    const char* edit (juce::Random& random)
    {
        auto& gestures = hub.getGestureComponents();
        const AssetPath sounds[] = { { "Basic/Sine.txt", ZebAssetManager::synthesis }, { "Basic/Expr.txt", ZebAssetManager::synthesis } };

        switch (random.nextInt (10))
        {
            case 0:
                addGesture (random, sounds[random.nextInt (2)]);
                return "gesture added";

            case 1:
                if (gestures.size() > 150)
                    hub.removeGesture (gestures[random.nextInt (gestures.size())]);
                return "gesture removed";

            case 2:
                hub.getUndoManager().undo();
                return "undo";

            case 3:
                // The gain (node 3) or the pan (node 4) of a track, a new track's among them.
                hub.addParamEditor ({ "curve", random.nextInt (4), 3 + random.nextInt (2), 0 }, random.nextFloat(), 1);
                return "curve added";

            case 4:
                if (! hub.getParamEditors().isEmpty())
                    hub.removeParamEditor (hub.getParamEditors()[random.nextInt (hub.getParamEditors().size())]->getAddress());
                return "curve removed";

            default:
                // A track with the default chain and a reverb, often taken out again before its
                // plug-ins have all arrived.
                if (extraTracks.size() < 3 && (extraTracks.empty() || random.nextBool()))
                {
                    extraTracks.push_back (player.addTrack (3));
                    extraTracks.back()->addPluginAt (graph_testing::internalType ("Reverb"), {});
                    return "track added";
                }

                const auto index = (size_t) random.nextInt ((int) extraTracks.size());
                player.removeTrack (extraTracks[index]);
                extraTracks.erase (extraTracks.begin() + (long) index);
                return "track removed";
        }
    }

    void addGesture (juce::Random& random, const AssetPath& sound)
    {
        const auto start = random.nextFloat() * 4.0f;
        const auto pitch = 50.0f + (float) random.nextInt (30);
        if (auto* gesture = hub.createGesture (sound, juce::Array<juce::Point<float>> (juce::Point<float> (start, pitch),
                                                                                       juce::Point<float> (start + 2.0f, pitch + 5.0f))))
            gesture->assignTrack (random.nextInt (3), false);
    }

    std::vector<AudioTrackGraph*> extraTracks;
};
} // namespace

TEST_F (TrackChurn, TracksWithTheFactoryPluginsComeAndGoWhileThePiecePlays)
{
    ASSERT_TRUE (chainsReady);
    ASSERT_TRUE (graph_testing::waitForDefaultChain (*player.addTrack (2)));

    juce::Random random (33);
    for (int i = 0; i < 200; ++i)
        addGesture (random, sine());
    player.setPolyphony (20);
    player.setPlayState (SoundsPlayer::playing);

    // The device, always inside the piece, many times faster than real time. It pauses briefly
    // between blocks, as a device leaves most of its period free: an edit takes the render lock
    // only between blocks, and against a render that never paused, an edit on loaded processors
    // waited over 100 ms for one.
    RenderThread device (blockSize, [this] (juce::AudioBuffer<float>& block)
    {
        if (player.getPlayTimeSeconds() > 6.0)
            player.setPlayTimeSeconds (0.5);
        player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
    }, std::chrono::microseconds (50));

    const auto edits = editsOfARun();
    const auto started = std::chrono::steady_clock::now();
    {
        HangWatch watch (std::chrono::seconds (120));

        for (long i = 0; i < edits; ++i)
        {
            const auto* done = edit (random);
            hub.getUndoManager().beginNewTransaction();
            pumpMessages (1);   // plug-in creations, change messages and timers arrive meanwhile
            watch.finished (done);
        }

        while (! extraTracks.empty())
        {
            player.removeTrack (extraTracks.back());
            extraTracks.pop_back();
            watch.finished ("track removed");
        }
    }

    device.stop();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("%ld edits and %ld blocks in %.1f s\n", edits, device.getBlocks(), seconds);

    EXPECT_GT (device.getBlocks(), 0);
    EXPECT_EQ (device.getBadBlocks(), 0);
    for (int number : { 0, 1, 2 })
        EXPECT_EQ (graph_testing::nodeNamesInChainOrder (*player.getTrackGraph (number)),
                   juce::StringArray ({ "Audio Input", "GainPlugin", "PanPlugin", "Audio Output" }));
}
