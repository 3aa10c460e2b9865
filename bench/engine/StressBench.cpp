// The worst block of 20,000 with 200 voices sounding, rendered without pause on a thread of its
// own (as the device would, unpaced), while the message thread adds, removes and moves gestures,
// reassigns them and adds and removes tracks for the whole run; against the same piece rendered
// while the message thread only handles its messages. "over_half_budget" counts the blocks that
// took more than half of a 512-frame block at 48 kHz (5.33 ms) by the clock ("..._cpu": by the
// render thread's own processor time); "blocks_that_slept" those in
// which the render thread gave up its processor of its own accord (to wait on a lock or the
// allocator), and "blocks_that_allocated" those in which it allocated or freed memory, which no
// block should. (The factory gain and pan plug-ins allocate and free in every block: the framework's
// VST3 wrapper inside them maps its channels anew for each call, so with them every block counts.)
#include "BenchSupport.h"
#include "BenchmarkPiece.h"

#include "document/Gesture.h"
#include "engine/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <sys/resource.h>
#include <time.h>

namespace
{
constexpr int voiceCount = 200;
constexpr int blockCount = 20000;

struct WorstBlocks
{
    double worst = 0.0, total = 0.0;
    double worstCpu = 0.0;   // the render thread's own processor time in its worst block
    int overHalfBudget = 0;
    int overHalfBudgetCpu = 0;   // by the render thread's own processor time: what the render did
    int blocksThatSlept = 0;
    int blocksThatAllocated = 0;   // allocated or freed memory, which the render must never do
    int edits = 0;   // made while the blocks rendered
};

/** The calling thread's processor time: a block that took long in wall time but not here was
    waiting (on a lock, or for a processor the machine gave to others). */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** How often the calling thread has given up its processor to wait (not been preempted). */
long voluntarySwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

/** Renders blockCount blocks on a thread of its own while `edit` runs on this (the message)
    thread until they are done. */
template <typename Edit>
WorstBlocks renderWhile (Edit&& edit)
{
    auto& player = BenchmarkApplication::player();
    const auto halfBudget = 0.5 * BenchmarkApplication::blockSize / BenchmarkApplication::rate;
    WorstBlocks result;
    std::atomic<bool> done { false };

    player.setPlayTimeSeconds (1.0);
    player.setPlayState (SoundsPlayer::playing);

    std::thread device ([&]
    {
        juce::AudioBuffer<float> block (2, BenchmarkApplication::blockSize);

        for (int i = 0; i < blockCount; ++i)
        {
            // Back into the middle of the piece, where all the voices sound.
            if (player.getPlayTimeSeconds() > 50.0)
                player.setPlayTimeSeconds (1.0);

            const auto switchesBefore = voluntarySwitches();
            const auto cpuStart = threadCpuSeconds();
            long allocations = 0;
            const auto seconds = bench_support::secondsOf ([&]
            {
                const ScopedAllocationCount counter;
                player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
                allocations = counter.get();
            });
            result.blocksThatAllocated += allocations > 0 ? 1 : 0;
            result.blocksThatSlept += voluntarySwitches() > switchesBefore ? 1 : 0;
            const auto cpuSeconds = threadCpuSeconds() - cpuStart;
            result.worstCpu = std::max (result.worstCpu, cpuSeconds);
            result.overHalfBudgetCpu += cpuSeconds > halfBudget ? 1 : 0;
            result.worst = std::max (result.worst, seconds);
            result.total += seconds;
            result.overHalfBudget += seconds > halfBudget ? 1 : 0;
        }

        done = true;
    });

    juce::Random random (11);
    while (! done)
    {
        edit (random);
        ++result.edits;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    device.join();
    player.setPlayState (SoundsPlayer::stopped);
    return result;
}

void addGesture (juce::Random& random)
{
    const char* sounds[] = { "Basic/Sine.txt", "Basic/Saw.txt", "Basic/Square.txt", "Basic/Expr.txt" };
    const auto start = random.nextFloat() * 2.0f;
    BenchmarkApplication::hub().createGesture ({ sounds[random.nextInt (4)], ZebAssetManager::synthesis },
                                               juce::Array<juce::Point<float>> (juce::Point<float> (start, 50.0f + (float) random.nextInt (30)),
                                                                                juce::Point<float> (60.0f, 60.0f + (float) random.nextInt (30))))
        ->assignTrack (random.nextInt (2), false);
}

void edit (juce::Random& random, std::vector<AudioTrackGraph*>& extraTracks)
{
    auto& hub = BenchmarkApplication::hub();
    auto& player = BenchmarkApplication::player();
    auto& gestures = hub.getGestureComponents();

    switch (random.nextInt (6))
    {
        case 0:
            addGesture (random);
            break;
        case 1:
            if (gestures.size() > voiceCount / 2)
                hub.removeGesture (gestures[random.nextInt (gestures.size())]);
            break;
        case 2:
            if (! gestures.isEmpty())
                gestures[random.nextInt (gestures.size())]->getState().setProperty (IDs::CueTime, random.nextDouble() * 2.0,
                                                                                    &hub.getUndoManager());
            break;
        case 3:
            if (! gestures.isEmpty())
                gestures[random.nextInt (gestures.size())]->assignTrack (random.nextInt (3), false);
            break;
        default:
            if (extraTracks.empty() || random.nextBool())
            {
                extraTracks.push_back (player.addTrack (2));
            }
            else
            {
                player.removeTrack (extraTracks.back());
                extraTracks.pop_back();
            }
            break;
    }
}
} // namespace

namespace
{
void reportAgainstStill (benchmark::State& state, const WorstBlocks& editing, const WorstBlocks& still)
{
    state.counters["worst_ms"] = editing.worst * 1000.0;
    state.counters["worst_ms_without_edits"] = still.worst * 1000.0;
    state.counters["ratio"] = editing.worst / still.worst;
    state.counters["worst_cpu_ms"] = editing.worstCpu * 1000.0;
    state.counters["worst_cpu_ms_without_edits"] = still.worstCpu * 1000.0;
    state.counters["over_half_budget"] = editing.overHalfBudget;
    state.counters["over_half_budget_without_edits"] = still.overHalfBudget;
    // The same by the render thread's processor time: on a loaded machine the clock also counts
    // the time other programs had the processor, which no change to the render can take back.
    state.counters["over_half_budget_cpu"] = editing.overHalfBudgetCpu;
    state.counters["over_half_budget_cpu_without_edits"] = still.overHalfBudgetCpu;
    state.counters["blocks_that_slept"] = editing.blocksThatSlept;
    state.counters["blocks_that_slept_without_edits"] = still.blocksThatSlept;
    state.counters["blocks_that_allocated"] = editing.blocksThatAllocated;
    state.counters["blocks_that_allocated_without_edits"] = still.blocksThatAllocated;
    state.counters["edits"] = editing.edits;
    state.counters["mean_us"] = editing.total / blockCount * 1.0e6;
    state.counters["mean_us_without_edits"] = still.total / blockCount * 1.0e6;
}

void makeStressPiece()
{
    juce::Random random (3);
    for (int i = 0; i < voiceCount; ++i)
        addGesture (random);

    BenchmarkApplication::player().setPolyphony (voiceCount);
    BenchmarkApplication::settle();
}
} // namespace

static void worstBlockWhileEditing (benchmark::State& state)
{
    BenchmarkApplication application;
    makeStressPiece();

    for (auto _ : state)
    {
        const auto still = renderWhile ([] (juce::Random&) {});

        std::vector<AudioTrackGraph*> extraTracks;
        const auto editing = renderWhile ([&extraTracks] (juce::Random& r) { edit (r, extraTracks); });

        for (auto* track : extraTracks)
            BenchmarkApplication::player().removeTrack (track);

        reportAgainstStill (state, editing, still);
    }
}
BENCHMARK (worstBlockWhileEditing)->Unit (benchmark::kSecond)->Iterations (1)->Apply (bench_support::withMinimum);

// The same piece while the message thread only adds a track (with its default chain) and takes
// it out again, one edit each time its messages have been handled, against the piece rendered
// while it only handles its messages: no block should take longer because of it.
static void worstBlockWhileAddingTracks (benchmark::State& state)
{
    BenchmarkApplication application;
    makeStressPiece();
    auto& player = BenchmarkApplication::player();

    for (auto _ : state)
    {
        const auto still = renderWhile ([] (juce::Random&) {});

        AudioTrackGraph* added = nullptr;
        const auto editing = renderWhile ([&] (juce::Random&)
        {
            if (added == nullptr)
            {
                added = player.addTrack (2);
                BenchmarkApplication::waitForChain (*added);
            }
            else
            {
                player.removeTrack (added);
                added = nullptr;
            }
        });

        if (added != nullptr)
            player.removeTrack (added);

        reportAgainstStill (state, editing, still);
    }
}
BENCHMARK (worstBlockWhileAddingTracks)->Unit (benchmark::kSecond)->Iterations (1)->Apply (bench_support::withMinimum);
