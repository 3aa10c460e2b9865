/*
 * Checks the Viterbi decoder in two ways: random small models are compared with a brute-force
 * search over every path, and hand-built models pin down ties, negative transitions, single frames
 * and frames where all probability vanishes. ListedModel hands the same probabilities to the
 * decoder and to bestPathByEnumeration. Warnings are read from captured stderr.
 */
#include "pitch/SparseHMM.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // A model built from lists, with no observation function of its own.
    struct ListedModel : SparseHMM
    {
        // Transitions are added in list order, which the tie test relies on.
        ListedModel (std::vector<double> initial, std::vector<std::tuple<size_t, size_t, double>> transitions)
        {
            initialProbs = std::move (initial);
            for (const auto& [from, to, p] : transitions)
                addTransition (from, to, p);
        }
    };

    // The whole text is compared, newline included, so a second warning or another frame number
    // fails the test.
    const std::string warningAt (int frame)
    {
        return "WARNING: Viterbi has been fed some zero probabilities, at least they become zero at frame "
               + std::to_string (frame) + " in combination with the model.\n";
    }

    // Every path tried, its probability multiplied out along the listed transitions.
    std::vector<int> bestPathByEnumeration (const SparseHMM& model, const std::vector<std::vector<double>>& observations)
    {
        // Needs at least one frame, since path[0] is read at once. The cost is states to the power
        // of frames: 4 states and 5 frames give 1024 paths.
        const auto states = model.initialProbs.size(), frames = observations.size();
        std::vector<int> path (frames, 0), best;
        // Starts below zero so that a path of probability 0 is still recorded and the result is
        // not left empty.
        double bestValue = -1.0;

        for (;;)
        {
            double value = model.initialProbs[(size_t) path[0]] * observations[0][(size_t) path[0]];

            for (size_t t = 1; t < frames; ++t)
            {
                // A pair with no listed transition, or only negative ones, counts as 0.
                double step = 0.0;
                for (size_t k = 0; k < model.transitionProbs.size(); ++k)
                    if (model.fromStates[k] == (size_t) path[t - 1] && model.toStates[k] == (size_t) path[t])
                        step = std::max (step, model.transitionProbs[k]);

                value *= step * observations[t][(size_t) path[t]];
            }

            if (value > bestValue)
            {
                bestValue = value;
                best = path;
            }

            // Counts like an odometer whose first frame turns fastest: with 4 states, { 3, 0, 0 }
            // becomes { 0, 1, 0 }. Once every digit has wrapped, t reaches frames.
            size_t t = 0;
            while (t < frames && ++path[t] == (int) states)
                path[t++] = 0;

            if (t == frames)
                return best;
        }
    }
}

TEST (SparseHMM, DecodesTheMostLikelyPathOfRandomSparseModels)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<double> uniform (0.05, 1.0);

    for (int model = 0; model < 20; ++model)
    {
        SCOPED_TRACE (model);
        std::vector<std::tuple<size_t, size_t, double>> transitions;

        // Self-transitions are always listed, so each state leads somewhere and, with every draw
        // at least 0.05, no frame can vanish.
        for (size_t from = 0; from < 4; ++from)
            for (size_t to = 0; to < 4; ++to)
                if (from == to || uniform (generator) < 0.6)
                    transitions.emplace_back (from, to, uniform (generator));

        // The initial values need not sum to 1: a common factor does not change which path is
        // best.
        ListedModel hmm ({ uniform (generator), uniform (generator), uniform (generator), uniform (generator) }, transitions);
        std::vector<std::vector<double>> observations (5, std::vector<double> (4));
        for (auto& frame : observations)
            for (auto& o : frame)
                o = uniform (generator);

        std::vector<double> scale;
        EXPECT_EQ (hmm.decodePath (observations, &scale), bestPathByEnumeration (hmm, observations));
        EXPECT_EQ (scale.size(), 5u);
    }
}

TEST (SparseHMM, TiesGoToTheFirstListedTransitionAndNegativeOnesNeverWin)
{
    const std::vector<std::vector<double>> observations { { 1.0, 1.0, 0.0 }, { 0.0, 0.0, 1.0 } };

    // Both ways into state 2 are worth 0.5, so only the list order decides.
    EXPECT_EQ (ListedModel ({ 0.5, 0.5, 0.0 }, { { 1, 2, 1.0 }, { 0, 2, 1.0 } }).decodePath (observations, nullptr),
               (std::vector<int> { 1, 2 }));
    EXPECT_EQ (ListedModel ({ 0.5, 0.5, 0.0 }, { { 0, 2, 1.0 }, { 1, 2, 1.0 } }).decodePath (observations, nullptr),
               (std::vector<int> { 0, 2 }));

    // State 0 is far likelier, but its way to state 2 is negative: the tiny positive one wins.
    EXPECT_EQ (ListedModel ({ 0.99, 0.01, 0.0 }, { { 0, 2, -1.0 }, { 1, 2, 1.0e-9 } }).decodePath (observations, nullptr),
               (std::vector<int> { 1, 2 }));
}

TEST (SparseHMM, SingleFrameIsTheBestProductWithTheLowestStateWinningTies)
{
    const ListedModel hmm ({ 0.2, 0.4, 0.4 }, {});

    // The products are 0.2, 0.24, 0.2 here, then 0.2 three times, then 0, 0.4, 0.4.
    EXPECT_EQ (hmm.decodePath ({ { 1.0, 0.6, 0.5 } }, nullptr), std::vector<int> { 1 });
    EXPECT_EQ (hmm.decodePath ({ { 1.0, 0.5, 0.5 } }, nullptr), std::vector<int> { 0 });
    EXPECT_EQ (hmm.decodePath ({ { 0.0, 1.0, 1.0 } }, nullptr), std::vector<int> { 1 });
    EXPECT_TRUE (hmm.decodePath ({}, nullptr).empty());
}

TEST (SparseHMM, VanishingFrameWarnsOnceAndRestartsUniform)
{
    // Only state 0 leads anywhere (to itself). Frame 1 observes nothing there, so everything
    // vanishes; frame 2 then starts from 1/3 everywhere and state 1 can be reached.
    const ListedModel hmm ({ 1.0, 0.0, 0.0 }, { { 0, 0, 1.0 }, { 1, 1, 1.0 }, { 2, 2, 1.0 } });
    std::vector<double> scale;

    testing::internal::CaptureStderr();
    const auto path = hmm.decodePath ({ { 1.0, 1.0, 1.0 }, { 0.0, 1.0, 1.0 }, { 0.0, 1.0, 0.5 } }, &scale);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), warningAt (1));

    // After the restart the products are 0, 1/3 and 1/6; their sum is 1/2, which makes scale[2]
    // equal to 2.
    EXPECT_EQ (path[2], 1);
    ASSERT_EQ (scale.size(), 3u);
    EXPECT_EQ (scale[1], 1.0);
    EXPECT_DOUBLE_EQ (scale[2], 1.0 / (1.0 / 3.0 + 0.5 / 3.0));

    // The same in the first frame: a warning for frame 0 instead of NaN everywhere.
    scale.clear();
    testing::internal::CaptureStderr();
    // State 0 holds all the initial probability but observes 0. From 1/3 each, frame 1 gives 0,
    // 0.2/3 and 1/3, and state 2 can only have come from itself.
    const auto fromZero = hmm.decodePath ({ { 0.0, 1.0, 1.0 }, { 0.0, 0.2, 1.0 } }, &scale);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), warningAt (0));
    EXPECT_EQ (fromZero, (std::vector<int> { 2, 2 }));
    EXPECT_EQ (scale[0], 1.0);
}
