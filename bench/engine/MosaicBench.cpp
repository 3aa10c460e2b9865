// The analysed sample's two costs: how fast a sound is analysed on one worker thread
// ("x_realtime": seconds of sound per second of analysis), and what N resynthesis voices cost
// per block of 512 frames at 48 kHz ("voices_per_core": N × block duration ÷ block time).
#include <benchmark/benchmark.h>

#include "engine/AudioMosaic.h"
#include "engine/GestureAudioSource.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;

/** `seconds` of a voice-like sound: a harmonic tone gliding 110 -> 330 Hz, with breath noise
    and a pause every two seconds, as a 32-bit WAV file in memory. */
juce::MemoryBlock soundFile (double seconds)
{
    const auto length = (int) (seconds * rate);
    juce::AudioBuffer<float> sound (1, length);
    juce::Random random (7);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto time = i / rate;
        const auto frequency = 110.0 * std::pow (3.0, time / seconds);
        phase += juce::MathConstants<double>::twoPi * frequency / rate;
        const auto pause = std::fmod (time, 2.0) > 1.8;
        const auto tone = 0.4 * (std::sin (phase) + 0.5 * std::sin (2 * phase) + 0.25 * std::sin (3 * phase));
        sound.setSample (0, i, pause ? 0.0f : (float) tone + 0.02f * (random.nextFloat() - 0.5f));
    }

    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream, rate, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (sound, 0, length);
    writer.reset();
    return bytes;
}

AudioMosaic::Ptr analyse (juce::ThreadPool& pool, const juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    AudioMosaic::Ptr mosaic (new AudioMosaic ("bench.wav", std::move (reader), pool, rate));

    while (mosaic->getAnalysisState() != AudioMosaic::Analysed && mosaic->getAnalysisState() != AudioMosaic::Failed)
        std::this_thread::sleep_for (std::chrono::microseconds (100));

    return mosaic;
}

void analysisSpeed (benchmark::State& state)
{
    constexpr double seconds = 10.0;
    const auto bytes = soundFile (seconds);
    juce::ThreadPool pool (1);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto mosaic = analyse (pool, bytes);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        state.counters["x_realtime"] = seconds / elapsed;
        state.counters["regions"] = mosaic->getRegions().size();
    }
}

void resynthesisVoices (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    juce::ThreadPool pool (1);
    const auto sound = analyse (pool, soundFile (4.0));
    constexpr double gestureSeconds = 8.0;

    juce::OwnedArray<GestureAudioSource> voices;
    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.add (new GestureAudioSource ("ResynthFromSampleV2", "bench.wav", {}));
        voice->prepareToPlay (blockSize, rate);
        voice->setCueLength (gestureSeconds);
        voice->setAudioMosaic (sound);
    }

    juce::AudioBuffer<float> block (2, blockSize), mix (2, blockSize);
    long blocks = 0;

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        // Every voice at its own pitch and place in the gesture, moving on block by block.
        mix.clear();
        for (int i = 0; i < count; ++i)
        {
            const auto t = std::fmod ((double) (blocks + i * 97) * blockSeconds / gestureSeconds, 1.0);
            voices[i]->setHandOver (45.0 + i % 36, 0.5, t);
            voices[i]->getNextAudioBlock ({ &block, 0, blockSize });
            for (int c = 0; c < 2; ++c)
                mix.addFrom (c, 0, block, c, 0, blockSize);
        }
        ++blocks;
        benchmark::DoNotOptimize (mix.getReadPointer (0));
    }

    const auto blockTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count()
                             / (double) state.iterations();
    state.counters["voices_per_core"] = count * blockSeconds / blockTime;
    state.counters["us_per_voice_block"] = blockTime / count * 1.0e6;
}
} // namespace

BENCHMARK (analysisSpeed)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (resynthesisVoices)->Arg (1)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
