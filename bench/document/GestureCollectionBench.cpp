#include "BenchSupport.h"

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"

namespace
{
/** The program's services without a window, as the tests run them. */
struct RunningServices
{
    RunningServices()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        app = std::make_unique<ScribtoneApp>();
        app->createServices();
    }

    ~RunningServices() { app->destroyServices(); }

    std::unique_ptr<ScribtoneApp> app;
};

/** The document of running services, with an engine prepared and track 0 for the voices. */
struct GestureDocument
{
    GestureDocument()
    {
        auto& player = *ScribtoneApp::getSoundsPlayer();
        player.prepareToPlay (512, 48000.0);
        player.addTrack (0);
    }

    /** A sine gesture of one second from `t`, rising from 60 to 64 midics. */
    void drawSineAt (float t) const
    {
        hub.createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 0.1f, 62.0f),
                                                                  juce::Point<float> (t + 1.0f, 64.0f)));
    }

    RunningServices services;   // first: the members below are the services'
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    juce::UndoManager& undo = hub.getUndoManager();
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
};

void reportPerGesture (benchmark::State& state, double createSeconds, double undoSeconds, double gestures)
{
    state.counters["create_us_per_gesture"] = createSeconds * 1.0e6 / gestures;
    state.counters["undo_us_per_gesture"] = undoSeconds * 1.0e6 / gestures;
}
} // namespace

// Many gestures made at once (as an automata launch makes them), each with its voice on track 0,
// and taken back by one undo: time per gesture for each half.
static void createAndUndoGestures (benchmark::State& state)
{
    GestureDocument document;
    auto& undo = document.undo;
    const auto count = (int) state.range (0);

    double createSeconds = 0.0, undoSeconds = 0.0;

    for (auto _ : state)
    {
        document.hub.getGesturesTree();
        undo.clearUndoHistory();
        undo.beginNewTransaction();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < count; ++i)
            document.drawSineAt ((float) i * 0.25f);
        const auto created = juce::Time::getMillisecondCounterHiRes();

        undo.undo();
        const auto undone = juce::Time::getMillisecondCounterHiRes();

        if (document.hub.getGestureComponents().size() != 0)
            state.SkipWithError ("undo left gestures behind");

        createSeconds += (created - start) / 1000.0;
        undoSeconds += (undone - created) / 1000.0;
    }

    reportPerGesture (state, createSeconds, undoSeconds, (double) count * (double) state.iterations());
}
BENCHMARK (createAndUndoGestures)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (1);

// One gesture made and taken back by undo, each in a transaction of its own, in a document that
// already holds N gestures (as a user draws and undoes in a large piece): time per gesture for
// each half, which should not grow with N.
static void createAndUndoOneGestureInADocument (benchmark::State& state)
{
    GestureDocument document;
    auto& undo = document.undo;
    const auto count = (int) state.range (0);

    for (int i = 0; i < count; ++i)
        document.drawSineAt ((float) i * 0.25f);
    undo.clearUndoHistory();

    // Clearing the set-up's history freed N gestures' undo records at once. The C library sorts
    // such a heap of freed blocks once, over the next allocations: 7-16 ms for 10,000 gestures,
    // which would land in the first timed gestures and be spread over the rounds as if every
    // gesture paid a share. It is reported apart.
    state.counters["settle_after_setup_us"] = bench_support::secondsOf ([] { bench_support::settleAllocator (64); }) * 1.0e6;

    constexpr int rounds = 200;
    double createSeconds = 0.0, undoSeconds = 0.0;

    for (auto _ : state)
    {
        for (int i = 0; i < rounds; ++i)
        {
            undo.beginNewTransaction();
            createSeconds += bench_support::secondsOf ([&] { document.drawSineAt ((float) (count + i) * 0.25f); });
            undo.beginNewTransaction();
            undoSeconds += bench_support::secondsOf ([&] { undo.undo(); });
        }

        if (document.hub.getGestureComponents().size() != count)
            state.SkipWithError ("undo left the document changed");
    }

    reportPerGesture (state, createSeconds, undoSeconds, (double) rounds * (double) state.iterations());
}
BENCHMARK (createAndUndoOneGestureInADocument)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (3)
    ->Apply (bench_support::withMinimum);
