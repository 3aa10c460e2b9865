#include "document/DisplayStyle.h"

#include "document/DocumentNames.h"
#include "document/FileNumbers.h"

#include <cmath>
#include <limits>

namespace
{
/** A density is taken only when it converts to a non-zero integer, then kept within the range the
    settings panel offers: a damaged file must not ask the canvas for millions of grid lines.
*/
void readDensity (const juce::ValueTree& tree, const juce::Identifier& key, float minimum, float maximum, float& density)
{
    const auto value = tree.getProperty (key);
    if (FileNumbers::readInteger (value, 0) != 0)
    {
        const auto asDouble = FileNumbers::readReal (value, std::numeric_limits<double>::quiet_NaN());
        if (std::isfinite (asDouble))
            density = (float) juce::jlimit ((double) minimum, (double) maximum, asDouble);
    }
}

bool hasText (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return tree.getProperty (key).toString().isNotEmpty();
}

/** The light a colour gives, as the eye weighs its three primaries once the screen's gamma is
    taken off. */
double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}
} // namespace

bool DisplayStyle::isKnownPitchStyle (const juce::String& style)
{
    return style == "PitchNames" || style == "PitchMidics" || style == "PitchFrequency";
}

juce::Colour DisplayStyle::groundColour() const noexcept
{
    return onlyPitchCurvesAreDisplayed ? juce::Colour (0xfffffaf0) : colours[1];
}

juce::Colour DisplayStyle::inkColour() const noexcept
{
    return onlyPitchCurvesAreDisplayed ? juce::Colour (0xff000000) : colours[4];
}

float DisplayStyle::contrastBetween (juce::Colour a, juce::Colour b) noexcept
{
    const double la = relativeLuminance (a), lb = relativeLuminance (b);
    return (float) ((juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05));
}

DisplayStyle::DisplayStyle (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    readDensity (tree, IDs::vertLinesPerSec, minVertLinesPerSec, maxVertLinesPerSec, vertLinesPerSec);
    readDensity (tree, IDs::horizLinesPerOct, minHorizLinesPerOct, maxHorizLinesPerOct, horizLinesPerOct);

    const auto style = tree.getProperty (IDs::pitchStyle).toString();
    if (isKnownPitchStyle (style))
        pitchStyle = style;

    if (hasText (tree, IDs::onlyPitchCurvesAreDisplayed))
        onlyPitchCurvesAreDisplayed = FileNumbers::readFlag (tree.getProperty (IDs::onlyPitchCurvesAreDisplayed), false);

    if (hasText (tree, IDs::shouldShowGrid))
        setGridShown (FileNumbers::readFlag (tree.getProperty (IDs::shouldShowGrid), true));
}
