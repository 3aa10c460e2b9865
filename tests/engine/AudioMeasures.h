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

/** The fundamental frequency of x within a quarter of an octave of `expected`, for sounds of any
    timbre: the lag over which the signal best repeats itself (the least mean squared difference),
    refined over as many whole periods as half the signal holds and between samples by a
    parabola. 0 for silence. */
inline double fundamentalNear (const std::vector<float>& x, double sampleRate, double expected)
{
    const auto n = (int) x.size();
    const auto period = sampleRate / expected;

    const auto difference = [&] (int lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < n; ++i)
        {
            const auto d = (double) x[(size_t) i] - (double) x[(size_t) (i + lag)];
            sum += d * d;
        }
        return sum / (double) (n - lag);
    };

    const auto leastBetween = [&] (int from, int to)
    {
        auto best = from;
        auto least = difference (from);
        for (int lag = from + 1; lag <= to; ++lag)
            if (const auto d = difference (lag); d < least)
            {
                least = d;
                best = lag;
            }
        return best;
    };

    const auto from = std::max (2, (int) (period / 1.19)), to = std::min (n / 2, (int) std::ceil (period * 1.19));
    if (rms (x) == 0.0 || from >= to)
        return 0.0;

    const auto coarse = leastBetween (from, to);
    const auto periods = std::max (1, n / 2 / coarse);
    const auto span = std::max (2, coarse / 4);
    const auto lag = leastBetween (periods * coarse - span, std::min (n - 2, periods * coarse + span));

    const auto before = difference (lag - 1), at = difference (lag), after = difference (lag + 1);
    const auto curvature = before - 2.0 * at + after;
    const auto offset = curvature > 0.0 ? 0.5 * (before - after) / curvature : 0.0;

    return sampleRate * periods / ((double) lag + offset);
}

/** The distance in cents from `reference` to `frequency`. */
inline double centsFrom (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

/** Measures taken in windows of `window` seconds from `from` up to `to` seconds. */
struct WindowedMeasures
{
    std::vector<double> cents;    // of each window's fundamental from its expected frequency
    std::vector<double> levels;   // each window's RMS

    /** x at `sampleRate` measured against `expected` (seconds → Hz) at each window's middle. */
    template <typename Expected>
    WindowedMeasures (const std::vector<float>& x, double sampleRate, double from, double to, double window,
                      Expected&& expected)
    {
        const auto length = (int) std::lround (window * sampleRate);

        for (auto start = from; start + window <= to + 1.0e-9; start += window)
        {
            const auto first = (size_t) std::lround (start * sampleRate);
            if (first + (size_t) length > x.size())
                break;

            const std::vector<float> part (x.begin() + (std::ptrdiff_t) first, x.begin() + (std::ptrdiff_t) (first + (size_t) length));
            const auto reference = expected (start + 0.5 * window);
            cents.push_back (centsFrom (fundamentalNear (part, sampleRate, reference), reference));
            levels.push_back (rms (part));
        }
    }

    double medianCents() const
    {
        auto sorted = cents;
        std::sort (sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }

    /** The window furthest from `reference` cents, signed. */
    double furthestCents (double reference = 0.0) const
    {
        double furthest = 0.0;
        for (auto c : cents)
            if (! (std::abs (c - reference) <= std::abs (furthest)))
                furthest = c - reference;
        return furthest;
    }

    double lowestLevel() const  { return levels.empty() ? 0.0 : *std::min_element (levels.begin(), levels.end()); }
    double highestLevel() const { return levels.empty() ? 0.0 : *std::max_element (levels.begin(), levels.end()); }
};

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace audio_measures
