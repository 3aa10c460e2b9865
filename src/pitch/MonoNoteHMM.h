#pragma once

#include "pitch/MonoNoteParameters.h"
#include "pitch/SparseHMM.h"

/** A normal distribution over MIDI pitch. */
struct PitchDistribution
{
    double mean = 0.0;
    double deviation = 1.0;
};

/**
    The note model: state 4i + kind for pitch step i (mean pitch 36 + i / 3) and kind 0 attack,
    1 stable, 2 silent, 3 bridge. A note is entered through its attack state, held in its stable
    state and left through silence; a silent state may jump to the attack of any pitch between
    two thirds of a semitone and 13 semitones away, or re-attack its own.
*/
class MonoNoteHMM : public SparseHMM
{
public:
    MonoNoteHMM();

    /** stateCount values: every non-silent state the density of the candidate nearest its
        mean, the pitched states sharing a mass mixed from the prior and the candidates'
        probabilities, every silent state an even share of the rest. */
    std::vector<double> frameObservations (Candidates candidates) const override;

    /** Mean pitch of a state's distribution. */
    double stateMeanPitch (size_t state) const   { return stateDistributions[state].mean; }

    const MonoNoteParameters parameters;
    std::vector<PitchDistribution> stateDistributions;
};
