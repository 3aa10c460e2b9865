/*
 * Turns a frame's difference function into a probability per lag and places a dip between whole
 * lags. The steps work on one array and depend on their order: the difference is filled in,
 * cumulativeMeanNormalise rescales it in place, then dipProbabilities and refineLag only read it.
 * The prior and threshold tables are built on first use and stay constant, so the references
 * handed out remain valid.
 */
#include "pitch/YinUtil.h"

#include "pitch/YinDifference.h"

#include <array>
#include <cmath>
#include <numeric>

namespace
{
    using PriorTable = std::vector<float>;

    PriorTable uniformPrior()
    {
        // This weight fits exactly 100 thresholds (100 * 0.01 = 1); another thresholdCount would
        // need another weight.
        return PriorTable (YinUtil::thresholdCount, 0.01f);
    }

    // Beta(2, beta) at t = 0.01 ... 1.00, normalised and rounded to six decimals, so the far
    // tail is exactly zero.
    PriorTable betaPrior (double beta)
    {
        std::vector<double> density (YinUtil::thresholdCount);

        for (size_t i = 0; i < density.size(); ++i)
        {
            const auto t = 0.01 * (double) (i + 1);
            // The constant factor of the Beta density is left out because dividing by the sum
            // cancels it.
            density[i] = t * std::pow (1.0 - t, beta - 1.0);
        }

        const auto sum = std::accumulate (density.begin(), density.end(), 0.0);
        PriorTable table (density.size());

        for (size_t i = 0; i < density.size(); ++i)
            table[i] = (float) (std::round (density[i] / sum * 1.0e6) / 1.0e6);

        return table;
    }

    PriorTable singleThresholdPrior (size_t index)
    {
        PriorTable table (YinUtil::thresholdCount, 0.0f);
        table[index] = 1.0f;
        return table;
    }

    const std::array<PriorTable, 8>& priorTables()
    {
        // The position is the distribution number. Beta(2, b) has mean 2 / (2 + b), so 18 gives
        // 0.10 and 34/3 gives 0.15; index i stands for threshold 0.01 * (i + 1), so 9 selects
        // 0.10.
        static const std::array<PriorTable, 8> tables {
            uniformPrior(),
            betaPrior (18.0), betaPrior (34.0 / 3.0), betaPrior (8.0), betaPrior (6.0),
            singleThresholdPrior (9), singleThresholdPrior (14), singleThresholdPrior (19)
        };
        return tables;
    }

    const std::array<float, YinUtil::thresholdCount>& thresholds()
    {
        static const auto list = []
        {
            std::array<float, YinUtil::thresholdCount> t {};
            for (size_t i = 0; i < t.size(); ++i)
                t[i] = (float) (0.01 + 0.01 * (double) i);
            return t;
        }();
        return list;
    }
}

const std::vector<float>& YinUtil::thresholdPrior (size_t distribution)
{
    const auto& tables = priorTables();
    return tables[distribution < tables.size() ? distribution : 0];
}

void YinUtil::differenceFunction (const double* in, double* out, size_t W)
{
    if (W == 0)
        return;

    YinDifference (W).compute (in, out);
}

void YinUtil::cumulativeMeanNormalise (double* buffer, size_t W)
{
    if (W == 0)
        return;

    buffer[0] = 1.0;
    double running = 0.0;

    for (size_t tau = 1; tau < W; ++tau)
    {
        running += buffer[tau];
        // Differences 4 and 2 at lags 1 and 2 become 4 * 1/4 = 1 and 2 * 2/6 = 0.67. An all-zero
        // difference stays at 1, which no threshold claims because the test there is strict.
        buffer[tau] = running == 0.0 ? 1.0 : buffer[tau] * ((double) tau / running);
    }
}

std::vector<double> YinUtil::dipProbabilities (const double* buffer, size_t distribution, size_t W)
{
    std::vector<double> result (W, 0.0);
    const auto& weights = thresholdPrior (distribution);
    const auto& threshold = thresholds();

    size_t tau = 2;
    size_t current = thresholdCount - 1;   // the highest threshold first
    // Above the highest threshold, so the first claimed dip past lag 2 replaces it.
    float minValue = 42.0f;
    size_t minLag = 0;

    // Each turn either lowers the threshold or advances the lag, never going back. If the first
    // dip found has value 0.055 and nothing later is lower, the uniform prior gives it the 95
    // thresholds from 1.00 to 0.06, or 0.95; the remaining 0.05 adds 0.0005 below.
    while (tau < W)
    {
        if (threshold[current] > buffer[tau])
        {
            // Walks down to the bottom of the dip; a slope still falling at the end of the array
            // stops at lag W - 1.
            while (tau + 1 < W && buffer[tau] > buffer[tau + 1])
                ++tau;

            if (minValue > buffer[tau] && tau > 2)
            {
                minValue = (float) buffer[tau];
                minLag = tau;
            }

            result[tau] += weights[current];

            // The same dip is tried against the next lower threshold.
            if (current == 0)
                break;

            --current;
        }
        else
        {
            ++tau;
        }
    }

    const auto rest = 1.0 - std::accumulate (result.begin(), result.end(), 0.0);

    if (minLag != 0)
        result[minLag] += 0.01 * rest;

    return result;
}

double YinUtil::refineLag (const double* buffer, size_t lag, size_t W)
{
    if (lag >= W)
        return (double) lag;

    const auto left  = lag >= 1 ? lag - 1 : lag;
    const auto right = lag + 1 < W ? lag + 1 : lag;

    if (left == lag)
        return buffer[right] >= buffer[lag] ? (double) lag : (double) right;

    if (right == lag)
        return buffer[left] >= buffer[lag] ? (double) lag : (double) left;

    const auto s0 = (float) buffer[left];
    const auto s1 = (float) buffer[lag];
    const auto s2 = (float) buffer[right];
    // Negative for a minimum. Values 0.5, 0.1, 0.3 give 2 * (0.2 - 0.8) = -1.2, and the shift (0.3
    // - 0.5) / -1.2 is about +0.17, towards the lower neighbour.
    const auto denominator = 2.0f * (2.0f * s1 - s2 - s0);

    // A flat neighbourhood, or one that is no minimum, would give an infinite or far-away lag
    // and so a non-finite or wild frequency: keep the whole lag there. For a true minimum the
    // vertex lies within half a lag, so those results are untouched.
    if (denominator == 0.0f)
        return (double) lag;

    const auto refined = (double) ((float) lag + (s2 - s0) / denominator);

    if (! std::isfinite (refined) || std::abs (refined - (double) lag) > 1.0)
        return (double) lag;

    return refined;
}
