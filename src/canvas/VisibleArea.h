#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** The rules of the canvas's time-and-pitch window, as plain functions the layers apply.

    An area is a juce::Rectangle<float> whose x is the start time (s), y the lowest pitch (midics,
    or the lowest value on the parameter layer), width the duration (s) and height the span. Pixel
    y = 0 is the top of the range: pitch grows upwards. Every conversion is in single precision,
    truncates toward zero when it gives a pixel, and gives 0 instead of dividing by a size or a
    duration of 0 or less.
*/
namespace VisibleArea
{
using Area = juce::Rectangle<float>;

constexpr float pieceEnd = 3600.0f;      // the last second of a piece
constexpr float minDuration = 3.0f;
constexpr float minPitchSpan = 5.0f;

//==============================================================================
/** The limits of the pitch views (the holder's and the gesture layer's): start ≥ 0, lowest ≥ 0,
    duration within 3..3600 s, span ≥ 5 semitones. Non-finite numbers count as 0. */
Area limitedPitchArea (Area area);

/** The time limits alone (start ≥ 0, duration within 3..3600 s), with lowest ≥ 0; the span is
    left as it is. The parameter layer's. */
Area limitedTimeArea (Area area);

//==============================================================================
/** start + duration × x ÷ width; 0 when width ≤ 0. */
float timeAtX (Area area, float x, int width) noexcept;

/** (lowest + span) − span × y ÷ height; 0 when height ≤ 0. */
float valueAtY (Area area, float y, int height) noexcept;

/** (t − start) × width ÷ duration, truncated; 0 when duration ≤ 0. Far-off times give pixels
    held within ±10^8. */
int xOfTime (Area area, double seconds, int width) noexcept;

/** height × ((lowest + span) − v) ÷ span, truncated; 0 when span ≤ 0. */
int yOfValue (Area area, double value, int height) noexcept;

//==============================================================================
/** From the earliest cue time to the latest end (cue time + cue length) of a list of gestures
    (anything with getCueTime and getCueLength); 0..0 for an empty list. */
template <typename GestureList>
juce::Range<double> timeSpanOf (const GestureList& gestures)
{
    bool first = true;
    double earliest = 0.0, latest = 0.0;
    for (const auto* gesture : gestures)
    {
        const double start = gesture->getCueTime(), end = start + gesture->getCueLength();
        earliest = first ? start : juce::jmin (earliest, start);
        latest = first ? end : juce::jmax (latest, end);
        first = false;
    }
    return { earliest, juce::jmax (earliest, latest) };
}

/** The pitch view that shows the gestures from `earliest` to `latest` seconds (both 0 without
    gestures) over the whole pitch range: (max (earliest, 0) − 1, lowest pitch, max (latest + 1,
    25), highest − lowest pitch), before the limits. */
Area showingAll (double earliest, double latest);

/** Where the view goes to bring a gesture's rectangle (cue time, lowest pitch, cue length, pitch
    span) into sight; nothing when the rectangles overlap already. */
std::optional<Area> showingGesture (Area view, Area gesture);

/** Where the playback timer takes the view's time range (start, duration) for the play time
    `t`: a quarter of the duration before t when t is at or before the start, one page on (never
    past 3600 − duration) when t is right of the view and before 3600; nothing otherwise. */
std::optional<juce::Range<float>> pagedFor (float start, float duration, double playTime);

/** A range zoomed around `anchor` by `factor` (1 − the wheel's delta): its ends move to
    anchor + (end − anchor) × factor; the result starts at the smaller end. */
juce::Range<float> zoomedAround (float anchor, float rangeStart, float rangeEnd, float factor);

/** The wheel zoom of a pitch view around the time `t` and pitch `m` under the pointer; the pitch
    range is first held within the lowest and highest pitch. Before the limits. */
Area wheelZoomed (Area view, float t, float m, float deltaY);

/** The navigate pan of a pitch view that brings the pressed time and pitch under the pointer:
    nothing when a size is not positive or nothing moves. */
std::optional<Area> panned (Area view, int width, int height, juce::Point<float> pressedTimeAndPitch,
                            juce::Point<float> pointer);

/** One step of the navigate tool's Ctrl zoom: the view grows or shrinks around the pressed time
    and pitch by 0.002 s (and semitones) per pixel of the pointer's distance (dx, dy) from the press
    point. `signX`/`signY` are the distance's signs when the zoom began, `movingRight`/`movingDown`
    the directions the pointer last moved in. Before the limits. */
Area ctrlZoomed (Area view, juce::Point<float> pressedTimeAndPitch, int dx, int dy, int signX, int signY,
                 bool movingRight, bool movingDown, float durationAtPress);

//==============================================================================
/** The start marker's x for the playback start time, or nothing when it lies outside the view
    (it stays shown up to one second left of the start). */
std::optional<int> markerX (Area view, double startTime, int width);

//==============================================================================
/** The times of the vertical grid lines: a line every 1, 5 or 30 s ÷ lines per second as the
    view widens against the width in units of 40 px, none beyond 3600 s. Dense settings over
    wide views are thinned so that a paint never draws more than about half a line per pixel. */
std::vector<float> timeGridLines (Area view, int width, int linesPerSecond);

/** "12.00 s". */
juce::String timeLabel (float seconds);

/** The least space, in pixels, between one time label and the next: closer, they read as one. */
constexpr int timeLabelGap = 10;

/** Where the time label of the grid line at `lineX` starts: 12 px to its left, but never left of
    the view, so that the first label can be read. */
constexpr int timeLabelX (int lineX) { return lineX - 12 > 0 ? lineX - 12 : 0; }

/** Where a time label `textWidth` px wide that would start at `labelX` starts instead when the
    start marker's handle (its x range, in the same coordinates) would cover part of it: just
    right of the handle, so that it reads beside it. */
constexpr int timeLabelXBeside (int labelX, int textWidth, juce::Range<int> handle)
{
    return labelX < handle.getEnd() && labelX + textWidth > handle.getStart() ? handle.getEnd() + 2 : labelX;
}

/** Whether a time label `textWidth` px wide that starts at `labelX` is read whole on a layer
    `width` px wide: one that the right edge would cut is left out. */
constexpr bool timeLabelFits (int labelX, int textWidth, int width) { return labelX + textWidth <= width; }

/** Whether a label in `box` lies clear of every one of `shown` (the gestures' frames): labels are
    drawn only where they hide nothing. */
bool isClearOf (juce::Rectangle<int> box, const std::vector<juce::Rectangle<int>>& shown);

/** The pitches of the horizontal grid lines, every 12 ÷ lines per octave semitones. */
std::vector<float> pitchGridLines (Area view, int height, int linesPerOctave);

struct PitchLabel
{
    float pitch;
    juce::String text;
};

/** The pitch labels of a style: "PitchFrequency" ("440.0 Hz-", "1.3 kHz-") and "PitchMidics"
    ("60.00-") on the grid lines; "PitchNames" ("C4-", "A#3-") on every whole semitone, without
    the sharps when the span is 24 semitones or more. */
std::vector<PitchLabel> pitchLabels (Area view, int height, const juce::String& pitchStyle, int linesPerOctave);
} // namespace VisibleArea
