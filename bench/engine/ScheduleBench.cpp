// What a gesture that does not sound costs the render: 10 sine gestures that sound, alone and
// then with N more gestures elsewhere in the piece, rendered block by block through the engine
// (hand-over, schedule, track mixers and their chains) at 48 kHz in blocks of 512.
#include "BenchSupport.h"
#include "BenchmarkPiece.h"

namespace
{
void addSineGesture (float start, float length, float pitch)
{
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
    BenchmarkApplication::hub().createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (start, pitch),
                                                                                      juce::Point<float> (start + length, pitch + 2.0f)))
        ->assignTrack (0, false);
}

/** Seconds per block over `blocks` blocks played from 10 s on, where the 10 gestures sound. */
double secondsPerBlock (int blocks)
{
    auto& player = BenchmarkApplication::player();
    juce::AudioBuffer<float> block (2, BenchmarkApplication::blockSize);
    player.setPlayTimeSeconds (10.0);

    return bench_support::secondsOf ([&]
    {
        for (int i = 0; i < blocks; ++i)
        {
            player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }) / blocks;
}
} // namespace

static void silentGestures (benchmark::State& state)
{
    BenchmarkApplication application;
    auto& player = BenchmarkApplication::player();
    const auto silent = (int) state.range (0);
    constexpr int blocksPerRound = 200;

    for (int i = 0; i < 10; ++i)
        addSineGesture (0.0f, 100.0f, 55.0f + (float) i);

    player.setPolyphony (10);
    player.setPlayState (SoundsPlayer::playing);
    BenchmarkApplication::settle();
    secondsPerBlock (blocksPerRound);   // warm up
    const auto alone = secondsPerBlock (10 * blocksPerRound);

    // The others sound after the 10, one after another.
    for (int i = 0; i < silent; ++i)
        addSineGesture (200.0f + 0.25f * (float) i, 1.0f, 60.0f);

    BenchmarkApplication::settle();
    player.setPlayState (SoundsPlayer::playing);
    secondsPerBlock (blocksPerRound);

    double withOthers = 0.0;
    long rounds = 0;
    for (auto _ : state)
    {
        withOthers += secondsPerBlock (blocksPerRound);
        ++rounds;
    }
    withOthers /= (double) rounds;

    bench_support::reportRatio (state, withOthers, alone, 1.0);
    state.counters["silent_ns_per_block"] = silent > 0 ? (withOthers - alone) / silent * 1.0e9 : 0.0;
}
BENCHMARK (silentGestures)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Apply (bench_support::withMinimum);
