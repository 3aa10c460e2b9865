/*
 * Checks a saved window place for its token count and number ranges, and only then lets the
 * framework parse the same text and move the window.
 */
#include "app/WindowPlace.h"

namespace
{
bool isNumberWithin (const juce::String& token, int lowest, int highest)
{
    // The sign is dropped for the digit check alone, so "-" and "--5" both fail.
    const auto digits = token.startsWithChar ('-') ? token.substring (1) : token;

    // Eight digits are more than any limit here, and cannot overflow.
    if (digits.isEmpty() || digits.length() > 8 || ! digits.containsOnly ("0123456789"))
        return false;

    const auto number = token.getLargeIntValue();
    return number >= lowest && number <= highest;
}
} // namespace

bool isUsableWindowPlace (const juce::String& savedPlace)
{
    constexpr int farthest = 1000000, largestBorder = 10000;

    juce::StringArray tokens;
    tokens.addTokens (savedPlace, false);
    tokens.removeEmptyStrings();

    // An index past the end gives an empty string, so empty text reaches the count check below and
    // fails there.
    const int first = tokens[0] == "fs" ? 1 : 0;
    // Without "fs" this form has nine tokens, "frame" at index 4; with it, ten and index 5.
    const auto hasFrame = tokens.size() == first + 9 && tokens[first + 4] == "frame";

    if (tokens.size() != first + 4 && ! hasFrame)
        return false;

    // The first two numbers may be negative; width and height start at 1.
    for (int i = 0; i < 4; ++i)
        if (! isNumberWithin (tokens[first + i], i < 2 ? -farthest : 1, farthest))
            return false;

    for (int i = 5; hasFrame && i < 9; ++i)
        if (! isNumberWithin (tokens[first + i], -largestBorder, largestBorder))
            return false;

    return true;
}

bool restoreWindowPlace (juce::ResizableWindow& window, const juce::String& savedPlace)
{
    // Without a screen the framework would look for the display nearest the place, and find none.
    return isUsableWindowPlace (savedPlace) && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
        && window.restoreWindowStateFromString (savedPlace);
}
