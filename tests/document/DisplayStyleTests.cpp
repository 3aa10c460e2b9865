/*
 * Checks how a DisplayStyle is built from a settings tree: a usable property is taken and kept
 * within its range, and a missing or unusable one leaves the default. The trees are built in place
 * or parsed from short XML strings, and the tests compare the public fields of the result.
 */
#include <gtest/gtest.h>

#include "document/DisplayStyle.h"
#include "document/DocumentNames.h"

namespace
{
void expectDefaults (const DisplayStyle& style)
{
    EXPECT_EQ (style.vertLinesPerSec, 1.0f);
    EXPECT_EQ (style.horizLinesPerOct, 12.0f);
    EXPECT_EQ (style.reserved, 1);
    EXPECT_EQ (style.pitchStyle, "PitchNames");
    EXPECT_FALSE (style.onlyPitchCurvesAreDisplayed);
    EXPECT_TRUE (style.gridEnabled && style.gridIsDrawn && style.shouldShowGrid);
    EXPECT_EQ (style.colours[1].getARGB(), 0xff0c0c0cu);
    EXPECT_EQ (style.colours[8].getARGB(), 0xffd3d3d3u);
}

DisplayStyle fromXml (const char* xml)
{
    return DisplayStyle (juce::ValueTree::fromXml (xml));
}
} // namespace

TEST (DisplayStyle, DefaultsFromNothing)
{
    expectDefaults (DisplayStyle());
    // An invalid tree and a valid one without properties must give the same style as no tree at
    // all.
    expectDefaults (DisplayStyle (juce::ValueTree()));
    expectDefaults (fromXml ("<DisplaySettings/>"));
}

TEST (DisplayStyle, GridDensities)
{
    struct Case { const char* value; float perSecond; float perOctave; };
    // The same text goes to both keys, whose defaults and upper ends differ. "0" and "0.5" count
    // as no value and give 1 and 12, while "-5" is clamped to 1 for both.
    const Case cases[] = {
        { "4", 4.0f, 4.0f },
        { "0", 1.0f, 12.0f },
        { "0.5", 1.0f, 12.0f },
        { "2.5", 2.5f, 2.5f },
        { "-5", 1.0f, 1.0f },          // kept inside the settings panel's ranges
        { "1000000000", 25.0f, 72.0f },
        { "", 1.0f, 12.0f },
        { "lots", 1.0f, 12.0f },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree (IDs::DisplaySettings);
        // Stored as text, which is also how properties arrive from XML.
        tree.setProperty (IDs::vertLinesPerSec, c.value, nullptr);
        tree.setProperty (IDs::horizLinesPerOct, c.value, nullptr);
        const DisplayStyle style (tree);
        EXPECT_EQ (style.vertLinesPerSec, c.perSecond) << c.value;
        EXPECT_EQ (style.horizLinesPerOct, c.perOctave) << c.value;
    }
}

TEST (DisplayStyle, FlagsAndStyleFollowTheKeysTheReaderKnows)
{
    // One key switches all three grid flags off; the similar key below has no effect on them.
    auto noGrid = fromXml ("<DisplaySettings shouldShowGrid='0'/>");
    EXPECT_FALSE (noGrid.gridEnabled || noGrid.gridIsDrawn || noGrid.shouldShowGrid);

    auto otherGridKey = fromXml ("<DisplaySettings gridIsVisible='0'/>");
    EXPECT_TRUE (otherGridKey.gridIsDrawn);

    EXPECT_FALSE (fromXml ("<DisplaySettings onlyPitchCurvesDisplayed='1'/>").onlyPitchCurvesAreDisplayed);
    EXPECT_TRUE (fromXml ("<DisplaySettings onlyPitchCurvesAreDisplayed='1'/>").onlyPitchCurvesAreDisplayed);

    EXPECT_EQ (fromXml ("<DisplaySettings pitchStyle=''/>").pitchStyle, "PitchNames");
    EXPECT_EQ (fromXml ("<DisplaySettings pitchStyle='PitchMidics'/>").pitchStyle, "PitchMidics");
    // An unknown style name falls back like an empty one instead of being kept.
    EXPECT_EQ (fromXml ("<DisplaySettings pitchStyle='Rainbow'/>").pitchStyle, "PitchNames");

    // colours are never read from a file
    EXPECT_EQ (fromXml ("<DisplaySettings colour1='ff000000'/>").colours[0].getARGB(), 0xffadff2fu);
}
