// The gesture layer's two pens: freehand (tool 2) and point by point (tool 3). Both record the
// stroke in pixels of the layer, sound the helper tone at the pitch under the pen, and hand the
// stroke in seconds and midics to the hub when it ends.
#include "app/AppServices.h"
#include "canvas/DisplayGestures.h"
#include "canvas/VisibleArea.h"
#include "document/DocumentNames.h"
#include "document/Gesture.h"
#include "engine/SoundsPlayer.h"

namespace
{
constexpr float longestStroke = 35.0f;   // seconds of visible time from the first point
constexpr double helperToneLevel = 0.2;

/** The distance between two pixel points, truncated toward zero. */
int pixelDistance (juce::Point<int> a, juce::Point<int> b)
{
    return (int) std::hypot ((double) (b.x - a.x), (double) (b.y - a.y));
}

juce::Point<int> pixelOf (const juce::MouseEvent& e)
{
    return { (int) e.position.x, (int) e.position.y };
}
} // namespace

//==============================================================================
bool DisplayGestures::checkSelectedSound()
{
    if (AssetPath::existsAsFile (hub.getSelectedSound()))
        return true;

    if (showMessage != nullptr)
        showMessage (TRANS ("No valid sound selected"), TRANS ("Please select a sound before drawing!"));
    return false;
}

void DisplayGestures::startHelperTone (float y)
{
    if (player != nullptr && ! player->isMuted())
        player->startHelperTone (midicsToFrequency (yToMidics (y)), helperToneLevel);
}

void DisplayGestures::retuneHelperTone (float y)
{
    if (player != nullptr && ! player->isMuted())
        player->setHelperToneFrequency (midicsToFrequency (yToMidics (y)));
}

void DisplayGestures::releaseHelperTone()
{
    if (player != nullptr)
        player->stopHelperTone();
}

//==============================================================================
void DisplayGestures::appendStrokePoint (juce::Point<int> p)
{
    stroke.points.add (p);
    stroke.timesAndPitches.add ({ xToTime ((float) p.x), yToMidics ((float) p.y) });
}

void DisplayGestures::startStroke (juce::Point<int> p)
{
    stroke.points.clear();
    stroke.timesAndPitches.clear();
    stroke.path.clear();
    stroke.path.startNewSubPath (p.toFloat());
    appendStrokePoint (p);
    stroke.drawing = true;
}

void DisplayGestures::rebuildStrokePath (bool lastPointTwice)
{
    stroke.path.clear();
    if (stroke.points.isEmpty())
        return;

    stroke.path.startNewSubPath (stroke.points.getFirst().toFloat());
    for (int i = 1; i < stroke.points.size(); ++i)
        stroke.path.lineTo (stroke.points.getUnchecked (i).toFloat());
    if (lastPointTwice)
        stroke.path.lineTo (stroke.points.getLast().toFloat());
}

void DisplayGestures::reprojectStroke()
{
    const int width = getWidth(), height = getHeight();
    for (int i = 0; i < stroke.points.size(); ++i)
    {
        const auto unit = stroke.timesAndPitches.getUnchecked (i);
        stroke.points.set (i, { VisibleArea::xOfTime (visibleArea, unit.x, width), VisibleArea::yOfValue (visibleArea, unit.y, height) });
    }

    if (pointByPoint)
        lastFixedPoint = { VisibleArea::xOfTime (visibleArea, lastFixedTimeAndPitch.x, width),
                           VisibleArea::yOfValue (visibleArea, lastFixedTimeAndPitch.y, height) };

    rebuildStrokePath (false);
}

bool DisplayGestures::withinStrokeTimeLimit (int pointerX) const
{
    const float first = stroke.timesAndPitches.isEmpty() ? xToTime (0.0f) : stroke.timesAndPitches.getFirst().x;
    return xToTime ((float) pointerX) - first < longestStroke;
}

void DisplayGestures::finishStroke()
{
    // The times and pitches each point stood for when it was drawn.
    const auto points = stroke.timesAndPitches;
    strokeTool.reset();

    // The hub shows the new gesture on this layer, its gesture host.
    hub.createGesture (hub.getSelectedSound(), points);
}

void DisplayGestures::cancelStroke()
{
    if (! strokeTool.has_value() && ! stroke.drawing && ! pointByPoint)
        return;

    const bool toneSounding = strokeTool.has_value();
    stroke.drawing = false;
    pointByPoint = false;
    strokeTool.reset();
    if (toneSounding)
        releaseHelperTone();
    repaint();
}

//==============================================================================
void DisplayGestures::freehandPress (const juce::MouseEvent& e)
{
    // A press without a sound starts nothing: its drag and release leave the last stroke alone.
    if (! checkSelectedSound())
        return;

    startStroke (pixelOf (e));
    strokeTool = CanvasTool::freehand;
    startHelperTone (e.position.y);
}

void DisplayGestures::freehandDrag (const juce::MouseEvent& e)
{
    if (strokeTool != CanvasTool::freehand)
        return;

    retuneHelperTone (e.position.y);

    const auto pointer = pixelOf (e);
    if (! withinStrokeTimeLimit (pointer.x) || stroke.points.isEmpty())
        return;

    // Points always move forward in time, at least 4 px apart.
    const auto last = stroke.points.getLast();
    if (pixelDistance (last, pointer) > 3 && pointer.x > last.x)
    {
        appendStrokePoint (pointer);
        stroke.path.lineTo (pointer.toFloat());
    }
}

void DisplayGestures::freehandRelease()
{
    stroke.drawing = false;
    releaseHelperTone();

    if (stroke.points.size() > 2)
        finishStroke();

    strokeTool.reset();
}

//==============================================================================
void DisplayGestures::pointByPointPress (const juce::MouseEvent& e)
{
    if (! checkSelectedSound())
        return;

    const auto pointer = pixelOf (e);

    if (! pointByPoint)
    {
        startStroke (pointer);
        lastFixedPoint = pointer;
        lastFixedTimeAndPitch = stroke.timesAndPitches.getFirst();
        startHelperTone (e.position.y);
        pointByPoint = true;
        strokeTool = CanvasTool::pointByPoint;
        return;
    }

    // A vertex never lies left of the last one; with Shift it keeps the last one's height.
    const juce::Point<int> vertex (juce::jmax (pointer.x, lastFixedPoint.x) + 1, shiftDown ? lastFixedPoint.y : pointer.y);
    appendStrokePoint (vertex);
    stroke.drawing = true;
    lastFixedPoint = vertex;
    lastFixedTimeAndPitch = stroke.timesAndPitches.getLast();
    retuneHelperTone (e.position.y);
}

void DisplayGestures::pointByPointMove (const juce::MouseEvent& e, bool buttonHeld)
{
    if (! pointByPoint)
        return;

    retuneHelperTone (e.position.y);

    const auto pointer = pixelOf (e);
    if (withinStrokeTimeLimit (pointer.x))
    {
        const juce::Point<int> target (pointer.x, shiftDown && ! buttonHeld ? lastFixedPoint.y : pointer.y);

        // The rubber band: the last point follows the pointer, never left of the last vertex.
        if (! stroke.points.isEmpty() && pixelDistance (stroke.points.getLast(), target) >= 4)
        {
            if (stroke.points.size() > 1)
            {
                stroke.points.removeLast();
                stroke.timesAndPitches.removeLast();
            }

            appendStrokePoint ({ juce::jmax (lastFixedPoint.x, target.x), target.y });
            rebuildStrokePath (true);
        }
    }

    repaint();
}

void DisplayGestures::pointByPointDoubleClick()
{
    // Both presses of the double click appended a vertex: they go.
    if (stroke.points.size() > 3)
    {
        stroke.points.removeLast (2);
        stroke.timesAndPitches.removeLast (2);
    }

    stroke.drawing = false;
    lastFixedPoint.x = 0;
    releaseHelperTone();

    if (stroke.points.size() > 1)
        finishStroke();

    strokeTool.reset();
    pointByPoint = false;
    repaint();
}
