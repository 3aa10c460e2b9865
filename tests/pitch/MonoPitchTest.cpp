#include "pitch/MonoPitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
    double midi (double frequency)   { return 69.0 + 12.0 * std::log2 (frequency / 440.0); }

    std::vector<SparseHMM::Candidates> steady (double frequency, double probability, size_t frames)
    {
        return std::vector<SparseHMM::Candidates> (frames, { { midi (frequency), probability } });
    }
}

TEST (MonoPitch, ModelSpansFourOctavesWithTriangularSteps)
{
    const MonoPitchHMM hmm;

    EXPECT_EQ (hmm.initialProbs.size(), 480u);
    EXPECT_EQ (hmm.transitionProbs.size(), 10440u);
    EXPECT_NEAR (hmm.binFrequencies[239], 869.89, 0.01);
    EXPECT_EQ (hmm.binFrequencies[240 + 17], -hmm.binFrequencies[17]);

    // From bin 0 the band is cut off at the bottom: bins 0 ... 5 with weights 6 ... 1 over 21,
    // four transitions per target (voiced stay, voiced to unvoiced, unvoiced stay, back).
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (hmm.fromStates[4 * i], 0u);
        EXPECT_EQ (hmm.toStates[4 * i], i);
        EXPECT_NEAR (hmm.transitionProbs[4 * i], (6.0 - (double) i) / 21.0 * 0.99, 1.0e-12);
        EXPECT_EQ (hmm.toStates[4 * i + 1], i + 240);
        EXPECT_EQ (hmm.fromStates[4 * i + 2], 240u);
    }

    EXPECT_NEAR (hmm.transitionProbs[0], 0.282857, 1.0e-6);
}

TEST (MonoPitch, ObservationsShareTheProbabilityBetweenBinsAndUnvoicedStates)
{
    const MonoPitchHMM hmm;

    auto unvoiced = [&] (const SparseHMM::Candidates& c) { return hmm.frameObservations (c)[300]; };
    auto voicedSum = [&] (const SparseHMM::Candidates& c)
    {
        const auto o = hmm.frameObservations (c);
        return std::accumulate (o.begin(), o.begin() + 240, 0.0);
    };

    EXPECT_EQ (hmm.frameObservations ({}).size(), 481u);
    EXPECT_DOUBLE_EQ (unvoiced ({}), 1.0 / 240.0);
    EXPECT_EQ (voicedSum ({}), 0.0);

    const SparseHMM::Candidates two { { midi (110.0), 0.5 }, { midi (220.0), 0.3 } };
    EXPECT_DOUBLE_EQ (unvoiced (two), 0.6 / 240.0);
    EXPECT_DOUBLE_EQ (voicedSum (two), 0.4);

    // At or below 55 Hz a candidate is ignored; one nearest the top bin is dropped.
    EXPECT_DOUBLE_EQ (unvoiced ({ { midi (55.0), 0.9 } }), 1.0 / 240.0);
    EXPECT_DOUBLE_EQ (unvoiced ({ { midi (880.0), 0.9 } }), 1.0 / 240.0);

    // Two candidates in one bin: the later stands in the bin, both count in the sum.
    const auto shared = hmm.frameObservations ({ { midi (220.0), 0.2 }, { midi (220.1), 0.6 } });
    const auto bin = (size_t) (std::max_element (shared.begin(), shared.begin() + 240) - shared.begin());
    EXPECT_DOUBLE_EQ (shared[bin], 0.5 * 0.6);
    EXPECT_DOUBLE_EQ (shared[300], (1.0 - 0.5 * 0.8) / 240.0);
}

TEST (MonoPitch, SmoothedTrackKeepsTheCandidatesOwnFrequency)
{
    const MonoPitch smoother;

    // 230 Hz lies between bins (nearest 231.0 Hz): the track gives 230, not the bin.
    for (auto value : smoother.smoothTrack (steady (230.0, 0.9, 50)))
        EXPECT_NEAR (value, 230.0f, 1.0e-3f);

    // A voiced stretch, then frames without candidates, then a tone above the model's range.
    auto frames = steady (300.0, 0.9, 40);
    frames.resize (80);
    const auto high = steady (900.0, 0.9, 40);
    frames.insert (frames.end(), high.begin(), high.end());

    const auto track = smoother.smoothTrack (frames);
    ASSERT_EQ (track.size(), 120u);
    EXPECT_NEAR (track[10], 300.0f, 1.0e-3f);
    EXPECT_LT (track[70], 0.0f);
    EXPECT_LT (track[110], 0.0f);

    EXPECT_TRUE (smoother.smoothTrack ({}).empty());
}
