/*
 * Models pitch as voiced bins followed by an equal number of unvoiced ones, each pair sharing a
 * frequency that differs only in sign. The constructor lays out the bins and links each to its
 * neighbours in both halves; frameObservations then places a frame's candidates on the bins by
 * frequency, so it needs that table filled and ascending.
 */
#include "pitch/MonoPitchHMM.h"

#include <cmath>

MonoPitchHMM::MonoPitchHMM()
{
    binFrequencies.resize (2 * binCount);

    for (size_t k = 0; k < binCount; ++k)
    {
        binFrequencies[k] = lowestFrequency * std::pow (2.0, (double) k / (double) (12 * binsPerSemitone));
        binFrequencies[k + binCount] = -binFrequencies[k];
    }

    // Only the equality of the initial values matters: the decoding normalises the first frame.
    initialProbs.assign (2 * binCount, (double) binCount * 0.5);

    const auto half = jumpWidth / 2;

    for (size_t a = 0; a < binCount; ++a)
    {
        // A triangle peaking at half + 1 on bin a, cut off (not reshaped) at the ends.
        const auto lowest = (long) a - (long) half;
        // Tested before subtracting, as the unsigned difference would wrap around near the bottom
        // bin.
        const auto first = a > half ? a - half : 0;
        const auto last = a < binCount - half ? a + half : binCount - 1;

        auto weight = [&] (size_t i)
        {
            // The falling side comes to a + half + 1 - i, which reaches 1 on bin a + half.
            return (double) (i <= a ? (long) i - lowest + 1 : 2 * (long) a - lowest - (long) i + 1);
        };

        double weightSum = 0.0;
        for (auto i = first; i <= last; ++i)
            weightSum += weight (i);

        for (auto i = first; i <= last; ++i)
        {
            // Dividing by the cut sum keeps each state's outgoing probabilities at a total of 1.
            const auto share = weight (i) / weightSum;
            addTransition (a, i, share * stayProbability);
            addTransition (a, i + binCount, share * (1.0 - stayProbability));
            addTransition (a + binCount, i + binCount, share * stayProbability);
            addTransition (a + binCount, i, share * (1.0 - stayProbability));
        }
    }
}

std::vector<double> MonoPitchHMM::frameObservations (Candidates candidates) const
{
    std::vector<double> out (2 * binCount + 1, 0.0);
    double pitchedSum = 0.0;

    for (const auto& [pitch, probability] : candidates)
    {
        const auto frequency = 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0);

        // The negated form also skips a frequency that is not a number.
        if (! (frequency > lowestFrequency))
            continue;

        // Walk up the bins until the distance rises: the bin before is the nearest.
        auto previousDistance = 1000.0;

        for (size_t k = 0; k < binCount; ++k)
        {
            const auto distance = std::abs (frequency - binFrequencies[k]);

            if (k > 0 && distance > previousDistance)
            {
                out[k - 1] = probability;
                pitchedSum += probability;
                break;
            }

            previousDistance = distance;
        }
    }

    const auto weighted = candidateWeight * pitchedSum;

    for (size_t k = 0; k < binCount; ++k)
    {
        if (pitchedSum > 0.0)
            out[k] *= weighted / pitchedSum;

        // With no candidate placed, weighted is 0 and every unvoiced bin gets 1 / binCount.
        out[k + binCount] = (1.0 - weighted) / (double) binCount;
    }

    return out;
}
