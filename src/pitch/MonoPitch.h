#pragma once

#include "pitch/MonoPitchHMM.h"

/**
    Smooths the per-frame pitch candidates of the pYIN analysis into one frequency per frame,
    by decoding the pitch-track model. Keeps nothing between calls.
*/
class MonoPitch
{
public:
    MonoPitch() = default;
    virtual ~MonoPitch() = default;

    /** One frequency per frame, in Hz: a voiced frame gives the candidate nearest the decoded
        bin (its own frequency, not the bin's) or 0 when it has none; an unvoiced frame gives
        minus the decoded bin frequency. No frames give an empty track. */
    std::vector<float> smoothTrack (const std::vector<SparseHMM::Candidates>& frames) const;

private:
    MonoPitchHMM hmm;
};
