#pragma once

#include <cstddef>
#include <vector>

/**
    The stateless numeric steps of the probabilistic Yin method, over plain arrays of double.
    Lags are in samples; a frame of 2W samples gives W values, one per lag 0 ... W - 1.
*/
namespace YinUtil
{
    /** Number of thresholds (0.01, 0.02, ... 1.00) in every prior distribution. */
    constexpr size_t thresholdCount = 100;

    /** Prior distribution number `distribution` over the thresholds: 0 uniform, 1-4 Beta(2, b)
        with means 0.10, 0.15, 0.20 and 0.25, 5-7 all weight at 0.10, 0.15 and 0.20. Any other
        number gives the uniform table. The tables are made once and never change. */
    const std::vector<float>& thresholdPrior (size_t distribution);

    /** Fills out[0 ... W-1] with the difference function of in[0 ... 2W-1]. Allocates its
        work buffers per call; the analyser keeps a YinDifference instead. W = 0 does nothing. */
    void differenceFunction (const double* in, double* out, size_t W);

    /** Cumulative mean normalisation in place: buffer[0] = 1, and buffer[tau] is divided by the
        mean of buffer[1 ... tau] (left at 1 while that sum is exactly 0). */
    void cumulativeMeanNormalise (double* buffer, size_t W);

    /** The probability that each lag is the period: every threshold of the prior claims the
        first dip below it (from lag 2 on) with its weight, and the lowest dip after lag 2 gets a
        hundredth of what no threshold claimed. */
    std::vector<double> dipProbabilities (const double* buffer, size_t distribution, size_t W);

    /** The lag moved to the vertex of the parabola through its neighbours. At the edges, or
        where the parabola is flat or its vertex lies more than one lag away (no true minimum),
        a whole lag is returned, so the result is always finite and within one lag. */
    double refineLag (const double* buffer, size_t lag, size_t W);
}
