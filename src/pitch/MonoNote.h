#pragma once

#include "pitch/MonoNoteHMM.h"
#include "pitch/NoteFrame.h"

/**
    Segments a pitch track into note states by decoding the note model. Keeps nothing between
    calls.
*/
class MonoNote
{
public:
    MonoNote() = default;
    virtual ~MonoNote() = default;

    /** One NoteFrame per frame, in frame order; no frames give an empty result. */
    std::vector<NoteFrame> segmentNotes (const std::vector<SparseHMM::Candidates>& frames) const;

private:
    MonoNoteHMM hmm;
};
