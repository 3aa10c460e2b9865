#include "BenchSupport.h"

#include <numeric>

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

    /** Strokes of `count` such gestures a quarter of a second apart. */
    static std::vector<juce::Array<juce::Point<float>>> sineStrokes (int count)
    {
        std::vector<juce::Array<juce::Point<float>>> strokes;
        for (int i = 0; i < count; ++i)
        {
            const auto t = (float) i * 0.25f;
            strokes.push_back ({ juce::Point<float> (t, 60.0f), juce::Point<float> (t + 0.1f, 62.0f), juce::Point<float> (t + 1.0f, 64.0f) });
        }
        return strokes;
    }

    RunningServices services;   // first: the members below are the services'
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    juce::UndoManager& undo = hub.getUndoManager();
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
};

/** The anchor: the framework alone keeping the same document. Each gesture is a copy of a
    gesture's tree (its properties and curves) with an identity of its own, appended to a
    "Gestures" tree through an UndoManager; its undo takes the tree out again. */
struct TreeAnchor
{
    explicit TreeAnchor (const juce::ValueTree& gestureShape) : shape (gestureShape.createCopy()) {}

    void add()
    {
        auto tree = shape.createCopy();
        tree.setProperty (IDs::UUID, juce::Uuid().toString(), nullptr);
        gestures.appendChild (tree, &undo);
    }

    juce::ValueTree shape;
    juce::ValueTree gestures { IDs::Gestures };
    juce::UndoManager undo;
};

/** Seconds of each timed step, made and undone. */
struct Times
{
    std::vector<double> create, undo;

    static double sum (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0); }
};

/** Per gesture, for the subject and the anchor: the mean of the steps and the ratio of the means
    ("create_ratio", "undo_ratio"), and for steps of one gesture also their medians and the ratio
    of those ("..._median"), which a loaded machine's pauses do not move. */
void reportPerGesture (benchmark::State& state, const Times& subject, const Times& anchor, double gesturesPerStep)
{
    const auto steps = (double) subject.create.size() * gesturesPerStep;
    const auto report = [&] (const char* name, const std::vector<double>& s, const std::vector<double>& a)
    {
        const juce::String n (name);
        state.counters[(n + "_us_per_gesture").toStdString()] = Times::sum (s) * 1.0e6 / steps;
        state.counters[("anchor_" + n + "_us").toStdString()] = Times::sum (a) * 1.0e6 / steps;
        state.counters[(n + "_ratio").toStdString()] = Times::sum (a) > 0.0 ? Times::sum (s) / Times::sum (a) : 0.0;

        if (gesturesPerStep == 1.0)
        {
            const auto sm = bench_support::median (s), am = bench_support::median (a);
            state.counters[(n + "_us_median").toStdString()] = sm * 1.0e6;
            state.counters[("anchor_" + n + "_us_median").toStdString()] = am * 1.0e6;
            state.counters[(n + "_ratio_median").toStdString()] = am > 0.0 ? sm / am : 0.0;
        }
    };

    report ("create", subject.create, anchor.create);
    report ("undo", subject.undo, anchor.undo);
}
} // namespace

// Many gestures made at once (as an automata launch makes them), each with its voice on track 0,
// and taken back by one undo: time per gesture for each half, against the anchor making and
// undoing as many trees in one transaction in the same loop.
static void createAndUndoGestures (benchmark::State& state)
{
    GestureDocument document;
    auto& undo = document.undo;
    const auto count = (int) state.range (0);

    document.drawSineAt (0.0f);
    TreeAnchor anchor (document.hub.getGesturesTree().getChild (0));
    undo.undo();

    const auto strokes = GestureDocument::sineStrokes (count);
    Times subject, anchored;

    for (auto _ : state)
    {
        document.hub.getGesturesTree();
        undo.clearUndoHistory();
        anchor.undo.clearUndoHistory();
        bench_support::settleAllocator (64);

        // Processor time: one step takes long enough for the machine's other programs to take
        // turns with it.
        undo.beginNewTransaction();
        subject.create.push_back (bench_support::cpuSecondsOf ([&] { document.hub.createGestures (document.sine, strokes); }));
        subject.undo.push_back (bench_support::cpuSecondsOf ([&] { undo.undo(); }));

        if (document.hub.getGestureComponents().size() != 0)
            state.SkipWithError ("undo left gestures behind");

        bench_support::settleAllocator (64);
        anchor.undo.beginNewTransaction();
        anchored.create.push_back (bench_support::cpuSecondsOf ([&] { for (int i = 0; i < count; ++i) anchor.add(); }));
        anchored.undo.push_back (bench_support::cpuSecondsOf ([&] { anchor.undo.undo(); }));
    }

    reportPerGesture (state, subject, anchored, (double) count);
}
BENCHMARK (createAndUndoGestures)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (1);

// One gesture made and taken back by undo, each in a transaction of its own, in a document that
// already holds N gestures (as a user draws and undoes in a large piece): time per gesture for
// each half, which should not grow with N, against the anchor doing the same with its trees in a
// document of N trees in the same loop.
static void createAndUndoOneGestureInADocument (benchmark::State& state)
{
    GestureDocument document;
    auto& undo = document.undo;
    const auto count = (int) state.range (0);

    for (int i = 0; i < count; ++i)
        document.drawSineAt ((float) i * 0.25f);
    undo.clearUndoHistory();

    TreeAnchor anchor (document.hub.getGesturesTree().getChild (0));
    for (int i = 0; i < count; ++i)
        anchor.add();
    anchor.undo.clearUndoHistory();

    // Clearing the set-up's history freed N gestures' undo records at once. The C library sorts
    // such a heap of freed blocks once, over the next allocations: 7-16 ms for 10,000 gestures,
    // which would land in the first timed gestures and be spread over the rounds as if every
    // gesture paid a share. It is reported apart.
    state.counters["settle_after_setup_us"] = bench_support::secondsOf ([] { bench_support::settleAllocator (64); }) * 1.0e6;

    constexpr int rounds = 200;
    Times subject, anchored;
    subject.create.reserve (rounds * 3);
    subject.undo.reserve (rounds * 3);
    anchored.create.reserve (rounds * 3);
    anchored.undo.reserve (rounds * 3);

    for (auto _ : state)
    {
        for (int i = 0; i < rounds; ++i)
        {
            undo.beginNewTransaction();
            subject.create.push_back (bench_support::secondsOf ([&] { document.drawSineAt ((float) (count + i) * 0.25f); }));
            undo.beginNewTransaction();
            subject.undo.push_back (bench_support::secondsOf ([&] { undo.undo(); }));

            anchor.undo.beginNewTransaction();
            anchored.create.push_back (bench_support::secondsOf ([&] { anchor.add(); }));
            anchor.undo.beginNewTransaction();
            anchored.undo.push_back (bench_support::secondsOf ([&] { anchor.undo.undo(); }));
        }

        if (document.hub.getGestureComponents().size() != count)
            state.SkipWithError ("undo left the document changed");
    }

    reportPerGesture (state, subject, anchored, 1.0);
}
BENCHMARK (createAndUndoOneGestureInADocument)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (3)
    ->Apply (bench_support::withMinimum);
