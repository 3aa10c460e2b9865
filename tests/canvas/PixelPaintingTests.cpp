// Painting straight into pixels must give the very pixels juce::Graphics gives for the same
// drawing: each case is drawn both ways onto the same background and compared exactly.
#include <gtest/gtest.h>

#include "canvas/CurtailedText.h"
#include "canvas/DisplayGestures.h"
#include "canvas/PixelPainting.h"

namespace
{
/** A background that is not flat, so that blending shows everywhere. */
juce::Image background (juce::Image::PixelFormat format)
{
    // A software image keeps its pixels in plain memory and is drawn by JUCE's own renderer on
    // every platform, so both ways of painting meet on the same ground.
    juce::Image image (format, 160, 120, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Runs from corner to corner and is opaque, so an ARGB image starts with full alpha too.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0c0c), 0.0f, 0.0f, juce::Colour (0xff3060a0), 160.0f, 120.0f, false));
    g.fillAll();
    return image;
}

/** The first pixel that differs, or "" when none does. */
std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    // Expects two images of one size, since `b` is read within the bounds of `a`. Pass the result
    // under test first: the text reads "at (x, y): found instead of expected", with alpha in both
    // colours.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return "at (" + std::to_string (x) + ", " + std::to_string (y) + "): " + a.getPixelAt (x, y).toDisplayString (true).toStdString()
                       + " instead of " + b.getPixelAt (x, y).toDisplayString (true).toStdString();
    return {};
}

// The outline of a 1 px stroke. Its default joints are mitred, so it consists of straight edges,
// the kind of outline that `fillOutline` accepts; this holds for the cases named curves as well.
juce::Path stroked (std::initializer_list<juce::Point<float>> points)
{
    juce::Path line;
    for (auto p : points)
        line.isEmpty() ? line.startNewSubPath (p) : line.lineTo (p);

    juce::Path outline;
    juce::PathStrokeType (1.0f).createStrokedPath (outline, line);
    return outline;
}
} // namespace

TEST (PixelPainting, FillsAnOutlineAsTheRendererFillsIt)
{
    // `offset` moves the outline, while `clip` is given in the image's own pixels and does not
    // move with it.
    struct Case
    {
        const char* what;
        juce::Path outline;
        juce::Point<int> offset;
        juce::Rectangle<int> clip;
    };

    juce::Path ring;
    ring.addRectangle (20.0f, 20.0f, 60.0f, 50.0f);
    ring.addRectangle (35.0f, 30.0f, 20.5f, 20.25f);
    // Both rectangles run the same way round, so non-zero winding would fill the inner one.
    // Even-odd leaves it as a hole, and its edges at x 55.5 and y 50.25 cover their pixels in
    // part.
    ring.setUsingNonZeroWinding (false);

    const Case cases[] = {
        { "a steep zigzag", stroked ({ { 10.0f, 100.0f }, { 14.3f, 12.7f }, { 19.9f, 98.1f }, { 22.5f, 30.25f } }), { 3, 2 }, { 0, 0, 160, 120 } },
        { "a shallow line", stroked ({ { 5.0f, 40.0f }, { 150.0f, 47.3f } }), { 0, 0 }, { 0, 0, 160, 120 } },
        { "sharp joints", stroked ({ { 10.0f, 60.0f }, { 80.0f, 58.0f }, { 12.0f, 56.5f }, { 90.0f, 70.0f } }), { 17, -4 }, { 0, 0, 160, 120 } },
        { "a curve clipped", stroked ({ { 0.0f, 0.0f }, { 60.0f, 110.0f }, { 150.0f, 10.0f } }), { 1, 3 }, { 30, 25, 57, 41 } },
        { "a curve partly outside", stroked ({ { -30.0f, 20.0f }, { 70.0f, 140.0f }, { 190.0f, -10.0f } }), { 0, 0 }, { 0, 0, 160, 120 } },
        { "even-odd winding", ring, { 5, 5 }, { 0, 0, 160, 120 } },
    };

    // Fills the outline once through `juce::Graphics` and once straight into the pixels. `kept`
    // may be null; otherwise it carries coverage from one call to the next.
    const auto expectSameFill = [] (juce::Image::PixelFormat format, const juce::Path& outline, juce::Point<int> offset, juce::Rectangle<int> clip,
                                    juce::Colour colour, PixelPainting::KeptCoverage* kept, const std::string& what)
    {
        auto expected = background (format);
        {
            juce::Graphics g (expected);
            // Before the origin is set, or the clip would move along: with offset (1, 3) a clip
            // from (30, 25) would start at (31, 28).
            g.reduceClipRegion (clip);
            g.setOrigin (offset);
            g.setColour (colour);
            g.fillPath (outline);
        }

        auto actual = background (format);
        {
            // The inner scope ends this access to the pixels before the images are compared.
            const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
            EXPECT_TRUE (PixelPainting::fillOutline ({ pixels, clip }, outline, offset, colour, kept)) << what;
        }

        EXPECT_EQ (firstDifference (actual, expected), "") << what << ", colour " << colour.toDisplayString (true);
    };

    const juce::Rectangle<int> whole (0, 0, 160, 120);
    // Two formats, two colours and six outlines, each filled seven times. The second colour is
    // about half transparent, so a wrong blend shows inside the shape too, not just along its
    // edges.
    for (auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto colour : { juce::Colour (0xfff5f5f5), juce::Colour (0x80ff8000) })
            for (const auto& c : cases)
            {
                expectSameFill (format, c.outline, c.offset, c.clip, colour, nullptr, c.what);

                // Kept: found in one clip, written again in another and in another colour; found
                // again at another offset.
                PixelPainting::KeptCoverage kept;
                // `kept` is new for each outline, so this call finds the coverage and the
                // following ones can draw on it.
                expectSameFill (format, c.outline, c.offset, whole, colour, &kept, std::string (c.what) + ", kept");
                // Another colour shows that the coverage is kept and not the blended pixels. The
                // clip is smaller than the image for "a curve clipped" alone.
                expectSameFill (format, c.outline, c.offset, c.clip, colour.contrasting(), &kept, std::string (c.what) + ", kept, in its clip");
                // Leaves rows 37 to 90 at full width, so writing has to start and stop in the
                // middle of the kept rows.
                expectSameFill (format, c.outline, c.offset, whole.withTrimmedTop (37).withTrimmedBottom (29), colour, &kept,
                                std::string (c.what) + ", kept, rows cut");
                // Coverage still placed for the former offset would appear 2 px too far left and 1
                // px too low.
                expectSameFill (format, c.outline, c.offset + juce::Point<int> (2, -1), whole, colour, &kept, std::string (c.what) + ", kept, moved");
                // The same call again, now with coverage kept for the new offset.
                expectSameFill (format, c.outline, c.offset + juce::Point<int> (2, -1), whole, colour, &kept, std::string (c.what) + ", kept, moved, again");
                expectSameFill (format, c.outline, c.offset + juce::Point<int> (2, -1), c.clip, colour, &kept, std::string (c.what) + ", kept, moved, in its clip");
            }

    // An ellipse is built from curves, which `fillOutline` does not take: it answers false, and
    // the caller can tell that the outline needs another way of drawing.
    juce::Path curved;
    curved.addEllipse (10.0f, 10.0f, 30.0f, 20.0f);
    auto image = background (juce::Image::RGB);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    EXPECT_FALSE (PixelPainting::fillOutline ({ pixels, image.getBounds() }, curved, {}, juce::Colours::white));
}

TEST (PixelPainting, LaysOutAndDrawsTextAsTheGlyphArrangementDoes)
{
    struct Case
    {
        juce::String text;
        float width;
    };

    const Case cases[] = {
        { "Sine-1234", 200.0f },   // whole
        { "Sine-1234", 40.0f },    // cut, with an ellipsis
        { "Sine-1234", 22.0f },    // cut to fewer dots
        { "Sine 12 34", 61.0f },   // white space, cut where it falls
        { "Saw", 12.0f },          // too short for an ellipsis
        { " lead ", 90.0f },       // white space at both ends
        { "x", 3.0f },
    };

    const auto font = DisplayGesturesLookAndFeel::canvasFont (14.0f);

    // Takes either kind of text through a callable and gives each a fresh background, the same
    // origin and the same colour, so that a difference can come from the text alone.
    const auto draw = [&font] (auto&& drawText)
    {
        auto image = background (juce::Image::RGB);
        juce::Graphics g (image);
        g.setOrigin (20, 31);
        g.setColour (juce::Colour (0xfff5f5f5));
        drawText (g);
        return image;
    };

    // Every width from nothing to the whole text, in quarter pixels: where the cut falls and how
    // many dots fit.
    for (const juce::String text : { "Sine-1234", "Ab c.d" })
        for (float width = 0.0f; width < 75.0f; width += 0.25f)
        {
            const juce::Rectangle<float> area (2.0f, 2.0f, width, 40.0f);
            juce::GlyphArrangement arrangement;
            // The reference takes two steps: the line is cut to the width at the origin, then its
            // glyphs are moved into the area. `layOut` has to reach the same places in one call.
            arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
            arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), 2.0f, 2.0f, width, 40.0f, juce::Justification::centredBottom);

            CurtailedText curtailed;
            curtailed.setText (text, font);
            curtailed.layOut (width, area, juce::Justification::centredBottom);

            // Asserted, so the first wrong width ends the test instead of repeating itself over
            // some 300 widths. The number of glyphs comes first because it tells a wrong cut or a
            // wrong number of dots from a wrong position.
            ASSERT_EQ (curtailed.getNumGlyphs(), arrangement.getNumGlyphs()) << text << " in " << width;
            ASSERT_EQ (firstDifference (draw ([&] (juce::Graphics& g) { curtailed.draw (g); }),
                                        draw ([&] (juce::Graphics& g) { arrangement.draw (g); })), "")
                << text << " in " << width;
        }

    for (const auto& c : cases)
        for (const float left : { 4.0f, 4.37f, 5.5f })
            for (const auto colour : { juce::Colour (0xfff5f5f5), juce::Colour (0xff202020) })
            {
                // The left edges 4.0, 4.37 and 5.5 put the glyphs at different fractions of a
                // pixel, which changes how their edges are smoothed.
                const juce::Rectangle<float> area (left, 10.0f, c.width, 60.0f);

                juce::GlyphArrangement arrangement;
                arrangement.addCurtailedLineOfText (font, c.text, 0.0f, 0.0f, c.width, true);
                arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Justification::centredBottom);

                auto expected = background (juce::Image::RGB);
                {
                    juce::Graphics g (expected);
                    g.setOrigin (20, 31);
                    g.setColour (colour);
                    arrangement.draw (g);
                }

                CurtailedText text;
                text.setText (c.text, font);
                text.layOut (c.width, area, juce::Justification::centredBottom);
                // Expected rather than asserted: the remaining texts, positions and colours are
                // still tried.
                EXPECT_EQ (text.getNumGlyphs(), arrangement.getNumGlyphs()) << c.text << " in " << c.width;

                // One layout is painted in two ways, through `Graphics` and straight into the
                // pixels, and both are held against the same picture. If both fail, look at the
                // layout first; if "written" fails alone, at `drawInto`.
                auto drawn = background (juce::Image::RGB);
                {
                    juce::Graphics g (drawn);
                    g.setOrigin (20, 31);
                    g.setColour (colour);
                    text.draw (g);
                }
                EXPECT_EQ (firstDifference (drawn, expected), "") << "drawn: " << c.text << " in " << c.width << " from " << left;

                auto written = background (juce::Image::RGB);
                {
                    const juce::Image::BitmapData pixels (written, juce::Image::BitmapData::readWrite);
                    // There is no `Graphics` to hold an origin or a colour here, so (20, 31) and
                    // the colour are passed along. The result has to be true, as it tells that the
                    // text was written.
                    EXPECT_TRUE (text.drawInto ({ pixels, written.getBounds() }, { 20, 31 }, colour));
                }
                EXPECT_EQ (firstDifference (written, expected), "") << "written: " << c.text << " in " << c.width << " from " << left;
            }
}
