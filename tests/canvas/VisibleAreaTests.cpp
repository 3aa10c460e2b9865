// The rules of the canvas's visible area, as tables of cases.
#include <gtest/gtest.h>

#include "canvas/VisibleArea.h"
#include "document/DocumentNames.h"

using namespace VisibleArea;

namespace
{
// A function: the pitch constants are computed when the program starts.
float fullSpan() { return highestPitchMidics - lowestPitchMidics; }

void expectArea (Area actual, Area expected, float tolerance = 1.0e-4f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}
} // namespace

TEST (VisibleArea, LimitsOfThePitchAndTimeViews)
{
    struct Case { Area in, pitch, time; };
    const Case cases[] = {
        { { -5, -1, 1, 2 },       { 0, 0, 3, 5 },         { 0, 0, 3, 2 } },
        { { 10, 40, 5000, 100 },  { 10, 40, 3600, 100 },  { 10, 40, 3600, 100 } },
        { { 7, 40, 25, 0.5f },    { 7, 40, 25, 5 },       { 7, 40, 25, 0.5f } },
        { { std::nanf (""), 40, INFINITY, 20 }, { 0, 40, 3, 20 }, { 0, 40, 3, 20 } },
    };
    for (const auto& c : cases)
    {
        expectArea (limitedPitchArea (c.in), c.pitch);
        expectArea (limitedTimeArea (c.in), c.time);
    }
}

TEST (VisibleArea, ConversionsTruncateAndNeverDivideByZero)
{
    const Area view { 0, 40, 10, 40 };   // 100 px per second and 10 px per semitone on 1000 × 400
    EXPECT_EQ (timeAtX (view, 250, 1000), 2.5f);
    EXPECT_EQ (valueAtY (view, 200, 400), 60.0f);
    EXPECT_EQ (xOfTime (view, 2.0, 1000), 200);
    EXPECT_EQ (xOfTime (view, 2.0099, 1000), 200);
    EXPECT_EQ (xOfTime (view, -0.0099, 1000), 0);   // toward zero
    EXPECT_EQ (yOfValue (view, 50.0, 400), 300);
    EXPECT_EQ (xOfTime (view, 1.0e30, 1000), 100000000);

    EXPECT_EQ (timeAtX (view, 250, 0), 0.0f);
    EXPECT_EQ (valueAtY (view, 200, -3), 0.0f);
    EXPECT_EQ (xOfTime ({ 0, 40, 0, 40 }, 2.0, 1000), 0);
    EXPECT_EQ (yOfValue ({ 0, 40, 10, 0 }, 50.0, 400), 0);
}

TEST (VisibleArea, ShowAllAndShowOneGesture)
{
    expectArea (limitedPitchArea (showingAll (0, 0)), { 0, lowestPitchMidics, 25, fullSpan() });
    expectArea (showingAll (10, 70), { 9, lowestPitchMidics, 71, fullSpan() });

    const Area view { 0, 40, 10, 40 };
    EXPECT_FALSE (showingGesture (view, { 2, 50, 3, 20 }).has_value());
    expectArea (*showingGesture (view, { 20, 50, 4, 10 }), { 16, 40, 12, 30 });
    expectArea (*showingGesture (view, { 1, 90, 4, 10 }), { 0, 80, 12, 30 });
    // a gesture without length is never "in view": the view takes it with sizes of 0
    expectArea (*showingGesture (view, { 2, 50, 0, 10 }), { 2, 40, 0, 30 });
}

TEST (VisibleArea, PagingFollowsThePlayTime)
{
    struct Case { float start, duration; double playTime; std::optional<juce::Range<float>> paged; };
    const Case cases[] = {
        { 10, 25, 2.0,    juce::Range<float> (0, 25) },        // before the view: back, not below 0
        { 10, 25, 10.0,   juce::Range<float> (3.75f, 28.75f) }, // at its start: a quarter of the view back
        { 10, 25, 20.0,   std::nullopt },                       // inside: the view stays
        { 10, 25, 35.0,   std::nullopt },                       // on its right edge
        { 10, 25, 40.0,   juce::Range<float> (35, 60) },        // right of the view: one page on
        { 3570, 25, 3596, juce::Range<float> (3575, 3600) },    // never past 3600 − duration
        { 3575, 25, 3600, std::nullopt },                       // the end of the piece stops playback instead
    };
    for (const auto& c : cases)
    {
        const auto paged = pagedFor (c.start, c.duration, c.playTime);
        ASSERT_EQ (paged.has_value(), c.paged.has_value()) << c.playTime;
        if (paged)
        {
            EXPECT_NEAR (paged->getStart(), c.paged->getStart(), 1e-4) << c.playTime;
            EXPECT_NEAR (paged->getEnd(), c.paged->getEnd(), 1e-4) << c.playTime;
        }
    }
}

TEST (VisibleArea, WheelPanAndCtrlZoom)
{
    // A delta of 0.5 halves the view around the pointer's time and pitch.
    const Area view { 0, lowestPitchMidics, 20, fullSpan() };
    const float t = timeAtX (view, 500, 1000), m = valueAtY (view, 200, 400);
    const auto zoomed = wheelZoomed (view, t, m, 0.5f);
    expectArea (zoomed, { 5, 47.3157f, 10, 31.9316f }, 1e-3f);
    EXPECT_NEAR (timeAtX (zoomed, 500, 1000), t, 1e-4);

    // A negative delta zooms out; the zoom never reaches outside the pitch constants first.
    expectArea (wheelZoomed ({ 10, 20, 10, 100 }, 15, 60, -1), { 5, lowestPitchMidics - 28.650042f, 20, 2 * fullSpan() }, 1e-3f);

    // Pan: the grabbed point comes under the pointer, within 0..3600 − D and the pitch constants.
    const Area panView { 10, 40, 10, 40 };
    expectArea (*panned (panView, 1000, 400, { 15, 60 }, { 600, 200 }), { 9, 40, 10, 40 });
    expectArea (*panned (panView, 1000, 400, { 15, 60 }, { 400, 300 }), { 11, 50, 10, 40 });
    expectArea (*panned (panView, 1000, 400, { 15, 60 }, { 1000, 0 }), { 5, lowestPitchMidics, 10, 40 });
    expectArea (*panned ({ 3590, 40, 10, 40 }, 1000, 400, { 3595, 60 }, { 0, 200 }), { 3590, 40, 10, 40 });
    EXPECT_FALSE (panned (panView, 1000, 400, { 15, 60 }, { 500, 200 }).has_value());
    EXPECT_FALSE (panned (panView, 0, 400, { 15, 60 }, { 600, 200 }).has_value());

    // Ctrl zoom: moving right from the press point shrinks the duration, moving back widens it;
    // the press point keeps its place.
    const Area zoomView { 10, 40, 10, 40 };
    const auto narrower = ctrlZoomed (zoomView, { 15, 60 }, 100, 0, 1, 0, true, true, 10);
    expectArea (narrower, { 15 - 9.8f * 0.5f, 40, 9.8f, 40 });
    const auto wider = ctrlZoomed (zoomView, { 15, 60 }, 100, 0, 1, 0, false, true, 10);
    EXPECT_NEAR (wider.getWidth(), 10.2f, 1e-4);
    EXPECT_EQ (ctrlZoomed (zoomView, { 15, 60 }, 100000, 0, 1, 0, true, true, 10).getWidth(), 1.0f);
    EXPECT_EQ (ctrlZoomed (zoomView, { 15, 60 }, 100000, 0, 1, 0, false, true, 10).getWidth(), 100.0f);
    EXPECT_NEAR (ctrlZoomed (zoomView, { 15, 60 }, 0, 50, 0, 1, true, true, 10).getHeight(), 40.1f, 1e-4);
}

TEST (VisibleArea, StartMarkerShowsUpToOneSecondLeftOfTheView)
{
    const Area view { 10, 40, 25, 40 };
    EXPECT_EQ (markerX (view, 9.5, 1000), -20);
    EXPECT_EQ (markerX (view, 10.0, 1000), 0);
    EXPECT_EQ (markerX (view, 35.0, 1000), 1000);
    EXPECT_FALSE (markerX (view, 8.9, 1000).has_value());
    EXPECT_FALSE (markerX (view, 35.1, 1000).has_value());
}

TEST (VisibleArea, TimeGridThinsOutAsTheViewWidens)
{
    struct Case { Area view; int width, lps; float first, last; size_t count; };
    const Case cases[] = {
        { { 0, 0, 25, 5 },     1000, 1, 0, 24, 25 },      // h = 25: a line a second
        { { 0, 0, 100, 5 },    1000, 1, 0, 95, 20 },      // 100 > 25, not > 125: every 5 s
        { { 0, 0, 200, 5 },    1000, 1, 0, 180, 7 },      // 200 > 125: every 30 s
        { { 2.5f, 0, 25, 5 },  1000, 2, 2.5f, 25, 10 },   // 50 > 25: every 5 ÷ 2 s
        { { 3590, 0, 25, 5 },  1000, 1, 3590, 3600, 11 }, // none beyond 3600
        { { 0, 0, 3600, 5 },   1000, 25, 0, 3590.4f, 375 }, // thinned to half a line per pixel at most
    };
    for (const auto& c : cases)
    {
        const auto lines = timeGridLines (c.view, c.width, c.lps);
        ASSERT_EQ (lines.size(), c.count) << c.view.toString();
        EXPECT_NEAR (lines.front(), c.first, 1e-3);
        EXPECT_NEAR (lines.back(), c.last, 1e-2);
    }
    EXPECT_TRUE (timeGridLines ({ 0, 0, 25, 5 }, 0, 1).empty());
    EXPECT_EQ (timeLabel (12.0f), "12.00 s");

    // A label starts 12 px left of its line, except where that would leave the view.
    for (const auto& [lineX, labelX] : { std::pair { -30, 0 }, { 0, 0 }, { 12, 0 }, { 13, 1 }, { 400, 388 } })
        EXPECT_EQ (timeLabelX (lineX), labelX) << lineX;
}

TEST (VisibleArea, LabelsGoBesideTheMarkersHandleAndNeverUnderAGesture)
{
    // A 50 px label and the handle at 100..130: any overlap moves the label 2 px right of it.
    struct Case { int labelX; juce::Range<int> handle; int expected; };
    const Case cases[] = { { 0, { 0, 30 }, 32 },   { 49, { 100, 130 }, 49 }, { 51, { 100, 130 }, 132 },
                           { 129, { 100, 130 }, 132 }, { 130, { 100, 130 }, 130 }, { 0, {}, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (timeLabelXBeside (c.labelX, 50, c.handle), c.expected) << c.labelX;

    const std::vector<juce::Rectangle<int>> gestures { { 0, 100, 40, 60 }, { 200, 0, 10, 10 } };
    EXPECT_FALSE (isClearOf ({ 3, 150, 40, 20 }, gestures));
    EXPECT_FALSE (isClearOf ({ 3, 90, 40, 20 }, gestures)) << "touching the top of the frame";
    EXPECT_TRUE (isClearOf ({ 3, 160, 40, 20 }, gestures)) << "just below the frame";
    EXPECT_TRUE (isClearOf ({ 41, 150, 40, 20 }, gestures));
    EXPECT_TRUE (isClearOf ({ 3, 150, 40, 20 }, {}));
}

TEST (VisibleArea, PitchLabelsOfTheThreeStyles)
{
    // The default view: no label at 32 (G#1, a sharp in a span of 24 or more), A1- first.
    const Area full { 0, lowestPitchMidics, 25, fullSpan() };
    const auto names = pitchLabels (full, 600, "PitchNames", 12);
    ASSERT_FALSE (names.empty());
    EXPECT_EQ (names.front().pitch, 33.0f);
    EXPECT_EQ (names.front().text, "A1-");
    for (const auto& label : names)
        EXPECT_FALSE (label.text.contains ("#")) << label.text;

    const auto octave = pitchLabels ({ 0, 60, 25, 12 }, 600, "PitchNames", 12);
    ASSERT_EQ (octave.size(), 12u);
    EXPECT_EQ (octave.front().text, "C4-");
    EXPECT_EQ (octave[10].text, "A#4-");
    EXPECT_EQ (octave.back().text, "B4-");
    EXPECT_EQ (pitchLabels ({ 0, 58, 25, 5 }, 600, "PitchNames", 12).front().text, "A#3-");

    const auto midics = pitchLabels ({ 0, 59.5f, 25, 5 }, 600, "PitchMidics", 12);
    ASSERT_EQ (midics.size(), 5u);
    EXPECT_EQ (midics.front().text, "60.00-");

    const auto frequencies = pitchLabels ({ 0, 60, 25, 30 }, 600, "PitchFrequency", 12);
    auto textAt = [&] (float pitch) {
        for (const auto& label : frequencies)
            if (label.pitch == pitch)
                return label.text;
        return juce::String();
    };
    EXPECT_EQ (textAt (69), "440.0 Hz-");
    EXPECT_EQ (textAt (88), "1.3 kHz-");

    // Lines every 12 ÷ lines per octave semitones, from the first at or above the lowest.
    const auto lines = pitchGridLines ({ 0, 40.5f, 25, 10 }, 600, 4);
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0], 42.0f);
    EXPECT_EQ (lines[2], 48.0f);

    // A span without end from a file is bounded by the height.
    EXPECT_LE (pitchGridLines ({ 0, 0, 25, 1.0e7f }, 600, 72).size(), 300u);
}
