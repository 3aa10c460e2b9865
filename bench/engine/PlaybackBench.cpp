// The playback of a 60 s piece of 16 overlapping gestures on two tracks through the default chain
// (the factory gain and pan VST3 plug-ins): the export's speed as a multiple of real time against
// the same 16 voices rendered alone in the same loop (each handed its gesture's values block by
// block and summed, no tracks, plug-ins or file), and what one device block of 512 frames at
// 48 kHz costs the render.
#include "BenchSupport.h"
#include "BenchmarkPiece.h"

#include "document/Gesture.h"

#include <unistd.h>

namespace
{
/** The piece's voices, rendered and summed over the piece's length without the engine. */
void renderVoicesAlone (double seconds)
{
    auto& player = BenchmarkApplication::player();
    constexpr auto blockSize = BenchmarkApplication::blockSize;
    const auto scale = 1.0f / (float) player.getPolyphony();
    juce::AudioBuffer<float> mix (2, blockSize), voice (2, blockSize);

    for (int i = 0; i < player.getNumSources(); ++i)
        player.getSource (i)->resetPlayback();

    for (juce::int64 position = 0; (double) position < seconds * BenchmarkApplication::rate; position += blockSize)
    {
        const auto time = (double) position / BenchmarkApplication::rate;
        mix.clear();

        for (int i = 0; i < player.getNumSources(); ++i)
        {
            auto* source = player.getSource (i);
            const auto* gesture = player.getGestureOf (source);
            const auto u = (time - gesture->getCueTime()) / gesture->getCueLength();
            source->setHandOver (gesture->getPitchAt (u), gesture->getAmplitudeAt (u) * scale, u);
            source->getNextAudioBlock ({ &voice, 0, blockSize });
            for (int c = 0; c < 2; ++c)
                mix.addFrom (c, 0, voice, c, 0, blockSize);
        }

        benchmark::DoNotOptimize (mix.getReadPointer (0));
    }
}
} // namespace

static void exportSixtySecondPiece (benchmark::State& state)
{
    BenchmarkApplication application;
    BenchmarkApplication::makeSixtySecondPiece();
    const auto file = juce::File::createTempFile (".wav");
    double exportSeconds = 0.0, voicesSeconds = 0.0, exportCpu = 0.0, voicesCpu = 0.0, exportThread = 0.0, voicesThread = 0.0;

    for (auto _ : state)
    {
        // Each export makes a new file: replacing the last one would also time the file
        // system's freeing of its 11 MB (about 10 ms here). And the disk is settled first: the
        // first sync after the set-up also writes everything the set-up left unwritten (80 ms
        // here). Neither is the export's work.
        file.deleteFile();
        sync();

        voicesThread += bench_support::threadCpuSecondsOf ([&]
        {
            voicesCpu += bench_support::cpuSecondsOf ([&] { voicesSeconds += bench_support::secondsOf ([] { renderVoicesAlone (60.0); }); });
        });
        exportThread += bench_support::threadCpuSecondsOf ([&]
        {
            exportCpu += bench_support::cpuSecondsOf ([&]
            {
                exportSeconds += bench_support::secondsOf ([&]
                {
                    if (BenchmarkApplication::player().renderToFile (file, 0.0f).failed())
                        state.SkipWithError ("the export failed");
                });
            });
        });
    }

    file.deleteFile();
    bench_support::reportRatio (state, exportSeconds, voicesSeconds, (double) state.iterations());
    state.counters["x_realtime"] = 60.0 * (double) state.iterations() / exportSeconds;
    state.counters["speed_of_voices_alone"] = voicesSeconds / exportSeconds;
    // The same in processor time, of the whole process (the writing thread's too, and the idle
    // loops of the plug-ins' message thread) and of the rendering thread alone.
    state.counters["cpu_speed_of_voices_alone"] = voicesCpu / exportCpu;
    state.counters["thread_cpu_speed_of_voices_alone"] = voicesThread / exportThread;
    state.counters["export_cpu_ms"] = exportCpu / (double) state.iterations() * 1000.0;
    state.counters["voices_cpu_ms"] = voicesCpu / (double) state.iterations() * 1000.0;
}
BENCHMARK (exportSixtySecondPiece)->Unit (benchmark::kMillisecond)->Iterations (3)->Apply (bench_support::withMinimum);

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

        seconds += bench_support::secondsOf ([&] { player.getNextAudioBlock ({ &block, 0, blockSize }); });
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto perBlock = seconds / (double) state.iterations();
    state.counters["us_per_block"] = perBlock * 1.0e6;
    state.counters["budget_percent"] = 100.0 * perBlock / (blockSize / BenchmarkApplication::rate);
}
BENCHMARK (renderOneBlockOfThePiece)->Unit (benchmark::kMicrosecond);
