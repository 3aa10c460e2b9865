/*
 * Text goes through three stages: measuring stores glyph numbers and offsets from zero, layout
 * turns them into placed glyphs, and drawing sends those to a graphics context or straight into a
 * picture. Layout starts again from the stored offsets each time, so repeated calls never
 * accumulate shifts. A change of text or font empties the placed glyphs, so layout must follow
 * before anything is drawn.
 */
#include "canvas/CurtailedText.h"

bool CurtailedText::setText (const juce::String& newText, const juce::Font& newFont)
{
    // The flag makes the first call measure even when the text and font equal the members' initial
    // values. An unchanged call keeps the current layout.
    if (measured && newText == text && newFont == font)
        return false;

    text = newText;
    font = newFont;
    glyphFont = PixelPainting::GlyphFont (font);
    ascent = font.getAscent();
    height = font.getHeight();
    measured = true;
    glyphs.clear();

    textGlyphs.clearQuick();
    textOffsets.clearQuick();
    font.getGlyphPositions (text, textGlyphs, textOffsets);

    textWhitespace.clear();
    auto t = text.getCharPointer();
    // Glyph i is paired with character i, so this relies on the font giving one glyph per
    // character.
    for (int i = 0; i < textGlyphs.size(); ++i)
    {
        const auto c = t.getAndAdvance();
        // The four codes are no-break spaces and the word joiner, tested beside the library's own
        // white-space check.
        textWhitespace.push_back (c == 0xa0 || c == 0x2007 || c == 0x202f || c == 0x2060 || juce::CharacterFunctions::isWhitespace (c));
    }

    juce::Array<int> dots;
    juce::Array<float> dotOffsets;
    // Two dots are measured because the second one's offset gives the step between dots.
    font.getGlyphPositions ("..", dots, dotOffsets);
    dotGlyph = dots.isEmpty() ? 0 : dots.getFirst();
    dotWidth = dotOffsets.size() > 1 ? dotOffsets[1] : 0.0f;

    shortestWidth = font.getStringWidthFloat (text.substring (0, 1) + "...");
    return true;
}

void CurtailedText::layOut (float maxWidth, juce::Rectangle<float> area, juce::Justification justification)
{
    glyphs.clear();
    if (text.isEmpty())
        return;

    // The framework's curtailing: glyphs while the next one ends within maxWidth + 1; when one
    // does not, and at least 3 are placed of a text longer than 3, the ellipsis replaces the last
    // ones until three dots fit (fewer where they run past the width).
    const int count = textGlyphs.size();
    for (int i = 0; i < count; ++i)
    {
        // The offsets hold one entry more than the glyphs, so i + 1 is the end of glyph i.
        const auto nextX = textOffsets.getUnchecked (i + 1);

        if (nextX > maxWidth + 1.0f)
        {
            // A shorter text, or one with fewer than 3 glyphs placed, is simply cut without dots.
            if (count > 3 && glyphs.size() >= 3)
            {
                const float maxX = 0.0f + maxWidth;
                float x = 0.0f, y = 0.0f;

                // With maxWidth 50, glyphs 10 wide and dots 4 wide, five glyphs fit. Removing the
                // one at 40 is not enough (40 + 12 > 50); removing the one at 30 is (42), so the
                // dots stand at 30, 34 and 38.
                while (! glyphs.empty())
                {
                    x = glyphs.back().x;
                    y = glyphs.back().y;
                    glyphs.pop_back();

                    if (x + dotWidth * 3 <= maxX)
                        break;
                }

                for (int dot = 3; --dot >= 0;)
                {
                    glyphs.push_back ({ dotGlyph, x, y, dotWidth, false });
                    x += dotWidth;

                    if (x > maxX)
                        break;
                }
            }

            break;
        }

        const auto thisX = textOffsets.getUnchecked (i);
        glyphs.push_back ({ textGlyphs.getUnchecked (i), 0.0f + thisX, 0.0f, nextX - thisX, textWhitespace[(size_t) i] });
    }

    if (glyphs.empty())
        return;

    // The framework's justification: the bounds of the glyphs that are not white space
    // (all glyphs when justified in neither direction horizontally).
    const bool horizontallyPlaced = justification.testFlags (juce::Justification::horizontallyJustified | juce::Justification::horizontallyCentred);
    // A union with an empty rectangle returns the other one, so the origin does not stretch the
    // bounds.
    juce::Rectangle<float> bounds;
    for (const auto& glyph : glyphs)
        if (! horizontallyPlaced || ! glyph.whitespace)
            bounds = bounds.getUnion ({ glyph.x, glyph.y - ascent, glyph.width, height });

    float deltaX = area.getX(), deltaY = area.getY();

    // Bounds from 0 to 42 centred in an area at 100, 200 wide, shift by 100 + 79 = 179. Left is
    // the fallback here, as vertical centring is below.
    if (justification.testFlags (juce::Justification::horizontallyCentred))  deltaX += (area.getWidth() - bounds.getWidth()) * 0.5f - bounds.getX();
    else if (justification.testFlags (juce::Justification::right))           deltaX += area.getWidth() - bounds.getRight();
    else                                                                     deltaX -= bounds.getX();

    if (justification.testFlags (juce::Justification::top))                  deltaY -= bounds.getY();
    else if (justification.testFlags (juce::Justification::bottom))          deltaY += area.getHeight() - bounds.getBottom();
    else                                                                     deltaY += (area.getHeight() - bounds.getHeight()) * 0.5f - bounds.getY();

    jassert (! justification.testFlags (juce::Justification::horizontallyJustified));

    if (deltaX != 0.0f || deltaY != 0.0f)
    {
        // From here on the positions are in the area's coordinates, y being the baseline.
        for (auto& glyph : glyphs)
        {
            glyph.x += deltaX;
            glyph.y += deltaY;
        }
    }
}

void CurtailedText::draw (juce::Graphics& g) const
{
    auto& context = g.getInternalContext();
    auto lastFont = context.getFont();
    bool needToRestore = false;

    for (const auto& glyph : glyphs)
    {
        if (glyph.whitespace)
            continue;

        // The font is set at the first visible glyph that needs it and the state saved just once,
        // so the caller's font comes back afterwards and a blank line leaves the context
        // untouched.
        if (lastFont != font)
        {
            lastFont = font;
            if (! needToRestore)
            {
                needToRestore = true;
                context.saveState();
            }
            context.setFont (lastFont);
        }

        context.drawGlyph (glyph.number, juce::AffineTransform::translation (glyph.x, glyph.y));
    }

    if (needToRestore)
        context.restoreState();
}

bool CurtailedText::drawInto (const PixelPainting::Target& target, juce::Point<int> offset, juce::Colour colour) const
{
    if (glyphs.empty())
        return true;

    // A glyph's shape reaches a little beyond its advance: a font height either side is ample.
    const auto left = glyphs.front().x + (float) offset.x - height;
    const auto right = glyphs.back().x + glyphs.back().width + (float) offset.x + height;
    // Tested before any glyph is drawn, so that after false the caller can draw the whole text
    // another way without doubling part of it. The margin counts too: with height 12, text
    // starting 5 pixels right of the clip's left side is refused.
    if (left < (float) target.clip.getX() && (float) target.clip.getX() < right)
        return false;

    for (const auto& glyph : glyphs)
        if (! glyph.whitespace)
            PixelPainting::drawGlyph (target, glyphFont, glyph.number, glyph.x + (float) offset.x, glyph.y + (float) offset.y, colour);

    return true;
}
