// What the render pays per block (512 frames at 48 kHz, stereo) for N voices mixed through one
// track whose chain is input straight to output. "voices_per_core" is how many such voices one
// core renders in real time: N × block duration ÷ block time.
#include <benchmark/benchmark.h>

#include "engine/GestureAudioSource.h"
#include "support/RenderSettings.h"
#include "tracks/AudioTrack.h"

#include <chrono>
#include <malloc.h>

namespace
{
// The two strings handed to GestureAudioSource's constructor; the pointers refer to literals, so
// copies stay valid for the whole run.
struct Voice { const char* file; const char* expression; };
constexpr Voice sineSound     { "Basic\\Sine.txt", "" };
constexpr Voice sawSound      { "Basic\\Saw.txt", "" };
constexpr Voice squareSound   { "Basic\\Square.txt", "" };
constexpr Voice equationSound { "Basic\\Expr.txt", "sin(x)*0.5+sin(2*x)*0.25" };

void renderThroughOneTrack (benchmark::State& state, Voice kind)
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    const auto count = (int) state.range (0);

    AudioTrack track;
    // Comes before the nodes: a graph's input and output nodes take their channel counts from its
    // buses, and addConnection refuses a channel that a node lacks.
    track.enableAllBuses();
    const auto in = track.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeID;
    const auto out = track.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeID;
    for (int ch = 0; ch < 2; ++ch)
        track.addConnection ({ { in, ch }, { out, ch } });
    track.prepareToPlay (renderRate, renderBlockSize);

    // Owns the voices; the track is handed plain pointers.
    juce::OwnedArray<GestureAudioSource> voices;
    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.add (new GestureAudioSource ("BasicOscillator", kind.file, kind.expression));
        voice->setCueLength (3600.0);
        // Pitches run from 48 to 83 and then repeat: voice 35 gets 83, voice 36 gets 48 again.
        voice->setHandOver (48.0 + i % 36, 0.5, 0.5);
        track.addSource (voice);
    }

    juce::AudioBuffer<float> block (2, renderBlockSize);
    juce::MidiBuffer midi;

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        track.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Mean wall time of one block in seconds, loop overhead included; the iteration count is final
    // only after the loop.
    const auto blockTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count()
                             / (double) state.iterations();
    // With 64 voices and a block time of 1 ms: 64 × 10.67 ms ÷ 1 ms, about 683 voices, at 15625 ns
    // per voice and block.
    state.counters["voices_per_core"] = count * renderBlockSeconds / blockTime;
    state.counters["ns_per_voice_block"] = blockTime / count * 1.0e9;
    // Must run while the voices still exist: they are declared after the track and so are
    // destroyed before it.
    track.removeAllSources();
}

/** Heap bytes per voice, from the allocator's count of bytes in use around making them. */
void voiceMemory (benchmark::State& state, Voice kind)
{
    constexpr int count = 10000;

    for (auto _ : state)
    {
        const auto before = mallinfo2().uordblks;
        juce::OwnedArray<GestureAudioSource> voices;
        // Reserving the pointer array first keeps its growth out of bytes_per_voice.
        voices.ensureStorageAllocated (count);
        const auto withArray = mallinfo2().uordblks;

        for (int i = 0; i < count; ++i)
            voices.add (new GestureAudioSource ("BasicOscillator", kind.file, kind.expression));

        // Covers what construction alone allocates, since no voice is prepared or played here.
        state.counters["bytes_per_voice"] = (double) (mallinfo2().uordblks - withArray) / count;
        state.counters["pointer_bytes_per_voice"] = (double) (withArray - before) / count;
    }
}
} // namespace

BENCHMARK_CAPTURE (renderThroughOneTrack, sine, sineSound)->Arg (1)->Arg (64)->Arg (512)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderThroughOneTrack, saw, sawSound)->Arg (64)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderThroughOneTrack, square, squareSound)->Arg (64)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderThroughOneTrack, equation, equationSound)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
// One pass is enough: it already averages over 10000 voices, and a further pass would overwrite
// the counters.
BENCHMARK_CAPTURE (voiceMemory, oscillator, sineSound)->Iterations (1);
BENCHMARK_CAPTURE (voiceMemory, equation, equationSound)->Iterations (1);
