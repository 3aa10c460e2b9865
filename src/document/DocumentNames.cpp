/*
 * Converts hertz to midics and back, fixing 440 Hz at 69.
 */
#include "document/DocumentNames.h"

#include <cmath>

double frequencyToMidics (double frequencyHz) noexcept
{
    return 12.0 * std::log2 (frequencyHz / 440.0) + 69.0;
}

double midicsToFrequency (double midics) noexcept
{
    return 440.0 * std::pow (2.0, (midics - 69.0) / 12.0);
}

// Static initialisers in other files may run before this is set.
const float lowestPitchMidics = (float) frequencyToMidics (50.0);
const float highestPitchMidics = (float) frequencyToMidics (2000.0);
