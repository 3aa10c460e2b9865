#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

/**
    A hidden Markov model stored as an initial distribution and a sparse list of transitions,
    decoded by a scaled Viterbi pass that visits only the listed transitions.

    Derived models fill the four vectors once, in their constructor, and supply the per-frame
    observation probabilities; the model is read-only afterwards, so one model may be decoded by
    several threads at once.
*/
class SparseHMM
{
public:
    /** One frame's candidates: (pitch as a MIDI note number, probability). */
    using Candidates = std::vector<std::pair<double, double>>;

    virtual ~SparseHMM() = default;

    /** The observation probability of every state for one frame's candidates. The base model
        has no states to observe and returns an empty vector. */
    virtual std::vector<double> frameObservations (Candidates candidates) const;

    /** The most likely state of every frame. observations holds one vector per frame, indexed
        by state (a missing entry counts as 0). One scale factor per frame is appended to scale
        when it is not null. No frames give an empty path.

        A frame whose probabilities all vanish writes one warning line to the standard error
        stream and restarts the decoding from the uniform distribution. */
    std::vector<int> decodePath (const std::vector<std::vector<double>>& observations,
                                 std::vector<double>* scale) const;

    /** The same decoding with the observations of each frame's candidates made as they are
        needed, so that they are never all held at once. */
    std::vector<int> decodeCandidates (const std::vector<Candidates>& frames) const;

    std::vector<double> initialProbs;      ///< one per state: their count is the state count
    std::vector<size_t> fromStates;        ///< source of each transition
    std::vector<size_t> toStates;          ///< target of each transition
    std::vector<double> transitionProbs;   ///< probability of each transition; the list order breaks ties

protected:
    SparseHMM() = default;

    /** Appends one transition. */
    void addTransition (size_t from, size_t to, double probability);

private:
    std::vector<int> decode (size_t frameCount,
                             const std::function<std::vector<double> (size_t)>& observe,
                             std::vector<double>* scale) const;
};
