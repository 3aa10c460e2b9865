// One oscillator voice's block (512 frames at 48 kHz, two channels, a steady pitch, the gain
// held) against what its algorithm allows, timed side by side in the same loop: the sine voice
// against a wavetable sine with linear interpolation, the equation voice against the same
// expression compiled as C++. "ratio" = voice time ÷ anchor time.
#include "BenchSupport.h"

#include "engine/GestureAudioSource.h"
#include "support/RenderSettings.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int anchorVoiceCount = 16;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** The anchors keep what a voice keeps: a phase, an increment, a gain, two channels. */
struct AnchorVoice
{
    double phase = 0.0, increment = 0.0;
    float gain = 0.05f;
};

/** A 4096-point table with linear interpolation (-130 dB off the exact sine). */
struct SineTable
{
    static constexpr int size = 4096;
    std::vector<float> values = [] { std::vector<float> t (size + 1); for (int i = 0; i <= size; ++i) t[(size_t) i] = (float) std::sin (twoPi * i / size); return t; }();

    void render (AnchorVoice& v, float* left, float* right) const noexcept
    {
        const auto scale = size / twoPi;
        for (int k = 0; k < renderBlockSize; ++k)
        {
            const auto position = v.phase * scale;
            const auto index = (int) position;
            const auto fraction = (float) (position - index);
            const auto value = values[(size_t) index] + fraction * (values[(size_t) index + 1] - values[(size_t) index]);
            left[k] = right[k] = value * 0.1f * v.gain;
            v.phase += v.increment;
            if (v.phase >= twoPi)
                v.phase -= twoPi;
        }
    }
};

void renderExpression (AnchorVoice& v, float* left, float* right) noexcept
{
    for (int k = 0; k < renderBlockSize; ++k)
    {
        const auto x = v.phase;
        const auto value = std::sin (x) * 0.5 + std::sin (2 * x) * 0.25;
        left[k] = right[k] = (float) (0.1 * value) * v.gain;
        v.phase += v.increment;
        if (v.phase >= twoPi)
            v.phase -= twoPi;
    }
}

template <typename Anchor>
void voiceAgainstAnchor (benchmark::State& state, const char* file, const char* expression, Anchor&& anchor)
{
    juce::OwnedArray<GestureAudioSource> subjects;
    std::vector<AnchorVoice> anchors ((size_t) anchorVoiceCount);

    for (int i = 0; i < anchorVoiceCount; ++i)
    {
        auto* voice = subjects.add (new GestureAudioSource ("BasicOscillator", file, expression));
        voice->prepareToPlay (renderBlockSize, renderRate);
        voice->setCueLength (3600.0);
        voice->setHandOver (48.0 + i, 0.5, 0.5);
        anchors[(size_t) i].increment = 440.0 * std::pow (2.0, (48.0 + i - 69.0) / 12.0) / renderRate * twoPi;
    }

    juce::AudioBuffer<float> block (2, renderBlockSize);
    const juce::AudioSourceChannelInfo info (&block, 0, renderBlockSize);

    // The voices glide up from 1 Hz in their first block: past it before timing.
    for (auto* voice : subjects)
        voice->getNextAudioBlock (info);

    double subjectSeconds = 0.0, anchorSeconds = 0.0;

    for (auto _ : state)
    {
        anchorSeconds += bench_support::secondsOf ([&]
        {
            for (auto& a : anchors)
                anchor (a, block.getWritePointer (0), block.getWritePointer (1));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });

        subjectSeconds += bench_support::secondsOf ([&]
        {
            for (auto* voice : subjects)
                voice->getNextAudioBlock (info);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });
    }

    bench_support::reportRatio (state, subjectSeconds, anchorSeconds, (double) state.iterations() * anchorVoiceCount);
}

void sineVoice (benchmark::State& state)
{
    const SineTable table;
    voiceAgainstAnchor (state, "Basic\\Sine.txt", "", [&table] (AnchorVoice& v, float* l, float* r) { table.render (v, l, r); });
}

void equationVoice (benchmark::State& state)
{
    voiceAgainstAnchor (state, "Basic\\Expr.txt", "sin(x)*0.5+sin(2*x)*0.25", renderExpression);
}

// The saw and the square have no anchor of their own: against the same wavetable sine, to give
// their cost in the same units.
void sawVoice (benchmark::State& state)
{
    const SineTable table;
    voiceAgainstAnchor (state, "Basic\\Saw.txt", "", [&table] (AnchorVoice& v, float* l, float* r) { table.render (v, l, r); });
}

void squareVoice (benchmark::State& state)
{
    const SineTable table;
    voiceAgainstAnchor (state, "Basic\\Square.txt", "", [&table] (AnchorVoice& v, float* l, float* r) { table.render (v, l, r); });
}
} // namespace

BENCHMARK (sineVoice)->Unit (benchmark::kMicrosecond)->Apply (bench_support::withMinimum);
BENCHMARK (sawVoice)->Unit (benchmark::kMicrosecond)->Apply (bench_support::withMinimum);
BENCHMARK (squareVoice)->Unit (benchmark::kMicrosecond)->Apply (bench_support::withMinimum);
BENCHMARK (equationVoice)->Unit (benchmark::kMicrosecond)->Apply (bench_support::withMinimum);
