/*
 * Decodes the frames into one state per frame, then splits each state number into a pitch and a
 * kind.
 */
#include "pitch/MonoNote.h"

std::vector<NoteFrame> MonoNote::segmentNotes (const std::vector<SparseHMM::Candidates>& frames) const
{
    const auto path = hmm.decodeCandidates (frames);
    const auto& p = hmm.parameters;

    std::vector<NoteFrame> notes;
    notes.reserve (path.size());

    for (size_t t = 0; t < path.size(); ++t)
    {
        const auto state = (size_t) path[t];
        // State 14 gives step 3, so pitch 37, and kind 3.
        const auto step = state / p.statesPerStep;
        notes.push_back ({ t,
                           (double) step / (double) p.stepsPerSemitone + (double) p.lowestPitch,
                           state % p.statesPerStep + 1 });
    }

    return notes;
}
