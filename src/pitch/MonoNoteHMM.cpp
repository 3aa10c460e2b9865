/*
 * Builds a sparse hidden Markov model of notes and scores frames against it. The constructor fills
 * the starting probabilities, the pitch distributions and the transitions once; frameObservations
 * then only reads the distributions and parameters, so its calls share no changing state. Both
 * rely on the same numbering, four consecutive states per pitch step, so a change to the order of
 * kinds must be made in both.
 */
#include "pitch/MonoNoteHMM.h"

#include <algorithm>
#include <cmath>

namespace
{
    double normalDensity (double x, double mean, double deviation)
    {
        const auto z = (x - mean) / deviation;
        return std::exp (-0.5 * z * z) / (deviation * std::sqrt (2.0 * M_PI));
    }

    bool isSilentState (size_t state)   { return state % 4 == 2; }
}

MonoNoteHMM::MonoNoteHMM()
{
    const auto& p = parameters;
    const auto steps = p.pitchStepCount();

    stateDistributions.assign (p.stateCount, PitchDistribution {});
    initialProbs.assign (p.stateCount, 0.0);

    // Only silent states can start a path, evenly: 1/129 each, which sums to 1.
    for (size_t s = 0; s < p.stateCount; ++s)
        if (isSilentState (s))
            initialProbs[s] = 1.0 / (double) steps;

    for (size_t i = 0; i < steps; ++i)
    {
        const auto mean = (double) i / (double) p.stepsPerSemitone + (double) p.lowestPitch;
        const auto u = 4 * i;
        stateDistributions[u]     = { mean, p.attackSigma };
        stateDistributions[u + 1] = { mean, p.stableSigma };
        // No density is taken from the silent deviation, since frameObservations skips silent
        // states; the mean still serves stateMeanPitch.
        stateDistributions[u + 2] = { mean, 1.0 };
        stateDistributions[u + 3] = { mean, p.bridgeSigma };
    }

    // The stable state's three ways out would sum to 1 with a remainder of -0.004 for the bridge:
    // a probability cannot be negative, so it is stored as 0. The decoding never takes a
    // transition worth 0 or less, so the decoded paths are the same either way.
    const auto stableToBridge = std::max (0.0, 1.0 - p.stableStay - p.stableToSilent);

    std::vector<size_t> targets;
    std::vector<double> weights;

    for (size_t i = 0; i < steps; ++i)
    {
        const auto u = 4 * i;
        addTransition (u, u, p.attackStay);
        addTransition (u, u + 1, 1.0 - p.attackStay);
        addTransition (u + 1, u + 1, p.stableStay);
        addTransition (u + 1, u + 2, p.stableToSilent);
        addTransition (u + 1, u + 3, stableToBridge);
        addTransition (u + 2, u + 2, p.silentStay);
        addTransition (u + 3, u + 3, p.bridgeStay);

        targets.clear();
        weights.clear();
        double silentSum = 0.0, bridgeSum = 0.0;

        for (size_t j = 0; j < steps; ++j)
        {
            const auto distance = std::abs ((double) i - (double) j) / (double) p.stepsPerSemitone;

            // Neighbouring steps are left out, as 1/3 is below 0.5, while two steps, 2/3, pass.
            // The furthest target is 38 steps away, since 39 steps give exactly 13.
            if (distance == 0.0 || (distance > p.jumpMinimum && distance < p.jumpLimit))
            {
                const auto w = normalDensity (distance, 0.0, p.jumpSigma);
                targets.push_back (j);
                weights.push_back (w);
                silentSum += w;
                // The bridge never jumps to its own pitch, so that weight stays out of its sum and
                // the other shares still add up to 1 - bridgeStay.
                bridgeSum += distance == 0.0 ? 0.0 : w;
            }
        }

        for (size_t n = 0; n < targets.size(); ++n)
        {
            const auto j = targets[n];
            const auto bridgeWeight = j == i ? 0.0 : weights[n];
            // Dividing by the sum over the targets kept makes the row total 1 even near the ends
            // of the range, where fewer steps are in reach.
            addTransition (u + 2, 4 * j, (1.0 - p.silentStay) * weights[n] / silentSum);
            addTransition (u + 3, 4 * j, bridgeSum > 0.0 ? (1.0 - p.bridgeStay) * bridgeWeight / bridgeSum : 0.0);
        }
    }
}

std::vector<double> MonoNoteHMM::frameObservations (Candidates candidates) const
{
    const auto& p = parameters;
    std::vector<double> out (p.stateCount, 0.0);

    double pitchedMass = 0.0;
    for (const auto& candidate : candidates)
        pitchedMass += candidate.second;

    // No candidates give 0.5 * 0.7 = 0.35; candidates summing to 0.8 give 0.35 + 0.4 = 0.75.
    pitchedMass = p.priorMix * p.pitchedPrior + (1.0 - p.priorMix) * pitchedMass;

    double total = 0.0;

    for (size_t s = 0; s < p.stateCount; ++s)
    {
        if (isSilentState (s))
            continue;

        const auto& distribution = stateDistributions[s];

        if (candidates.empty())
        {
            out[s] = 1.0;
        }
        else
        {
            const std::pair<double, double>* nearest = nullptr;
            auto nearestDistance = 10000.0;

            for (const auto& candidate : candidates)
            {
                const auto distance = std::abs (candidate.first - distribution.mean);

                if (distance < nearestDistance)
                {
                    nearestDistance = distance;
                    nearest = &candidate;
                }
            }

            // The exponent of 0.1 flattens the probabilities: 0.01 still weighs about 0.63.
            if (nearest != nullptr)
                out[s] = normalDensity (nearest->first, distribution.mean, distribution.deviation)
                           * std::pow (nearest->second, p.candidateWeight);
        }

        total += out[s];
    }

    const auto silentShare = (1.0 - pitchedMass) / (double) p.pitchStepCount();

    // Scaled by their total, the pitched states sum to pitchedMass and the silent ones to the
    // rest; the test on the total avoids dividing by zero.
    for (size_t s = 0; s < p.stateCount; ++s)
    {
        if (isSilentState (s))
            out[s] = silentShare;
        else
            out[s] = total > 0.0 ? out[s] / total * pitchedMass : 0.0;
    }

    return out;
}
