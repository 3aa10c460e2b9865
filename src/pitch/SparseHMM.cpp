/*
 * Finds the most likely state path through a hidden Markov model by the Viterbi method, visiting
 * only the transitions that were added. decodePath and decodeCandidates differ in where a frame's
 * observations come from; both hand decode a callback that it asks for one frame at a time. The
 * size of initialProbs fixes the number of states, and transitions must only name states below it.
 */
#include "pitch/SparseHMM.h"

#include <algorithm>
#include <iostream>

namespace
{
    // A frame shorter than the state count gives 0 for the missing states, so an empty one ends in
    // the uniform restart of normaliseOrRestart.
    double observation (const std::vector<double>& frame, size_t state)
    {
        return state < frame.size() ? frame[state] : 0.0;
    }

    void warnOfVanishingFrame (size_t frame)
    {
        std::cerr << "WARNING: Viterbi has been fed some zero probabilities, at least they become zero at frame "
                  << frame << " in combination with the model." << std::endl;
    }

    // Divides values by their sum and returns the scale factor, or restarts from the uniform
    // distribution (scale 1) when nothing is left, which also catches NaN sums.
    double normaliseOrRestart (std::vector<double>& values, size_t frame)
    {
        double sum = 0.0;
        for (auto v : values)
            sum += v;

        if (sum > 0.0)
        {
            // Values 0.2 and 0.6 become 0.25 and 0.75 with scale 1.25. Without this the products
            // would shrink toward 0 over a long input.
            for (auto& v : values)
                v /= sum;

            return 1.0 / sum;
        }

        warnOfVanishingFrame (frame);
        std::fill (values.begin(), values.end(), 1.0 / (double) values.size());
        return 1.0;
    }
}

std::vector<double> SparseHMM::frameObservations (Candidates) const
{
    return {};
}

void SparseHMM::addTransition (size_t from, size_t to, double probability)
{
    // One index across the three arrays is one transition, so they must grow together.
    fromStates.push_back (from);
    toStates.push_back (to);
    transitionProbs.push_back (probability);
}

std::vector<int> SparseHMM::decodePath (const std::vector<std::vector<double>>& observations,
                                        std::vector<double>* scale) const
{
    return decode (observations.size(), [&] (size_t t) { return observations[t]; }, scale);
}

std::vector<int> SparseHMM::decodeCandidates (const std::vector<Candidates>& frames) const
{
    return decode (frames.size(), [&] (size_t t) { return frameObservations (frames[t]); }, nullptr);
}

std::vector<int> SparseHMM::decode (size_t frameCount,
                                    const std::function<std::vector<double> (size_t)>& observe,
                                    std::vector<double>* scale) const
{
    const auto stateCount = initialProbs.size();

    if (frameCount == 0 || stateCount == 0)
        return {};

    std::vector<int> path (frameCount, (int) stateCount - 1);
    std::vector<std::vector<int>> backPointers (frameCount, std::vector<int> (stateCount, 0));

    std::vector<double> previous (stateCount), current (stateCount, 0.0);
    auto observations = observe (0);

    for (size_t s = 0; s < stateCount; ++s)
        previous[s] = initialProbs[s] * observation (observations, s);

    auto appendScale = [scale] (double factor) { if (scale != nullptr) scale->push_back (factor); };
    appendScale (normaliseOrRestart (previous, 0));

    const auto transitionCount = transitionProbs.size();

    for (size_t t = 1; t < frameCount; ++t)
    {
        auto& back = backPointers[t];

        // Strictly greater: the earliest transition keeps a tie, and one worth 0 or less never wins.
        for (size_t k = 0; k < transitionCount; ++k)
        {
            const auto from = fromStates[k], to = toStates[k];
            const auto value = previous[from] * transitionProbs[k];

            // With previous values 0.6 and 0.4, a transition 0 to 1 worth 0.1 gives 0.06 and 1 to
            // 1 worth 0.9 gives 0.36, so state 1 points back to 1.
            if (value > current[to])
            {
                current[to] = value;
                back[to] = (int) from;
            }
        }

        observations = observe (t);

        // Applied after the search because the factor is the same for every path into s and cannot
        // change which one wins.
        for (size_t s = 0; s < stateCount; ++s)
            current[s] *= observation (observations, s);

        appendScale (normaliseOrRestart (current, t));
        std::swap (previous, current);
        // After the swap current holds the older frame; unless it is zeroed, old values could beat
        // the new ones.
        std::fill (current.begin(), current.end(), 0.0);
    }

    double best = 0.0;

    for (size_t s = 0; s < stateCount; ++s)
    {
        if (previous[s] > best)
        {
            best = previous[s];
            path[frameCount - 1] = (int) s;
        }
    }

    // Row t names the best state at t - 1, so the walk runs backwards and row 0 is never read.
    for (size_t t = frameCount - 1; t > 0; --t)
        path[t - 1] = backPointers[t][(size_t) path[t]];

    return path;
}
