/*
 * Runs the probabilistic YIN analysis on single frames of generated tones and checks its
 * candidates, pairs of frequency and probability, and its salience, which has half as many entries
 * as the frame. Pitch errors are measured in cents. Silence, non-finite samples, threshold choices
 * and changes of frame size are covered too.
 */
#include "pitch/Yin.h"
#include "pitch/YinUtil.h"
#include "pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using namespace pitchtest;

namespace
{
    // The signal must hold at least size samples: the end iterator is not checked.
    std::vector<double> frameOf (const std::vector<float>& signal, size_t size = 2048)
    {
        return { signal.begin(), signal.begin() + (std::ptrdiff_t) size };
    }
}

TEST (Yin, SilenceAndNonFiniteFramesHaveNoCandidates)
{
    Yin yin (2048, 44100);
    auto frame = frameOf (sine (220.0, 0.1));

    // The temporary frame lives until the end of this statement, long enough for the call that
    // reads its pointer.
    const auto silent = yin.analyseProbabilistic (std::vector<double> (2048, 0.0).data());
    EXPECT_TRUE (silent.candidates.empty());
    EXPECT_EQ (silent.salience, std::vector<double> (1024, 0.0));

    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // The infinity overwrites the NaN, so each run has exactly one bad sample in a tone that
        // is otherwise sound.
        frame[700] = bad;
        const auto result = yin.analyseProbabilistic (frame.data());
        EXPECT_TRUE (result.candidates.empty());
        EXPECT_EQ (result.salience.size(), 1024u);
    }
}

TEST (Yin, PureToneGivesOneCandidateHoldingTheWholePrior)
{
    Yin yin (2048, 44100);
    const auto result = yin.analyseProbabilistic (frameOf (sine (220.0, 0.1)).data());

    ASSERT_EQ (result.candidates.size(), 1u);
    EXPECT_NEAR (result.candidates[0].second, 0.999997, 1.0e-6);   // the sum of table 2
    EXPECT_LT (std::abs (cents (result.candidates[0].first, 220.0)), 0.5);
    EXPECT_NEAR (std::accumulate (result.salience.begin(), result.salience.end(), 0.0), 0.999997, 1.0e-6);
}

TEST (Yin, HarmonicToneIsMostProbableAtItsFundamental)
{
    Yin yin (2048, 44100);
    const auto result = yin.analyseProbabilistic (frameOf (tone ([] (double) { return 110.0; }, 0.1, 1, 10)).data());

    ASSERT_FALSE (result.candidates.empty());
    // Several candidates are allowed here; only the most probable one has to be the fundamental.
    const auto best = std::max_element (result.candidates.begin(), result.candidates.end(),
                                        [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LT (std::abs (cents (best->first, 110.0)), 0.5);
}

TEST (Yin, ThresholdDistributionIsTruncated)
{
    Yin yin (2048, 44100);

    // Fractions are cut off, and negative values and NaN select 0; the setter returns 0 for all of
    // them.
    for (const auto& [value, selected] : { std::pair { 2.7f, 2u }, std::pair { 6.0f, 6u }, std::pair { -1.0f, 0u },
                                           std::pair { std::numeric_limits<float>::quiet_NaN(), 0u } })
    {
        EXPECT_EQ (yin.setThresholdDistribution (value), 0);
        EXPECT_EQ (yin.getThresholdDistribution(), selected) << value;
    }

    // The single threshold of 0.15 gives the tone's dip the whole weight.
    yin.setThresholdDistribution (6.0f);
    const auto result = yin.analyseProbabilistic (frameOf (sine (220.0, 0.1)).data());
    ASSERT_EQ (result.candidates.size(), 1u);
    EXPECT_EQ (result.candidates[0].second, 1.0);
}

TEST (Yin, FrameSizeCanChangeBetweenFrames)
{
    Yin yin (2048, 44100);
    const auto signal = sine (441.0, 0.1);

    // A larger frame, one that is not a power of two, then the starting size again. At 441 Hz the
    // period is 100 samples, well inside even the 500 lags of the smallest.
    for (size_t size : { 4096u, 1000u, 2048u })
    {
        // Has to come before the analysis, which gets a bare pointer and cannot see the frame's
        // length.
        yin.setFrameSize (size);
        const auto result = yin.analyseProbabilistic (frameOf (signal, size).data());
        EXPECT_EQ (result.salience.size(), size / 2);
        ASSERT_EQ (result.candidates.size(), 1u) << size;
        EXPECT_LT (std::abs (cents (result.candidates[0].first, 441.0)), 0.5) << size;
    }
}
