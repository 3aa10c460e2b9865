#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** Measurements on rendered samples, for tests that check what a block sounds like. */
namespace audio_measures
{
inline std::vector<float> channelSamples (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;

    const auto* data = buffer.getReadPointer (channel, start);
    return { data, data + length };
}

inline float peak (const std::vector<float>& x)
{
    float result = 0.0f;
    for (auto v : x)
        result = std::max (result, std::abs (v));
    return result;
}

inline double mean (const std::vector<float>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += v;
    return x.empty() ? 0.0 : sum / (double) x.size();
}

inline double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += (double) v * v;
    return x.empty() ? 0.0 : std::sqrt (sum / (double) x.size());
}

/** Frequency from the rising zero crossings of the signal around its mean, each crossing placed
    by linear interpolation; 0 with fewer than two crossings. */
inline double frequencyByZeroCrossings (const std::vector<float>& x, double sampleRate)
{
    const auto centre = mean (x);
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < x.size(); ++i)
    {
        const auto a = x[i - 1] - centre, b = x[i] - centre;

        if (a < 0.0 && b >= 0.0)
        {
            const auto position = (double) (i - 1) + a / (a - b);
            if (crossings == 0)
                first = position;
            last = position;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

/** The magnitude of one frequency in the signal (a single DFT bin at any frequency), scaled so
    that a sine of amplitude A gives about A. */
inline double magnitudeAt (const std::vector<float>& x, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (size_t i = 0; i < x.size(); ++i)
    {
        re += x[i] * std::cos (w * (double) i);
        im -= x[i] * std::sin (w * (double) i);
    }

    return 2.0 * std::sqrt (re * re + im * im) / (double) x.size();
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace audio_measures
