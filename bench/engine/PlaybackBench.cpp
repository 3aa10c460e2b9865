// The playback of a 60 s piece of 16 overlapping gestures on two tracks through the default chain
// (the factory gain and pan VST3 plug-ins): the export's speed as a multiple of real time, and
// what one device block of 512 frames at 48 kHz costs the render.
#include <benchmark/benchmark.h>

#include "BenchmarkPiece.h"

static void exportSixtySecondPiece (benchmark::State& state)
{
    BenchmarkApplication application;
    BenchmarkApplication::makeSixtySecondPiece();
    const auto file = juce::File::createTempFile (".wav");
    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (BenchmarkApplication::player().renderToFile (file, 0.0f).failed())
            state.SkipWithError ("the export failed");
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    file.deleteFile();
    state.counters["x_realtime"] = 60.0 * (double) state.iterations() / seconds;
}
BENCHMARK (exportSixtySecondPiece)->Unit (benchmark::kMillisecond)->Iterations (3);

static void renderOneBlockOfThePiece (benchmark::State& state)
{
    BenchmarkApplication application;
    BenchmarkApplication::makeSixtySecondPiece();
    auto& player = BenchmarkApplication::player();
    player.setPlayState (SoundsPlayer::playing);

    constexpr auto blockSize = BenchmarkApplication::blockSize;
    juce::AudioBuffer<float> block (2, blockSize);

    double seconds = 0.0;

    for (auto _ : state)
    {
        // Around the middle of the piece, where all sixteen gestures sound.
        if (player.getPlayTimeSeconds() > 40.0 || player.getPlayTimeSeconds() < 20.0)
            player.setPlayTimeSeconds (20.0);

        const auto start = juce::Time::getHighResolutionTicks();
        player.getNextAudioBlock ({ &block, 0, blockSize });
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto perBlock = seconds / (double) state.iterations();
    state.counters["us_per_block"] = perBlock * 1.0e6;
    state.counters["budget_percent"] = 100.0 * perBlock / (blockSize / BenchmarkApplication::rate);
}
BENCHMARK (renderOneBlockOfThePiece)->Unit (benchmark::kMicrosecond);
