#include "canvas/PixelPainting.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace PixelPainting
{
namespace
{
constexpr int scale = 256;   // the edge table's sub-pixel steps

/** One change of coverage on a scan line: at x (256ths of a pixel), by `level`. */
struct EdgePoint
{
    int x, level;
    bool operator< (const EdgePoint& other) const noexcept { return x < other.x; }
};

/** The coverage of an outline over a clip rectangle, scan line by scan line, built as the
    framework's edge table builds it from a path of straight segments. Only the lines the outline
    can reach are kept, in a buffer kept from one outline to the next. */
class EdgeLines
{
public:
    /** The table spans `clip` (x is held within it, as the framework holds it within the clip);
        lines are kept for the rows `rows` of the clip's, relative to its top. */
    void reset (juce::Rectangle<int> clipArea, juce::Range<int> rows)
    {
        clip = clipArea;
        firstRow = rows.getStart();
        numRows = rows.getLength();
        if (stride == 0)
            stride = 16;
        counts.assign ((size_t) numRows, 0);
        if (points.size() < (size_t) numRows * (size_t) stride)
            points.resize ((size_t) numRows * (size_t) stride);
    }

    /** The straight edge from (x1, y1) to (x2, y2), in pixels of the picture. */
    void addEdge (float x1, float y1, float x2, float y2)
    {
        const int topLimit = scale * clip.getY();
        const int leftLimit = scale * clip.getX(), rightLimit = scale * clip.getRight();
        const int heightLimit = scale * clip.getHeight();

        int top = juce::roundToInt (y1 * 256.0f), bottom = juce::roundToInt (y2 * 256.0f);
        if (top == bottom)
            return;

        top -= topLimit;
        bottom -= topLimit;
        const int startY = top;
        int direction = -1;

        if (top > bottom)
        {
            std::swap (top, bottom);
            direction = 1;
        }

        top = juce::jmax (top, 0);
        bottom = juce::jmin (bottom, heightLimit);
        if (top >= bottom)
            return;

        const double startX = 256.0f * x1;
        const double multiplier = (x2 - x1) / (y2 - y1);
        const int stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));

        do
        {
            const int step = juce::jmin (stepSize, bottom - top, 256 - (top & 255));
            auto x = juce::roundToInt (startX + multiplier * ((top + (step >> 1)) - startY));

            if (x < leftLimit)
                x = leftLimit;
            else if (x >= rightLimit)
                x = rightLimit - 1;

            add (x, top / scale, direction * step);
            top += step;
        }
        while (top < bottom);
    }

    /** Turns windings into levels 0..255 along each line sorted by x (non-zero or even-odd). */
    void settle (bool nonZeroWinding)
    {
        for (int row = 0; row < numRows; ++row)
        {
            auto& count = counts[(size_t) row];
            if (count == 0)
                continue;

            auto* items = line (row);
            auto* end = items + count;
            sortByX (items, end);

            auto* out = items;
            int level = 0, kept = count;
            for (auto* p = items; p < end;)
            {
                level += p->level;
                const int x = p->x;
                for (++p; p < end && p->x == x; ++p)
                {
                    level += p->level;
                    --kept;
                }

                int corrected = std::abs (level);
                if (corrected / scale)
                {
                    if (nonZeroWinding)
                    {
                        corrected = 255;
                    }
                    else
                    {
                        corrected &= 511;
                        if (corrected / scale)
                            corrected = 511 - corrected;
                    }
                }

                *out++ = { x, corrected };
            }

            count = kept;
            (out - 1)->level = 0;
        }
    }

    /** Visits the coverage as the framework's edge table iteration does: single pixels with
        their level, and runs of whole pixels that share one. */
    template <typename Filler>
    void iterate (Filler& filler) const
    {
        for (int row = 0; row < numRows; ++row)
        {
            int numPoints = counts[(size_t) row];
            if (--numPoints <= 0)
                continue;

            const auto* p = line (row);
            int x = p->x, level = p->level, accumulated = 0;
            filler.setEdgeTableYPos (clip.getY() + firstRow + row);

            while (--numPoints >= 0)
            {
                ++p;
                const int endX = p->x;
                const int endOfRun = endX / scale;

                if (endOfRun == x / scale)
                {
                    accumulated += (endX - x) * level;
                }
                else
                {
                    accumulated += (0x100 - (x & 0xff)) * level;
                    accumulated /= scale;
                    x /= scale;

                    if (accumulated > 0)
                    {
                        if (accumulated >= 255)
                            filler.handleEdgeTablePixelFull (x);
                        else
                            filler.handleEdgeTablePixel (x, accumulated);
                    }

                    if (level > 0)
                    {
                        const int numPix = endOfRun - ++x;
                        if (numPix > 0)
                            filler.handleEdgeTableLine (x, numPix, level);
                    }

                    accumulated = (endX & 0xff) * level;
                }

                x = endX;
                level = p->level;
            }

            accumulated /= scale;
            if (accumulated > 0)
            {
                x /= scale;
                if (accumulated >= 255)
                    filler.handleEdgeTablePixelFull (x);
                else
                    filler.handleEdgeTablePixel (x, accumulated);
            }
        }
    }

private:
    /** Lines hold a few points each: an insertion sort is quickest there (the order of equal x
        does not matter, they are merged). */
    static void sortByX (EdgePoint* begin, EdgePoint* end) noexcept
    {
        if (end - begin > 24)
        {
            std::sort (begin, end);
            return;
        }

        for (auto* i = begin + 1; i < end; ++i)
        {
            const auto item = *i;
            auto* j = i;
            for (; j > begin && item.x < (j - 1)->x; --j)
                *j = *(j - 1);
            *j = item;
        }
    }

    EdgePoint* line (int row) noexcept               { return points.data() + (size_t) row * (size_t) stride; }
    const EdgePoint* line (int row) const noexcept   { return points.data() + (size_t) row * (size_t) stride; }

    void add (int x, int clipRow, int winding)
    {
        const int row = clipRow - firstRow;
        jassert (juce::isPositiveAndBelow (row, numRows));
        auto& count = counts[(size_t) row];
        if (count >= stride)
            widen();

        line (row)[count++] = { x, winding };
    }

    void widen()
    {
        const int newStride = stride * 2;
        std::vector<EdgePoint> wider ((size_t) numRows * (size_t) newStride);
        for (int row = 0; row < numRows; ++row)
            std::copy (line (row), line (row) + counts[(size_t) row], wider.data() + (size_t) row * (size_t) newStride);
        points.swap (wider);
        stride = newStride;
    }

    juce::Rectangle<int> clip;
    int firstRow = 0, numRows = 0, stride = 0;
    std::vector<int> counts;
    std::vector<EdgePoint> points;
};

/** Blends a solid colour through coverage, pixel by pixel as the framework's solid colour fill
    does (a single pixel scaled by its level, a run by level + 1, a run at full strength set). */
template <typename PixelType>
class SolidFill
{
public:
    SolidFill (const juce::Image::BitmapData& pixels, juce::PixelARGB fillColour)
        : data (pixels), colour (fillColour) {}

    void setEdgeTableYPos (int y) noexcept            { line = data.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int level) noexcept   { at (x)->blend (colour, (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) noexcept          { at (x)->blend (colour); }

    void handleEdgeTableLine (int x, int width, int level) noexcept
    {
        auto p = colour;
        p.multiplyAlpha (level);

        for (auto* dest = at (x); --width >= 0; dest = juce::addBytesToPointer (dest, data.pixelStride))
        {
            if (p.getAlpha() >= 0xff)
                dest->set (p);
            else
                dest->blend (p);
        }
    }

private:
    PixelType* at (int x) const noexcept     { return (PixelType*) (line + x * data.pixelStride); }

    const juce::Image::BitmapData& data;
    const juce::PixelARGB colour;
    juce::uint8* line = nullptr;
};

/** Keeps what the fill would write, to write it later in any colour. */
class RunRecorder
{
public:
    explicit RunRecorder (std::vector<KeptCoverage::Run>& runsToFill) : runs (runsToFill) {}

    void setEdgeTableYPos (int y) noexcept                  { row = y; }
    void handleEdgeTablePixel (int x, int level)            { runs.push_back ({ row, x, 0, (short) level }); }
    void handleEdgeTablePixelFull (int x)                   { runs.push_back ({ row, x, 0, 256 }); }
    void handleEdgeTableLine (int x, int width, int level)  { runs.push_back ({ row, x, (short) width, (short) level }); }

private:
    std::vector<KeptCoverage::Run>& runs;
    int row = 0;
};

EdgeLines& workingLines()
{
    thread_local EdgeLines lines;
    return lines;
}

template <typename PixelType>
void fill (const EdgeLines& lines, const juce::Image::BitmapData& pixels, juce::Colour colour)
{
    SolidFill<PixelType> filler (pixels, colour.getPixelARGB());
    lines.iterate (filler);
}

//==============================================================================
/** What a glyph leaves on a transparent background when drawn in one colour at one sub-pixel
    offset: copied onto any background, it blends as drawing the glyph there blends. */
struct GlyphPicture
{
    int left = 0, top = 0, width = 0, height = 0;   // pixels, for a glyph drawn at x = 0, y = 0
    std::vector<juce::PixelARGB> pixels;
};

/** Writes coverage into a transparent picture as SolidFill writes it into pixels. */
class PictureFill
{
public:
    PictureFill (GlyphPicture& p, juce::PixelARGB fillColour) : picture (p), colour (fillColour) {}

    void setEdgeTableYPos (int y) noexcept            { row = picture.pixels.data() + (size_t) ((y - picture.top) * picture.width) - picture.left; }
    void handleEdgeTablePixel (int x, int level) noexcept   { row[x].blend (colour, (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) noexcept          { row[x].blend (colour); }

    void handleEdgeTableLine (int x, int width, int level) noexcept
    {
        auto p = colour;
        p.multiplyAlpha (level);
        for (auto* dest = row + x; --width >= 0; ++dest)
            dest->set (p);
    }

private:
    GlyphPicture& picture;
    const juce::PixelARGB colour;
    juce::PixelARGB* row = nullptr;
};

/** The glyphs drawn so far, by typeface, size, glyph, sub-pixel offset and colour. */
class GlyphPictures
{
public:
    const GlyphPicture* find (const GlyphFont& font, int glyph, int subPixel, juce::Colour colour)
    {
        if (font.typeface == nullptr)
            return nullptr;

        const Key key { font.typeface.get(), font.height, font.horizontalScale, glyph, subPixel, colour.getARGB() };
        if (auto found = pictures.find (key); found != pictures.end())
            return &found->second;

        // Bounded: a long session of many names and colours starts the pictures again.
        if (pictures.size() > 4096)
            pictures.clear();

        auto& picture = pictures[key];
        draw (picture, edgeTableOf (font, glyph), subPixel, colour);
        return &picture;
    }

private:
    using Key = std::tuple<const juce::Typeface*, float, float, int, int, juce::uint32>;

    /** The glyph's coverage as the renderer's glyph cache makes it. */
    const juce::EdgeTable* edgeTableOf (const GlyphFont& font, int glyph)
    {
        const auto key = std::make_tuple (font.typeface.get(), font.height, font.horizontalScale, glyph);
        auto& table = edgeTables[key];
        if (table.typeface == nullptr)
        {
            table.typeface = font.typeface;
            table.edges.reset (font.typeface->getEdgeTableForGlyph (glyph, juce::AffineTransform::scale (font.height * font.horizontalScale, font.height),
                                                                    font.height));
        }
        return table.edges.get();
    }

    static void draw (GlyphPicture& picture, const juce::EdgeTable* glyphEdges, int subPixel, juce::Colour colour)
    {
        if (glyphEdges == nullptr)
            return;

        // Moved right by whole pixels as well, so that every x is positive and the table's
        // divisions round down, as they do for a glyph on the picture.
        constexpr int shift = 64;
        juce::EdgeTable edges (*glyphEdges);
        edges.translate ((float) (subPixel + scale * shift) / 256.0f, 0);

        const auto brightness = colour.getBrightness() - 0.5f;
        if (brightness > 0.0f)
            edges.multiplyLevels (1.0f + 1.6f * brightness);

        const auto bounds = edges.getMaximumBounds();
        picture.left = bounds.getX();
        picture.top = bounds.getY();
        picture.width = bounds.getWidth() + 1;
        picture.height = bounds.getHeight();
        picture.pixels.assign ((size_t) (picture.width * picture.height), juce::PixelARGB (0, 0, 0, 0));

        PictureFill filler (picture, colour.getPixelARGB());
        edges.iterate (filler);
        picture.left -= shift;
    }

    struct Edges
    {
        juce::Typeface::Ptr typeface;
        std::unique_ptr<juce::EdgeTable> edges;
    };

    std::map<Key, GlyphPicture> pictures;
    std::map<std::tuple<const juce::Typeface*, float, float, int>, Edges> edgeTables;
};

GlyphPictures& glyphPictures()
{
    thread_local GlyphPictures cache;
    return cache;
}

template <typename PixelType>
void copyPicture (const Target& target, const GlyphPicture& picture, int x, int y)
{
    const auto area = juce::Rectangle<int> (x + picture.left, y + picture.top, picture.width, picture.height).getIntersection (target.clip);

    for (int row = area.getY(); row < area.getBottom(); ++row)
    {
        const auto* source = picture.pixels.data() + (size_t) ((row - y - picture.top) * picture.width) - (x + picture.left);
        auto* dest = (PixelType*) target.pixels.getPixelPointer (area.getX(), row);

        for (int column = area.getX(); column < area.getRight(); ++column, dest = juce::addBytesToPointer (dest, target.pixels.pixelStride))
            if (const auto& p = source[column]; p.getNativeARGB() != 0)
                dest->blend (p);
    }
}
} // namespace

//==============================================================================
namespace
{
/** The outline's coverage over `clip`, for the rows `rows` (in the picture's pixels), in the
    working lines. False when the outline has curved segments. */
bool findCoverage (const juce::Path& outline, juce::Point<int> offset, juce::Rectangle<int> clip, juce::Range<int> rows)
{
    for (juce::Path::Iterator i (outline); i.next();)
        if (i.elementType == juce::Path::Iterator::quadraticTo || i.elementType == juce::Path::Iterator::cubicTo)
            return false;

    auto& lines = workingLines();
    lines.reset (clip, rows - clip.getY());

    // The outline's points moved as the renderer's translation moves them, in single precision.
    // A new sub-path moves without an edge; closing one adds the edge back to its start.
    const auto dx = (float) offset.x, dy = (float) offset.y;
    float x = 0.0f, y = 0.0f, startX = 0.0f, startY = 0.0f;
    for (juce::Path::Iterator i (outline); i.next();)
    {
        if (i.elementType == juce::Path::Iterator::startNewSubPath)
        {
            x = startX = i.x1 + dx;
            y = startY = i.y1 + dy;
        }
        else if (i.elementType == juce::Path::Iterator::lineTo)
        {
            const auto nextX = i.x1 + dx, nextY = i.y1 + dy;
            lines.addEdge (x, y, nextX, nextY);
            x = nextX;
            y = nextY;
        }
        else if (i.elementType == juce::Path::Iterator::closePath)
        {
            if (x != startX || y != startY)
                lines.addEdge (x, y, startX, startY);
            x = startX;
            y = startY;
        }
    }

    lines.settle (outline.isUsingNonZeroWinding());
    return true;
}

/** Writes kept runs into the rows of the clip (the runs lie within its sides). */
template <typename PixelType>
void writeRuns (const std::vector<KeptCoverage::Run>& runs, const Target& target, juce::Colour colour)
{
    SolidFill<PixelType> filler (target.pixels, colour.getPixelARGB());
    const int top = target.clip.getY(), bottom = target.clip.getBottom();
    int row = std::numeric_limits<int>::min();

    for (const auto& run : runs)
    {
        if (run.row < top || run.row >= bottom)
            continue;

        if (run.row != row)
        {
            row = run.row;
            filler.setEdgeTableYPos (row);
        }

        if (run.width > 0)
            filler.handleEdgeTableLine (run.x, run.width, run.level);
        else if (run.level > 255)
            filler.handleEdgeTablePixelFull (run.x);
        else
            filler.handleEdgeTablePixel (run.x, run.level);
    }
}
} // namespace

bool fillOutline (const Target& target, const juce::Path& outline, juce::Point<int> offset, juce::Colour colour, KeptCoverage* kept)
{
    const auto reach = outline.getBounds().translated ((float) offset.x, (float) offset.y).getSmallestIntegerContainer();
    if (! reach.intersects (target.clip))
        return true;

    const bool rgb = target.pixels.pixelFormat == juce::Image::RGB;

    // Clear of the clip's sides, no edge is held within them, and each row's coverage is the
    // same whatever rows the clip spans: what the outline covers at this offset can be kept. It
    // is kept from the second time it is written at the same offset: after a zoom or a move, the
    // first paint writes it once, straight.
    const bool keepable = kept != nullptr && reach.getX() > target.clip.getX() && reach.getRight() < target.clip.getRight();
    if (keepable && kept->offset != offset)
    {
        kept->offset = offset;
        kept->valid = false;
    }
    else if (keepable)
    {
        if (! kept->valid)
        {
            const auto area = reach.expanded (1);
            if (! findCoverage (outline, offset, area, area.getVerticalRange()))
                return false;

            kept->runs.clear();
            RunRecorder recorder (kept->runs);
            workingLines().iterate (recorder);
            kept->valid = true;
        }

        if (rgb)
            writeRuns<juce::PixelRGB> (kept->runs, target, colour);
        else
            writeRuns<juce::PixelARGB> (kept->runs, target, colour);

        return true;
    }

    const auto rows = juce::Range<int> (reach.getY() - 1, reach.getBottom() + 1).getIntersectionWith (target.clip.getVerticalRange());
    if (! findCoverage (outline, offset, target.clip, rows))
        return false;

    if (rgb)
        fill<juce::PixelRGB> (workingLines(), target.pixels, colour);
    else
        fill<juce::PixelARGB> (workingLines(), target.pixels, colour);

    return true;
}

void drawGlyph (const Target& target, const GlyphFont& font, int glyphNumber, float x, float y, juce::Colour colour)
{
    if (font.typeface != nullptr && font.typeface->isHinted())
        x = std::floor (x + 0.5f);

    // The renderer moves a glyph's table by whole 256ths of a pixel in x, and by whole pixels in y.
    const int steps = (int) (x * 256.0f);
    const auto* picture = glyphPictures().find (font, glyphNumber, steps & 255, colour);
    if (picture == nullptr || picture->pixels.empty())
        return;

    if (target.pixels.pixelFormat == juce::Image::RGB)
        copyPicture<juce::PixelRGB> (target, *picture, steps >> 8, juce::roundToInt (y));
    else
        copyPicture<juce::PixelARGB> (target, *picture, steps >> 8, juce::roundToInt (y));
}
} // namespace PixelPainting
