/*
 * Checks the note model first as bare tables, then through decoding. Two helpers turn a step and a
 * kind into a state number and look up one transition in the sparse lists, and the model tests use
 * them to pin table sizes, jump limits and observation masses. The last test runs a steady pitch
 * through a segmenter and looks at the resulting notes.
 */
#include "pitch/MonoNote.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
    // The probability of the listed transition from -> to, or -1 when there is none.
    double transition (const SparseHMM& hmm, size_t from, size_t to)
    {
        // A linear scan over three parallel lists gives the first match. The result -1 keeps a
        // missing entry apart from one stored with probability 0, a difference the tests below
        // rely on.
        for (size_t k = 0; k < hmm.transitionProbs.size(); ++k)
            if (hmm.fromStates[k] == from && hmm.toStates[k] == to)
                return hmm.transitionProbs[k];
        return -1.0;
    }

    constexpr size_t attack = 0, stable = 1, silent = 2, bridge = 3;
    size_t state (size_t step, size_t kind)   { return 4 * step + kind; }
}

TEST (MonoNote, ModelHasItsStatesAndNoNegativeTransition)
{
    const MonoNoteHMM hmm;

    EXPECT_EQ (hmm.initialProbs.size(), 516u);
    EXPECT_EQ (hmm.transitionProbs.size(), 17293u);

    for (size_t s = 0; s < 516; ++s)
        EXPECT_EQ (hmm.initialProbs[s], s % 4 == silent ? 1.0 / 129.0 : 0.0) << s;

    // The stable state's remainder toward the bridge would be -0.004: it is stored as 0.
    EXPECT_EQ (transition (hmm, state (60, stable), state (60, bridge)), 0.0);
    EXPECT_EQ (*std::min_element (hmm.transitionProbs.begin(), hmm.transitionProbs.end()), 0.0);

    EXPECT_DOUBLE_EQ (hmm.stateMeanPitch (state (60, stable)), 56.0);
}

TEST (MonoNote, SilentAndBridgeStatesJumpBetweenTwoThirdsAndThirteenSemitones)
{
    const MonoNoteHMM hmm;
    const size_t i = 60;

    for (auto kind : { silent, bridge })
    {
        SCOPED_TRACE (kind);
        // One step is a third of a semitone (step 60 is pitch 56, step 72 is pitch 60). Jumps of 1
        // and 39 steps must have no entry at all, since a stored 0 would fail here.
        for (size_t j : { i - 1, i + 1, i - 39, i + 39 })
            EXPECT_LT (transition (hmm, state (i, kind), state (j, attack)), 0.0) << j;

        for (size_t j : { i - 2, i + 2, i - 38, i + 38 })
            EXPECT_GT (transition (hmm, state (i, kind), state (j, attack)), 0.0) << j;
    }

    EXPECT_GT (transition (hmm, state (i, silent), state (i, attack)), 0.0);
    EXPECT_EQ (transition (hmm, state (i, bridge), state (i, attack)), 0.0);
}

TEST (MonoNote, ObservationsSplitAPitchedMassFromThePrior)
{
    const MonoNoteHMM hmm;

    const auto none = hmm.frameObservations ({});
    // 387 is 129 steps times the three pitched kinds; the silent states share the rest.
    EXPECT_NEAR (none[state (10, stable)], 0.35 / 387.0, 1.0e-12);
    EXPECT_NEAR (none[state (10, silent)], 0.65 / 129.0, 1.0e-12);

    const auto one = hmm.frameObservations ({ { 60.0, 0.9 } });
    EXPECT_NEAR (one[state (10, silent)], 0.2 / 129.0, 1.0e-12);
    EXPECT_NEAR (std::accumulate (one.begin(), one.end(), 0.0), 1.0, 1.0e-12);
    EXPECT_GT (one[state (72, stable)], one[state (75, stable)]);   // MIDI 60 is step 72
}

TEST (MonoNote, SteadyPitchSettlesIntoAStableNote)
{
    const MonoNote segmenter;
    const std::vector<SparseHMM::Candidates> frames (50, { { 60.0, 0.9 } });
    const auto notes = segmenter.segmentNotes (frames);

    ASSERT_EQ (notes.size(), 50u);
    for (size_t t = 5; t < notes.size(); ++t)
    {
        EXPECT_EQ (notes[t].frameIndex, t);
        EXPECT_LE (notes[t].stateKind, 2u);
        EXPECT_DOUBLE_EQ (notes[t].pitch, 60.0);
    }

    // The notes do not use the helper's numbering: a stable state is kind 1 there and 2 here.
    EXPECT_EQ (notes.back().stateKind, 2u);
    EXPECT_TRUE (segmenter.segmentNotes ({}).empty());
}
