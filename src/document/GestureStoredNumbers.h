#pragma once

// How the files of Gesture read its stored numbers and widen a narrow pitch range.
#include "document/FileNumbers.h"

#include <cmath>

namespace gesture_numbers
{
inline constexpr double minimumDrawnSpan = 3.0;   // semitones

// Numbers are read from the tree without the framework's conversions (a file may hold anything),
// and beyond these ranges they are damage and take their defaults. The ranges keep everything a
// voice derives from them finite: the highest pitch a curve can reach within them (5 x 200
// midics) played for the longest cue at the largest gain still gives finite floats.
inline constexpr double maximumSeconds = 1.0e7;      // about four months
inline constexpr double maximumMidics = 200.0;       // 850 kHz: far beyond hearing either way
inline constexpr int maximumTrack = 65535;

inline double readSeconds (const juce::var& value, double fallback)
{
    return FileNumbers::readReal (value, fallback, -maximumSeconds, maximumSeconds);
}

inline double readMidics (const juce::var& value, double fallback)
{
    return FileNumbers::readReal (value, fallback, -maximumMidics, maximumMidics);
}

/** A pitch range narrower than 3 semitones is widened about its centre. */
template <typename Number>
void widenNarrowRange (Number& low, Number& high)
{
    if (std::abs (high - low) < (Number) minimumDrawnSpan)
    {
        const Number centre = (high + low) / (Number) 2;
        low = centre - (Number) (minimumDrawnSpan / 2.0);
        high = centre + (Number) (minimumDrawnSpan / 2.0);
    }
}
} // namespace gesture_numbers
