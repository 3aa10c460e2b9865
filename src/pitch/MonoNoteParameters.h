#pragma once

#include <cstddef>

/**
    The constants of the note model: 129 pitch steps of a third of a semitone from MIDI 36
    (about 65 Hz to 769 Hz), each with an attack, a stable, a silent and a bridge state.
*/
class MonoNoteParameters
{
public:
    MonoNoteParameters() = default;
    virtual ~MonoNoteParameters() = default;

    size_t lowestPitch = 36;
    size_t stepsPerSemitone = 3;
    size_t semitoneCount = 43;
    size_t statesPerStep = 4;
    size_t stateCount = stepsPerSemitone * semitoneCount * statesPerStep;

    double attackStay = 0.5;
    double stableStay = 0.999;
    double stableToSilent = 0.005;
    double silentStay = 0.5;
    double jumpSigma = 0.7;       ///< of the jump weights, in semitones
    double jumpLimit = 13.0;      ///< jumps are shorter than this, in semitones
    double bridgeStay = 0.99;
    double pitchedPrior = 0.7;
    double priorMix = 0.5;
    double jumpMinimum = 0.5;     ///< jumps other than to the same pitch are longer than this
    double attackSigma = 5.0;
    double stableSigma = 0.9;
    double bridgeSigma = 5.0;
    double candidateWeight = 0.1; ///< exponent applied to a candidate's probability

    /** Number of pitch steps (129). */
    size_t pitchStepCount() const noexcept   { return stepsPerSemitone * semitoneCount; }
};
