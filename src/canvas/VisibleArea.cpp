/*
 * Converts between a view of the piece and canvas pixels, and works out the views, grid lines and
 * labels that follow from it. An Area holds the start in seconds as x, the duration as width, the
 * lowest pitch as y and the pitch span as height, so pitch grows upwards while pixels grow
 * downwards. Nothing is kept between calls: each view function takes an Area by value and returns
 * a new one, or nullopt when the view can stay. The zooms leave results that limitedTimeArea and
 * limitedPitchArea can still bring into range.
 */
#include "canvas/VisibleArea.h"

#include "document/DocumentNames.h"

#include <cmath>

namespace VisibleArea
{
namespace
{
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

int toPixel (double value) noexcept
{
    // Held well inside the int range, because casting a double that does not fit an int is
    // undefined; infinities and NaN become 0.
    return (int) juce::jlimit (-1.0e8, 1.0e8, std::isfinite (value) ? value : 0.0);
}

/** Walks from `first` by `step` while below `end`, at most `maxCount` values; computed from the
    index so the walk does not drift and always ends. */
template <typename Keep>
std::vector<float> walk (double firstIndex, double step, double end, size_t maxCount, Keep keep)
{
    std::vector<float> values;
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (! (step > 0.0) || ! std::isfinite (firstIndex) || ! std::isfinite (end))
        return values;

    for (double i = firstIndex;; i += 1.0)
    {
        const double value = i * step;
        // Only kept values count towards maxCount; those `keep` refuses are passed over without
        // ending the walk.
        if (! (value < end) || values.size() >= maxCount)
            break;
        if (keep (value))
            values.push_back ((float) value);
    }
    return values;
}
} // namespace

//==============================================================================
Area limitedTimeArea (Area area)
{
    // Non-finite values are replaced before the limits, since a NaN would slip through the
    // comparisons. The height gets no minimum here; limitedPitchArea adds it.
    const float start = juce::jmax (0.0f, finiteOrZero (area.getX()));
    const float lowest = juce::jmax (0.0f, finiteOrZero (area.getY()));
    const float duration = juce::jlimit (minDuration, pieceEnd, finiteOrZero (area.getWidth()));
    return { start, lowest, duration, finiteOrZero (area.getHeight()) };
}

Area limitedPitchArea (Area area)
{
    auto limited = limitedTimeArea (area);
    return limited.withHeight (juce::jmax (minPitchSpan, limited.getHeight()));
}

//==============================================================================
float timeAtX (Area area, float x, int width) noexcept
{
    return width > 0 ? area.getX() + area.getWidth() * x / (float) width : 0.0f;
}

float valueAtY (Area area, float y, int height) noexcept
{
    // The top pixel row is the highest value: with lowest 40, span 20 and height 200, y = 0 gives
    // 60 and y = 50 gives 55.
    return height > 0 ? (area.getY() + area.getHeight()) - area.getHeight() * y / (float) height : 0.0f;
}

int xOfTime (Area area, double seconds, int width) noexcept
{
    if (! (area.getWidth() > 0.0f))
        return 0;
    // Times before the view give negative pixels. The cast truncates towards zero, so a time less
    // than one pixel left of the view still lands on 0.
    return toPixel ((float) ((float) seconds - area.getX()) * (float) width / area.getWidth());
}

int yOfValue (Area area, double value, int height) noexcept
{
    if (! (area.getHeight() > 0.0f))
        return 0;
    return toPixel ((float) height * ((area.getY() + area.getHeight()) - (float) value) / area.getHeight());
}

//==============================================================================
Area showingAll (double earliest, double latest)
{
    // The length does not allow for the start: sounds from 10 s to 40 s give a view from 9 s, 41 s
    // long, ending at 50 s.
    return { (float) juce::jmax (earliest, 0.0) - 1.0f, lowestPitchMidics,
             (float) juce::jmax (latest + 1.0, 25.0), highestPitchMidics - lowestPitchMidics };
}

std::optional<Area> showingGesture (Area view, Area gesture)
{
    const float u = gesture.getX(), p = gesture.getY(), v = gesture.getWidth(), q = gesture.getHeight();
    const float S = view.getX(), L = view.getY(), D = view.getWidth(), R = view.getHeight();

    // Any overlap is enough to leave the view alone, but touching edges are not, and an empty view
    // or gesture never counts as overlapping.
    if (S + D > u && p < L + R && S < u + v && L < p + q && D > 0 && R > 0 && v > 0 && q > 0)
        return std::nullopt;

    const float length = v > 0.0f ? v : 0.0f, span = q > 0.0f ? q : 0.0f;
    // Puts the gesture in the middle third: one from 10 s to 14 s gives 6 s to 18 s. Near the
    // piece's start the left margin is cut while the length stays.
    return Area { juce::jmax (u - length, 0.0f), p - span, 3.0f * length, 3.0f * span };
}

std::optional<juce::Range<float>> pagedFor (float start, float duration, double playTime)
{
    const auto t = (float) playTime;

    // The play time is at or before the left edge: page back so that it sits a quarter of the way
    // in. At time 0 with start 0 this returns the range already shown, not nullopt.
    if (start >= t)
    {
        float newStart = t - duration * 0.25f;
        float newDuration = juce::jmin (pieceEnd - newStart, duration);
        newStart = juce::jmax (newStart, 0.0f);
        newDuration = juce::jmax (newDuration, 0.0f);
        return juce::Range<float>::withStartAndLength (newStart, newDuration);
    }

    // Moves one page per call, however far ahead the play time is: from 0 with duration 20, time
    // 50 gives 20, and the next call 40.
    if (t > start + duration && t < pieceEnd)
        return juce::Range<float>::withStartAndLength (juce::jmin (pieceEnd - duration, start + duration), duration);

    return std::nullopt;
}

juce::Range<float> zoomedAround (float anchor, float rangeStart, float rangeEnd, float factor)
{
    const float a = anchor + (rangeStart - anchor) * factor;
    const float b = anchor + (rangeEnd - anchor) * factor;
    // A negative factor swaps the two ends, hence the minimum and the absolute length. Otherwise
    // the anchor keeps its relative place: 10 in 0..40 at factor 0.5 gives 5..25, still a quarter
    // in.
    return juce::Range<float>::withStartAndLength (juce::jmin (a, b), std::abs (b - a));
}

Area wheelZoomed (Area view, float t, float m, float deltaY)
{
    const auto factor = (float) (1.0 - (double) deltaY);
    const float bottom = juce::jlimit (lowestPitchMidics, highestPitchMidics, view.getY());
    const float top = juce::jlimit (lowestPitchMidics, highestPitchMidics, view.getBottom());

    const auto time = zoomedAround (t, view.getX(), view.getRight(), factor);
    const auto pitch = zoomedAround (m, bottom, top, factor);
    return { time.getStart(), pitch.getStart(), time.getLength(), pitch.getLength() };
}

std::optional<Area> panned (Area view, int width, int height, juce::Point<float> pressed, juce::Point<float> pointer)
{
    if (width <= 0 || height <= 0 || ! (view.getWidth() > 0.0f) || ! (view.getHeight() > 0.0f))
        return std::nullopt;

    // `pressed` is in seconds and pitch, `pointer` in pixels. The shift brings the pressed point
    // back under the pointer: pressed at 15 s, with the pointer now over 20 s, moves the start by
    // -5 s.
    const float dt = pressed.x - timeAtX (view, (float) (int) pointer.x, width);
    const float dp = pressed.y - valueAtY (view, (float) (int) pointer.y, height);
    if (dt == 0.0f && dp == 0.0f)
        return std::nullopt;

    // The inner maximum keeps the upper limit from falling below 0 when the view is longer than
    // the piece.
    const float start = juce::jlimit (0.0f, juce::jmax (0.0f, pieceEnd - view.getWidth()), view.getX() + dt);
    const float lowest = juce::jlimit (lowestPitchMidics, highestPitchMidics,
                                       juce::jmin (view.getY() + dp, highestPitchMidics - view.getHeight()));
    return view.withX (start).withY (lowest);
}

Area ctrlZoomed (Area view, juce::Point<float> pressed, int dx, int dy, int signX, int signY,
                 bool movingRight, bool movingDown, float durationAtPress)
{
    const float S = view.getX(), L = view.getY(), D = view.getWidth(), R = view.getHeight();
    // Where the pressed point lies in the view, as a fraction, taken before resizing so that the
    // new start can keep it there.
    const float relX = D != 0.0f ? (pressed.x - S) / D : 0.0f;
    const float relY = R != 0.0f ? (pressed.y - L) / R : 0.0f;

    // Each pixel changes the duration by 0.002 s whatever the zoom. Pitch below uses the opposite
    // sign for its direction flag.
    float w = movingRight ? D - (float) signX * 0.002f * (float) dx : D + (float) signX * 0.002f * (float) dx;
    w = w < 1.0f ? 1.0f : juce::jmin (w, 10.0f * durationAtPress);

    float r = movingDown ? R + (float) signY * 0.002f * (float) dy : R - (float) signY * 0.002f * (float) dy;
    r = r < 1.0f ? 1.0f : juce::jmin (r, highestPitchMidics - lowestPitchMidics);

    // Pressed at 15 in a view from 10 lasting 20, the fraction is 0.25; a new duration of 19.8
    // starts at 10.05. Where the limit acts, the pressed point shifts.
    const float start = juce::jlimit (0.0f, pieceEnd, pressed.x - w * relX);
    const float lowest = juce::jlimit (lowestPitchMidics, highestPitchMidics, pressed.y - r * relY);
    return { start, lowest, w, r };
}

//==============================================================================
std::optional<int> markerX (Area view, double startTime, int width)
{
    const double S = view.getX(), D = view.getWidth();
    // A marker up to one second left of the view still gets a position, which is then negative.
    if (startTime >= S - 1.0 && startTime <= S + D)
        return xOfTime (view, startTime, width);
    return std::nullopt;
}

//==============================================================================
std::vector<float> timeGridLines (Area view, int width, int linesPerSecond)
{
    if (linesPerSecond <= 0 || width <= 0)
        return {};

    const double lps = linesPerSecond, S = view.getX(), D = view.getWidth();
    const int h = width / 40;
    // The step counts lines, and h is how many 40-pixel columns fit. At width 800 (h = 20), 10
    // lines in view are all drawn, 50 become every 5th and 200 every 30th.
    double step = lps * D > 5.0 * h ? 30.0 : lps * D > (double) h ? 5.0 : 1.0;

    // Dense settings over a wide view would draw more lines than pixels: thin them out.
    const auto maxLines = (size_t) juce::jmax (1, width / 2);
    while (D * lps / step > (double) maxLines)
        step *= 2.0;

    const double spacing = step / lps;
    // Lines are multiples of the spacing from time zero, so they stay on the same times as the
    // view moves: start 10.3 with spacing 0.5 begins at 10.5.
    return walk (std::ceil (S / spacing), spacing, S + D, maxLines + 1,
                 [] (double t) { return t <= (double) pieceEnd; });
}

juce::String timeLabel (float seconds)
{
    return juce::String (seconds, 2) + " s";
}

std::vector<float> pitchGridLines (Area view, int height, int linesPerOctave)
{
    if (linesPerOctave <= 0)
        return {};

    const double spacing = 12.0 / linesPerOctave;
    const auto maxLines = (size_t) juce::jmax (1, height / 2);
    // Unlike the time grid, too many lines are cut off rather than thinned: the walk rises from
    // the lowest pitch, so the highest lines are lost.
    return walk (std::ceil ((double) view.getY() / spacing), spacing, (double) view.getBottom(), maxLines,
                 [] (double) { return true; });
}

std::vector<PitchLabel> pitchLabels (Area view, int height, const juce::String& pitchStyle, int linesPerOctave)
{
    std::vector<PitchLabel> labels;

    if (pitchStyle == "PitchNames")
    {
        static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        // Sharps are named only when the view spans less than two octaves. They count towards
        // maxLabels even when skipped.
        const bool withSharps = view.getHeight() < 24.0f;
        const auto maxLabels = (size_t) juce::jmax (1, height / 2);

        for (auto pitch : walk (std::ceil ((double) view.getY()), 1.0, (double) view.getBottom(), maxLabels,
                                [] (double) { return true; }))
        {
            const int n = (int) pitch;
            // The remainder of a negative number is negative in C++, so 12 is added to keep the
            // index in 0..11: -1 gives 11, "B".
            const juce::String name (names[((n % 12) + 12) % 12]);
            if (name.length() == 2 && ! withSharps)
                continue;
            // Pitch 60 becomes "C4-" and 61 "C#4-".
            labels.push_back ({ pitch, name + juce::String (n / 12 - 1) + "-" });
        }
        return labels;
    }

    // Labels in the other styles sit on the pitch grid's own lines; an unknown style falls through
    // to the plain number.
    for (auto pitch : pitchGridLines (view, height, linesPerOctave))
    {
        if (pitchStyle == "PitchFrequency")
        {
            const double frequency = midicsToFrequency (pitch);
            labels.push_back ({ pitch, frequency >= 1000.0 ? juce::String (frequency / 1000.0, 1) + " kHz-"
                                                           : juce::String (frequency, 1) + " Hz-" });
        }
        else
        {
            labels.push_back ({ pitch, juce::String (pitch, 2) + "-" });
        }
    }
    return labels;
}
// Boxes that only share an edge are clear of each other, and an empty list leaves any box clear.
bool isClearOf (juce::Rectangle<int> box, const std::vector<juce::Rectangle<int>>& shown)
{
    for (const auto& frame : shown)
        if (frame.intersects (box))
            return false;
    return true;
}
} // namespace VisibleArea
