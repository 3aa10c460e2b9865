#pragma once

#include "pitch/SparseHMM.h"

/**
    The pitch-track model: 240 pitch bins of a fifth of a semitone from 55 Hz (about 55 to
    870 Hz), each with a voiced state k and an unvoiced state k + 240. A step moves at most
    five bins, with a triangular preference for staying, and keeps its voicing with
    probability 0.99.
*/
class MonoPitchHMM : public SparseHMM
{
public:
    MonoPitchHMM();

    /** 2 * binCount + 1 values: each voiced bin holds the probability of the candidate nearest
        to it (scaled by candidateWeight), each unvoiced state the rest spread evenly. Candidates
        at or below lowestFrequency, and those nearest the top bin, are left out. */
    std::vector<double> frameObservations (Candidates candidates) const override;

    const double lowestFrequency = 55.0;
    const size_t binsPerSemitone = 5;
    const size_t binCount = 48 * binsPerSemitone;
    const size_t jumpWidth = 5 * (binsPerSemitone / 2) + 1;
    const double stayProbability = 0.99;
    const double candidateWeight = 0.5;

    /** Frequency of every state in Hz; negative for the unvoiced ones. */
    std::vector<double> binFrequencies;
};
