// The analysed sample's two costs: how fast a sound is analysed on one worker thread
// ("x_realtime": seconds of sound per second of analysis), and what N resynthesis voices cost
// per block of 512 frames at 48 kHz ("voices_per_core": N × block duration ÷ block time).
#include "BenchSupport.h"

#include "engine/AudioMosaic.h"
#include "engine/GestureAudioSource.h"
#include "support/RenderSettings.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
/** `seconds` of a voice-like sound: a harmonic tone gliding 110 -> 330 Hz, with breath noise
    and a pause every two seconds, as a 32-bit WAV file in memory. */
juce::MemoryBlock soundFile (double seconds)
{
    const auto length = (int) (seconds * renderRate);
    juce::AudioBuffer<float> sound (1, length);
    juce::Random random (7);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto time = i / renderRate;
        const auto frequency = 110.0 * std::pow (3.0, time / seconds);
        phase += juce::MathConstants<double>::twoPi * frequency / renderRate;
        const auto pause = std::fmod (time, 2.0) > 1.8;
        const auto tone = 0.4 * (std::sin (phase) + 0.5 * std::sin (2 * phase) + 0.25 * std::sin (3 * phase));
        sound.setSample (0, i, pause ? 0.0f : (float) tone + 0.02f * (random.nextFloat() - 0.5f));
    }

    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream, renderRate, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (sound, 0, length);
    writer.reset();
    return bytes;
}

AudioMosaic::Ptr analyse (juce::ThreadPool& pool, const juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    AudioMosaic::Ptr mosaic (new AudioMosaic ("bench.wav", std::move (reader), pool, renderRate));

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
        voice->prepareToPlay (renderBlockSize, renderRate);
        voice->setCueLength (gestureSeconds);
        voice->setAudioMosaic (sound);
    }

    juce::AudioBuffer<float> block (2, renderBlockSize), mix (2, renderBlockSize);
    long blocks = 0;

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        // Every voice at its own pitch and place in the gesture, moving on block by block.
        mix.clear();
        for (int i = 0; i < count; ++i)
        {
            const auto t = std::fmod ((double) (blocks + i * 97) * renderBlockSeconds / gestureSeconds, 1.0);
            voices[i]->setHandOver (45.0 + i % 36, 0.5, t);
            voices[i]->getNextAudioBlock ({ &block, 0, renderBlockSize });
            for (int c = 0; c < 2; ++c)
                mix.addFrom (c, 0, block, c, 0, renderBlockSize);
        }
        ++blocks;
        benchmark::DoNotOptimize (mix.getReadPointer (0));
    }

    const auto blockTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count()
                             / (double) state.iterations();
    state.counters["voices_per_core"] = count * renderBlockSeconds / blockTime;
    state.counters["us_per_voice_block"] = blockTime / count * 1.0e6;
}
/** What resynthesis needs at the least: two grains of 0.1 s read from a mono sample at a
    speed, each linearly interpolated and shaped by a Hann table, summed onto two channels. */
struct TwoGrains
{
    static constexpr int grainLength = 4800;
    std::vector<float> hann = [] { std::vector<float> w (grainLength); for (int i = 0; i < grainLength; ++i) w[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / grainLength); return w; }();
    double heads[2] = { 1000.0, 20000.0 };
    int ages[2] = { 0, grainLength / 2 };

    void render (const float* source, int sourceLength, double speed, float* left, float* right) noexcept
    {
        for (int k = 0; k < renderBlockSize; ++k)
        {
            float sum = 0.0f;
            for (int g = 0; g < 2; ++g)
            {
                const auto index = (int) heads[g];
                const auto fraction = (float) (heads[g] - index);
                sum += hann[(size_t) ages[g]] * (source[index] + fraction * (source[index + 1] - source[index]));
                heads[g] += speed;
                if (++ages[g] == grainLength || heads[g] >= sourceLength - 2)
                {
                    ages[g] = 0;
                    heads[g] = std::fmod (heads[g] + 997.0, (double) (sourceLength - grainLength * 4));
                }
            }
            left[k] = right[k] = sum * 0.5f;
        }
    }
};

/** 16 resynthesis voices against 16 two-grain anchors over the same mono sample, in the same
    loop: "ratio" = voice time ÷ anchor time. Both start a grain every 50 ms (a voice one per
    crossfade, the anchor two of 0.1 s): "voice_us_per_grain" and "anchor_us_per_grain" are
    their times per grain started. */
void resynthesisAgainstTwoGrains (benchmark::State& state)
{
    constexpr int count = 16;
    constexpr double gestureSeconds = 8.0;
    juce::ThreadPool pool (1);
    const auto sound = analyse (pool, soundFile (4.0));

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (soundFile (4.0), true), true));
    juce::AudioBuffer<float> source (1, (int) reader->lengthInSamples);
    reader->read (&source, 0, source.getNumSamples(), 0, true, false);

    juce::OwnedArray<GestureAudioSource> voices;
    std::vector<TwoGrains> anchors ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.add (new GestureAudioSource ("ResynthFromSampleV2", "bench.wav", {}));
        voice->prepareToPlay (renderBlockSize, renderRate);
        voice->setCueLength (gestureSeconds);
        voice->setAudioMosaic (sound);
    }

    juce::AudioBuffer<float> block (2, renderBlockSize);
    double voiceSeconds = 0.0, anchorSeconds = 0.0;
    long blocks = 0;

    for (auto _ : state)
    {
        anchorSeconds += bench_support::secondsOf ([&]
        {
            for (int i = 0; i < count; ++i)
                anchors[(size_t) i].render (source.getReadPointer (0), source.getNumSamples(), std::pow (2.0, (i % 12) / 12.0),
                                            block.getWritePointer (0), block.getWritePointer (1));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });

        voiceSeconds += bench_support::secondsOf ([&]
        {
            for (int i = 0; i < count; ++i)
            {
                const auto t = 0.1 + 0.8 * std::fmod ((double) (blocks + i * 97) * renderBlockSeconds / gestureSeconds, 1.0);
                voices[i]->setHandOver (45.0 + i % 36, 0.5, t);
                voices[i]->getNextAudioBlock ({ &block, 0, renderBlockSize });
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });
        ++blocks;
    }

    bench_support::reportRatio (state, voiceSeconds, anchorSeconds, (double) state.iterations() * count);

    const auto grains = (double) state.iterations() * count * renderBlockSize / (0.05 * renderRate);
    state.counters["voice_us_per_grain"] = voiceSeconds / grains * 1.0e6;
    state.counters["anchor_us_per_grain"] = anchorSeconds / grains * 1.0e6;
}
} // namespace

BENCHMARK (resynthesisAgainstTwoGrains)->Unit (benchmark::kMicrosecond)->Apply (bench_support::withMinimum);
BENCHMARK (analysisSpeed)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (resynthesisVoices)->Arg (1)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
