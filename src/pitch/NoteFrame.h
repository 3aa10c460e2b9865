#pragma once

#include <cstddef>

/** The decoded note state of one frame. */
struct NoteFrame
{
    size_t frameIndex = 0;
    double pitch = 0.0;      ///< MIDI note number of the decoded pitch step (a third of a semitone)
    size_t stateKind = 0;    ///< 1 attack, 2 stable, 3 silent, 4 bridge
};
