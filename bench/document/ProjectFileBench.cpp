// Saving and opening a project of 10,000 gestures on two tracks with their plug-in graphs.
#include <benchmark/benchmark.h>

#include "../engine/BenchmarkPiece.h"
#include "document/ProjectFile.h"
#include "plugin_ui/MixTableWindow.h"

static void saveAndOpenProjectOfTenThousandGestures (benchmark::State& state)
{
    BenchmarkApplication application;
    auto& hub = BenchmarkApplication::hub();
    MixTableWindow::Ptr mixer (new MixTableWindow (ScribtoneApp::getPluginFormatManager(), ScribtoneApp::getDeviceManager()));
    for (int i = 0; i < mixer->getNumTracks(); ++i)
        BenchmarkApplication::waitForChain (mixer->getTrackEditor (i)->getGraph());

    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
    for (int i = 0; i < 10000; ++i)
    {
        const auto t = (float) i * 0.25f;
        hub.createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 0.1f, 62.0f),
                                                                  juce::Point<float> (t + 1.0f, 64.0f)))
           ->assignTrack (i % 2, false);
    }

    const auto file = juce::File::createTempFile (".zebxml");
    double saveSeconds = 0.0, openSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (! ProjectFile::save (hub, mixer.get(), file))
            state.SkipWithError ("the save failed");
        const auto saved = juce::Time::getMillisecondCounterHiRes();

        if (! ProjectFile::open (hub, mixer.get(), file).opened || hub.getGestureComponents().size() != 10000)
            state.SkipWithError ("the open failed");
        const auto opened = juce::Time::getMillisecondCounterHiRes();

        saveSeconds += (saved - start) / 1000.0;
        openSeconds += (opened - saved) / 1000.0;
    }

    state.counters["save_ms"] = 1000.0 * saveSeconds / (double) state.iterations();
    state.counters["open_ms"] = 1000.0 * openSeconds / (double) state.iterations();
    state.counters["file_MB"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}
BENCHMARK (saveAndOpenProjectOfTenThousandGestures)->Unit (benchmark::kMillisecond)->Iterations (2);
