#pragma once

#include "canvas/PixelPainting.h"

#include <vector>

/** One line of text in one font, cut to a width and placed in an area, exactly as
    juce::GlyphArrangement places it with addCurtailedLineOfText (with an ellipsis) followed by
    justifyGlyphs: the same glyphs at the same positions, drawn the same way. The text's glyphs and
    advances are measured once, when the text or the font changes, so that laying it out again for
    another width (a gesture's name at every zoom) is a few additions.

    Message thread.
*/
class CurtailedText
{
public:
    /** Measures `text` in `font` if either differs from before (the layout is emptied then);
        true when it did. */
    bool setText (const juce::String& text, const juce::Font& font);

    /** Whether `text` is what was measured last. */
    bool hasText (const juce::String& other) const noexcept { return measured && other == text; }

    /** The width of the text's first character followed by "...": the least a cut text takes. */
    float getShortestWidth() const noexcept { return shortestWidth; }

    /** Lays the text out cut to `maxWidth` and justified in `area` (horizontally centred or
        left, top, bottom or vertically centred); an empty line when `maxWidth` is negative. */
    void layOut (float maxWidth, juce::Rectangle<float> area, juce::Justification justification);

    /** No glyphs. */
    void clearLayout() noexcept { glyphs.clear(); }

    int getNumGlyphs() const noexcept { return (int) glyphs.size(); }

    /** Draws the glyphs as GlyphArrangement::draw draws them. */
    void draw (juce::Graphics& g) const;

    /** Draws the glyphs straight into a picture, `offset` pixels into it, in `colour`. False,
        with nothing drawn, where the text crosses the left side of the target's clip: the
        renderer cuts a glyph there in a way of its own, so such text must be drawn through a
        Graphics. */
    bool drawInto (const PixelPainting::Target& target, juce::Point<int> offset, juce::Colour colour) const;

private:
    struct Glyph
    {
        int number;
        float x, y, width;
        bool whitespace;
    };

    juce::String text;
    juce::Font font;
    PixelPainting::GlyphFont glyphFont;
    float ascent = 0.0f, height = 0.0f;
    bool measured = false;
    juce::Array<int> textGlyphs;
    juce::Array<float> textOffsets;
    std::vector<bool> textWhitespace;
    int dotGlyph = 0;
    float dotWidth = 0.0f, shortestWidth = 0.0f;
    std::vector<Glyph> glyphs;
};
