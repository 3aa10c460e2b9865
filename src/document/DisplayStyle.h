#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

/** How the canvas is drawn and which colours the panels use: a plain record copied by value.
    The application owns one with the defaults; each canvas layer keeps its own copy; the project
    reader rebuilds one from the document's "DisplaySettings" tree.
*/
struct DisplayStyle
{
    /** The defaults: 1 line per second, 12 per octave, "PitchNames", all curves shown, grid on. */
    DisplayStyle() = default;

    /** The defaults, overridden by what a "DisplaySettings" tree holds (an invalid or empty tree
        gives the defaults). Grid densities are kept to the ranges the settings panel offers
        (1..25 lines per second, 1..72 per octave), an unknown pitch style keeps "PitchNames", and
        colours are never read.
    */
    explicit DisplayStyle (const juce::ValueTree& displaySettings);

    /** Sets the three grid flags, which always move together. */
    void setGridShown (bool shown) noexcept { gridEnabled = gridIsDrawn = shouldShowGrid = shown; }

    static constexpr float minVertLinesPerSec = 1.0f, maxVertLinesPerSec = 25.0f;
    static constexpr float minHorizLinesPerOct = 1.0f, maxHorizLinesPerOct = 72.0f;

    float vertLinesPerSec = 1.0f;
    float horizLinesPerOct = 12.0f;
    int reserved = 1;                     // kept as written by every constructor; nothing reads it
    juce::String pitchStyle { "PitchNames" };
    bool onlyPitchCurvesAreDisplayed = false;
    bool gridEnabled = true;
    bool gridIsDrawn = true;              // the flag the canvas draws its grid by
    bool shouldShowGrid = true;           // shown by the settings panel, stored as "gridIsVisible"
    std::array<juce::Colour, 9> colours { juce::Colour (0xffadff2f), juce::Colour (0xff0c0c0c), juce::Colour (0xff282828),
                                          juce::Colour (0xff2f4f4f), juce::Colour (0xffffffff), juce::Colour (0xff0000ff),
                                          juce::Colour (0xffff8c00), juce::Colour (0xffff4500), juce::Colour (0xffd3d3d3) };

    /** The three pitch-label styles. */
    static bool isKnownPitchStyle (const juce::String& style);

    /** The canvas's ground: colour 2, or a light paper while only the pitch curves are shown. */
    juce::Colour groundColour() const noexcept;

    /** What the canvas writes and draws on its ground (the grid's labels, the gestures' names and
        pitch curves, the stroke being drawn): colour 5, light on the dark ground, or black on the
        light paper of the pitch curves alone, where the pitch labels turn black as well. */
    juce::Colour inkColour() const noexcept;

    /** How well one colour reads on another: the ratio of their relative luminances (each
        + 0.05), the lighter over the darker, from 1 (alike) to 21 (black on white). Text reads
        from about 4.5, a line from about 3. */
    static float contrastBetween (juce::Colour a, juce::Colour b) noexcept;
};
