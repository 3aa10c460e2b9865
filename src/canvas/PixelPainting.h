#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Painting straight into the pixels of a picture, for what the canvas draws thousands of times:
    the gestures' curves and names.

    Each call writes the very pixels the framework's software renderer writes for the same
    drawing in a context of scale 1 offset by whole pixels, clipped to one rectangle: the
    outline's coverage follows the renderer's edge table (edges stepped per scan line in 256ths of
    a pixel, non-zero winding, levels held to 255), and the coverage is blended into the pixels by
    the renderer's own pixel operations. A canvas painted this way looks exactly as one painted
    through juce::Graphics, at a fraction of the cost: no working table spans the clip, nothing is
    allocated per curve, and a glyph already drawn at the same sub-pixel offset is copied.

    Message thread, or any one thread at a time: the working buffers and the glyph cache are the
    thread's own.
*/
namespace PixelPainting
{
/** The part of a picture being painted now: its pixels (RGB or ARGB) and the clip rectangle, in
    the picture's pixels. */
struct Target
{
    const juce::Image::BitmapData& pixels;
    juce::Rectangle<int> clip;
};

/** The coverage fillOutline found for one outline at one offset, kept so that the outline is
    filled there again without finding it again: a layer painted again whole while its gestures
    stay where they are. Whoever keeps one clears it when the outline changes. */
class KeptCoverage
{
public:
    void clear() noexcept   { valid = false; }

    /** What the fill writes on one row: a run of `width` pixels from x at `level`, or, of width
        0, a single pixel at `level` (256: fully covered). */
    struct Run
    {
        int row, x;
        short width, level;
    };

private:
    friend bool fillOutline (const Target&, const juce::Path&, juce::Point<int>, juce::Colour, KeptCoverage*);

    std::vector<Run> runs;
    juce::Point<int> offset;
    bool valid = false;
};

/** Fills `outline`, made of straight segments, offset by `offset` whole pixels, in `colour`, as
    Graphics::fillPath does. False, with nothing drawn, when the outline has curved segments.
    With `kept`, the coverage of an outline that lies clear of the clip's sides is kept when it
    is written at the same offset a second time, and used again while the offset stays. */
bool fillOutline (const Target& target, const juce::Path& outline, juce::Point<int> offset, juce::Colour colour,
                  KeptCoverage* kept = nullptr);

/** A font as the renderer draws its glyphs: its typeface and size, read once. */
struct GlyphFont
{
    GlyphFont() = default;
    explicit GlyphFont (const juce::Font& font)
        : typeface (font.getTypefacePtr()), height (font.getHeight()), horizontalScale (font.getHorizontalScale()) {}

    juce::Typeface::Ptr typeface;
    float height = 0.0f, horizontalScale = 1.0f;
};

/** Draws glyph `glyphNumber` of `font` with its baseline's left end at (x, y), in `colour`, as
    the renderer's drawGlyph does in a context offset by whole pixels (x and y already include
    that offset, added in single precision as the renderer adds it). */
void drawGlyph (const Target& target, const GlyphFont& font, int glyphNumber, float x, float y, juce::Colour colour);
} // namespace PixelPainting
