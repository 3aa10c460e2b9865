// Saving a project of N gestures on two tracks with their plug-in graphs, and opening it into an
// empty document, against juce::parseXML of the same file in the same loop ("ratio" = open time
// ÷ parse time). The open builds every gesture, its voice and its place on its track.
#include "BenchSupport.h"
#include "engine/BenchmarkPiece.h"

#include "document/ProjectFile.h"
#include "plugin_ui/MixTableWindow.h"

static void openProjectIntoEmptyDocument (benchmark::State& state)
{
    BenchmarkApplication application;
    auto& hub = BenchmarkApplication::hub();
    MixTableWindow::Ptr mixer (new MixTableWindow (ScribtoneApp::getPluginFormatManager(), ScribtoneApp::getDeviceManager()));
    for (int i = 0; i < mixer->getNumTracks(); ++i)
        BenchmarkApplication::waitForChain (mixer->getTrackEditor (i)->getGraph());

    const auto count = (int) state.range (0);
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
    for (int i = 0; i < count; ++i)
    {
        const auto t = (float) i * 0.25f;
        hub.createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 0.1f, 62.0f),
                                                                  juce::Point<float> (t + 1.0f, 64.0f)))
           ->assignTrack (i % 2, false);
    }

    const auto file = juce::File::createTempFile (".zebxml");
    const auto saveSeconds = bench_support::secondsOf ([&]
    {
        if (! ProjectFile::save (hub, mixer.get(), file))
            state.SkipWithError ("the save failed");
    });

    double openSeconds = 0.0, parseSeconds = 0.0, openCpu = 0.0, parseCpu = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        hub.removeAllGestures();
        hub.getUndoManager().clearUndoHistory();
        bench_support::settleAllocator();
        state.ResumeTiming();

        parseCpu += bench_support::cpuSecondsOf ([&]
        {
            parseSeconds += bench_support::secondsOf ([&] { benchmark::DoNotOptimize (juce::parseXML (file)); });
        });
        bench_support::settleAllocator();

        openCpu += bench_support::cpuSecondsOf ([&]
        {
            openSeconds += bench_support::secondsOf ([&]
            {
                if (! ProjectFile::open (hub, mixer.get(), file).opened || hub.getGestureComponents().size() != count)
                    state.SkipWithError ("the open failed");
            });
        });
    }

    bench_support::reportRatio (state, openSeconds, parseSeconds, (double) state.iterations());
    // The same in processor time (every thread of the process, user and system).
    state.counters["cpu_ratio"] = parseCpu > 0.0 ? openCpu / parseCpu : 0.0;
    state.counters["open_cpu_ms"] = openCpu / (double) state.iterations() * 1000.0;
    state.counters["parse_cpu_ms"] = parseCpu / (double) state.iterations() * 1000.0;
    state.counters["open_us_per_gesture"] = openSeconds / (double) state.iterations() / count * 1.0e6;
    state.counters["save_ms"] = saveSeconds * 1000.0;
    state.counters["file_MB"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}
BENCHMARK (openProjectIntoEmptyDocument)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (2)->Apply (bench_support::withMinimum);
