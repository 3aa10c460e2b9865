#include "pitch/YinUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

TEST (YinUtil, PriorTablesHaveTheirPublishedShape)
{
    struct Case { size_t table; float first[3]; size_t peak; float peakValue; size_t lastNonZero; double sum; };

    for (const auto& c : { Case { 1, { 0.028911f, 0.048656f, 0.061306f }, 5, 0.071877f, 58, 0.999999 },
                           Case { 2, { 0.012614f, 0.022715f, 0.030646f }, 8, 0.047528f, 74, 0.999997 },
                           Case { 3, { 0.006715f, 0.012509f, 0.017463f }, 12, 0.035332f, 85, 0.999998 },
                           Case { 4, { 0.003996f, 0.007596f, 0.010824f }, 16, 0.028135f, 92, 1.000002 } })
    {
        SCOPED_TRACE (c.table);
        const auto& t = YinUtil::thresholdPrior (c.table);
        ASSERT_EQ (t.size(), 100u);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (t[i], c.first[i]);

        const auto peak = (size_t) (std::max_element (t.begin(), t.end()) - t.begin());
        EXPECT_EQ (peak, c.peak);
        EXPECT_EQ (t[peak], c.peakValue);
        EXPECT_GT (t[c.lastNonZero], 0.0f);
        EXPECT_EQ (t[c.lastNonZero + 1], 0.0f);
        EXPECT_NEAR (std::accumulate (t.begin(), t.end(), 0.0), c.sum, 5.0e-7);
    }

    for (const auto& [table, index] : { std::pair { 5u, 9u }, std::pair { 6u, 14u }, std::pair { 7u, 19u } })
    {
        const auto& t = YinUtil::thresholdPrior (table);
        EXPECT_EQ (t[index], 1.0f);
        EXPECT_EQ (std::accumulate (t.begin(), t.end(), 0.0), 1.0);
    }

    EXPECT_EQ (YinUtil::thresholdPrior (0), std::vector<float> (100, 0.01f));
    EXPECT_EQ (YinUtil::thresholdPrior (9), YinUtil::thresholdPrior (0));
}

TEST (YinUtil, DifferenceFunctionMatchesTheDirectSum)
{
    std::mt19937 generator (3);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    // Powers of two and other even transform lengths alike.
    for (size_t w : { 1024u, 500u, 3u, 1u })
    {
        SCOPED_TRACE (w);
        std::vector<double> frame (2 * w), fast (w);
        for (auto& x : frame)
            x = uniform (generator);

        YinUtil::differenceFunction (frame.data(), fast.data(), w);

        for (size_t tau = 0; tau < w; ++tau)
        {
            double direct = 0.0;
            for (size_t k = 0; k < w; ++k)
                direct += (frame[k] - frame[k + tau]) * (frame[k] - frame[k + tau]);

            ASSERT_NEAR (fast[tau], direct, 1.0e-9 * (double) w) << tau;
        }
    }
}

TEST (YinUtil, SilenceNormalisesToOnesAndHasNoDips)
{
    const size_t w = 1024;
    std::vector<double> frame (2 * w, 0.0), buffer (w, -1.0);

    YinUtil::differenceFunction (frame.data(), buffer.data(), w);
    for (auto d : buffer)
        ASSERT_EQ (d, 0.0);

    YinUtil::cumulativeMeanNormalise (buffer.data(), w);
    for (auto d : buffer)
        ASSERT_EQ (d, 1.0);

    for (size_t distribution : { 0u, 2u, 6u })
    {
        const auto p = YinUtil::dipProbabilities (buffer.data(), distribution, w);
        EXPECT_EQ (std::accumulate (p.begin(), p.end(), 0.0), 0.0);
    }
}

TEST (YinUtil, DipProbabilitiesGoToTheFirstDipBelowEachThreshold)
{
    // A normalised curve with a shallow dip at lag 5 (0.305) and a deep one at lag 10 (0.055).
    std::vector<double> buffer (16, 1.0);
    buffer[4] = 0.6; buffer[5] = 0.305; buffer[6] = 0.6;
    buffer[9] = 0.4; buffer[10] = 0.055; buffer[11] = 0.4;

    // A single threshold of 0.15 skips the shallow dip and gives all its weight to the deep one;
    // nothing is left over for the lowest dip.
    const auto single = YinUtil::dipProbabilities (buffer.data(), 6, buffer.size());
    EXPECT_EQ (single[10], 1.0);
    EXPECT_EQ (std::accumulate (single.begin(), single.end(), 0.0), 1.0);

    // Uniform: the thresholds 0.31 ... 1.00 (70 of them) claim the shallow dip, 0.06 ... 0.30
    // (25) the deep one, which also gets a hundredth of the rest.
    const auto uniform = YinUtil::dipProbabilities (buffer.data(), 0, buffer.size());
    EXPECT_NEAR (uniform[5], 0.70, 1.0e-6);
    EXPECT_NEAR (uniform[10], 0.25 + 0.01 * 0.05, 1.0e-6);
    EXPECT_EQ (uniform[0] + uniform[1] + uniform[2], 0.0);
}

TEST (YinUtil, RefineLagStaysFiniteAndWithinOneLag)
{
    // A true minimum: the vertex of the parabola through the three points.
    std::vector<double> parabola (20);
    for (size_t i = 0; i < parabola.size(); ++i)
        parabola[i] = ((double) i - 10.3) * ((double) i - 10.3);

    EXPECT_NEAR (YinUtil::refineLag (parabola.data(), 10, parabola.size()), 10.3, 1.0e-4);

    // Edges give whole lags: the lag itself, or its one neighbour when that is lower.
    EXPECT_EQ (YinUtil::refineLag (parabola.data(), 0, parabola.size()), 1.0);
    EXPECT_EQ (YinUtil::refineLag (parabola.data(), 19, parabola.size()), 18.0);
    const std::vector<double> valley { 0.1, 0.5, 0.5, 0.1 };
    EXPECT_EQ (YinUtil::refineLag (valley.data(), 0, valley.size()), 0.0);
    EXPECT_EQ (YinUtil::refineLag (valley.data(), 3, valley.size()), 3.0);

    // A flat neighbourhood would divide by zero, and a nearly straight slope would move the lag
    // far away: both keep the whole lag.
    const std::vector<double> flat { 1.0, 1.0, 1.0, 1.0 };
    EXPECT_EQ (YinUtil::refineLag (flat.data(), 2, flat.size()), 2.0);

    const std::vector<double> straight { 0.9, 0.5, 0.1000001, -0.3, -0.7 };
    EXPECT_EQ (YinUtil::refineLag (straight.data(), 2, straight.size()), 2.0);
}
