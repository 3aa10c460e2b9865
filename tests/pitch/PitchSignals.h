#pragma once

// Synthetic signals with a known fundamental, and the measures the pitch tests share.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace pitchtest
{
    constexpr double rate = 44100.0;

    /** A tone whose fundamental follows frequencyAt (Hz at time t), with harmonics firstHarmonic
        to lastHarmonic at amplitudes 1/k, scaled to a peak sum of amplitude. */
    inline std::vector<float> tone (const std::function<double (double)>& frequencyAt, double seconds,
                                    int firstHarmonic = 1, int lastHarmonic = 1, double amplitude = 0.5)
    {
        double norm = 0.0;
        for (int k = firstHarmonic; k <= lastHarmonic; ++k)
            norm += 1.0 / k;

        std::vector<float> out ((size_t) (seconds * rate));
        double phase = 0.0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            double value = 0.0;
            for (int k = firstHarmonic; k <= lastHarmonic; ++k)
                value += std::sin (k * phase) / k;

            out[i] = (float) (amplitude * value / norm);
            phase += 2.0 * M_PI * frequencyAt ((double) i / rate) / rate;
        }

        return out;
    }

    inline std::vector<float> sine (double frequency, double seconds, double amplitude = 0.5)
    {
        return tone ([frequency] (double) { return frequency; }, seconds, 1, 1, amplitude);
    }

    inline std::vector<float> whiteNoise (double seconds, double rms, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::normal_distribution<double> gaussian (0.0, rms);
        std::vector<float> out ((size_t) (seconds * rate));
        for (auto& x : out)
            x = (float) gaussian (generator);
        return out;
    }

    inline void append (std::vector<float>& to, const std::vector<float>& more)
    {
        to.insert (to.end(), more.begin(), more.end());
    }

    inline double cents (double estimate, double truth)
    {
        return 1200.0 * std::log2 (estimate / truth);
    }

    /** Where a frame's estimate belongs: a quarter block after the frame start. */
    inline double frameTime (size_t frame, int blockSize, int stepSize)
    {
        return ((double) frame * stepSize + blockSize / 4) / rate;
    }

    inline double percentile (std::vector<double> values, double fraction)
    {
        std::sort (values.begin(), values.end());
        return values[(size_t) (fraction * (double) (values.size() - 1))];
    }
}
