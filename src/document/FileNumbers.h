#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

/** Numbers read from files, without the framework's conversions.

    A property read from a file is a text, and `juce::var` turns a text into a number with
    `juce::String::getIntValue` and `getDoubleValue`, whose arithmetic overflows (undefined) on a
    long exponent such as "1e11111111111" or on "-2147483648"; a number kept in memory as a double
    overflows when cast to an int beyond the int range. These functions read the same forms the
    framework reads (white space first, the number, whatever follows ignored) exactly, and give a
    fallback for anything missing, unreadable, not finite or out of the range the caller allows.
*/
namespace FileNumbers
{
    /** The number a text begins with: white space, an optional sign, digits with at most one
        decimal point, an optional exponent. None when there is no digit or the number is not
        finite (beyond the range of a double, "inf", "nan"); a number too small for a double is 0.
    */
    std::optional<double> parseReal (juce::StringRef text);

    /** The integer a text begins with: white space, an optional "-", digits. None when there is no
        digit or the integer lies beyond the 64-bit range.
    */
    std::optional<juce::int64> parseInteger (juce::StringRef text);

    /** A stored value as a real: a text is read with parseReal, a number taken as it is. `fallback`
        when the value is missing or not a number, not finite, or outside [minimum, maximum].
    */
    double readReal (const juce::var& value, double fallback,
                     double minimum = std::numeric_limits<double>::lowest(),
                     double maximum = std::numeric_limits<double>::max());

    /** A stored value as an integer, the way `juce::var` gives one: a text by its leading integer
        (parseInteger), a real cut toward zero, a bool as 0 or 1. `fallback` when the value is
        missing or not a number, or the integer lies outside [minimum, maximum].
    */
    juce::int64 readInteger (const juce::var& value, juce::int64 fallback,
                             juce::int64 minimum = std::numeric_limits<juce::int64>::min(),
                             juce::int64 maximum = std::numeric_limits<juce::int64>::max());

    /** readInteger within the int range. */
    int readInt (const juce::var& value, int fallback,
                 int minimum = std::numeric_limits<int>::min(), int maximum = std::numeric_limits<int>::max());

    /** A stored value as a flag, the way `juce::var` gives one: a text is true when its leading
        integer is not 0 or it reads "true" or "yes" (in any case), a number when it is not 0.
        `fallback` for a missing value.
    */
    bool readFlag (const juce::var& value, bool fallback);
}
