// The gesture layer's mouse: the press anchor, the lasso, the navigate tool's pan and Ctrl zoom,
// and the wheel zoom. The pens are in PenDrawing.cpp. Each moves this layer's own area only: the
// canvas holder moves the parameter strip and the start marker with it.
#include "app/AppServices.h"
#include "canvas/DisplayGestures.h"
#include "canvas/VisibleArea.h"
#include "document/Gesture.h"

namespace
{
// Rounds to whole pixels before taking the sign, so jitter below half a pixel counts as no
// movement: 0.4 gives 0, -3.2 gives -1.
int signOf (float value) noexcept
{
    const int rounded = juce::roundToInt (value);
    return (rounded > 0) - (rounded < 0);
}
} // namespace

void DisplayGestures::mouseDown (const juce::MouseEvent& e)
{
    const auto tool = AppServices::currentTool();
    // A stroke belongs to the pen that began it, so a tool changed since then drops it before the
    // new tool sees the press.
    if (strokeTool.has_value() && strokeTool != tool)
        cancelStroke();

    // The press anchor: the pointer's time and pitch, and their pixels.
    const float time = xToTime (e.position.x), pitch = yToMidics (e.position.y);
    // A press leaves exactly one anchor. navigateDrag pans only while that holds, and zoomDrag
    // adds the second.
    anchors.clear();
    anchors.push_back ({ (float) VisibleArea::xOfTime (visibleArea, time, getWidth()),
                         (float) VisibleArea::yOfValue (visibleArea, pitch, getHeight()), time, pitch });
    durationAtPress = visibleArea.getWidth();

    if (tool == CanvasTool::freehand)
    {
        freehandPress (e);
    }
    else if (tool == CanvasTool::pointByPoint)
    {
        pointByPointPress (e);
    }
    else if (tool == CanvasTool::select)
    {
        // The lasso needs a parent before beginLasso, and the old selection goes first because
        // beginLasso takes the current one as its starting point.
        addChildComponent (lasso);
        deselectAllGestures();
        lasso.beginLasso (e, this);
    }
}

void DisplayGestures::mouseDrag (const juce::MouseEvent& e)
{
    const auto tool = AppServices::currentTool();
    if (strokeTool.has_value() && strokeTool != tool)
        cancelStroke();

    if (tool == CanvasTool::freehand)
        freehandDrag (e);
    else if (tool == CanvasTool::pointByPoint)
        pointByPointMove (e, true);
    else if (tool == CanvasTool::select)
        lasso.dragLasso (e);
    else if (tool == CanvasTool::navigate)
        navigateDrag (e);

    repaint();
}

void DisplayGestures::mouseUp (const juce::MouseEvent&)
{
    // The release ends the zoom even with Ctrl still held; modifierKeysChanged has to report Ctrl
    // again before another drag zooms.
    ctrlDown = false;
    anchors.clear();

    const auto tool = AppServices::currentTool();
    // Only a freehand stroke ends with the button; a point-by-point stroke goes on through
    // mouseMove.
    if (tool == CanvasTool::freehand && strokeTool == CanvasTool::freehand)
    {
        freehandRelease();
    }
    else if (tool == CanvasTool::select)
    {
        lasso.endLasso();
        removeChildComponent (&lasso);
    }

    repaint();
}

void DisplayGestures::mouseMove (const juce::MouseEvent& e)
{
    if (AppServices::currentTool() == CanvasTool::pointByPoint)
        pointByPointMove (e, false);
    else if (strokeTool.has_value())
        cancelStroke();
}

void DisplayGestures::mouseDoubleClick (const juce::MouseEvent&)
{
    if (AppServices::currentTool() == CanvasTool::pointByPoint && strokeTool == CanvasTool::pointByPoint)
        pointByPointDoubleClick();
}

//==============================================================================
void DisplayGestures::navigateDrag (const juce::MouseEvent& e)
{
    // Within two pixels of the press nothing moves, so a slightly shaky click leaves the view
    // alone.
    if (e.getDistanceFromDragStart() <= 2)
        return;

    if (ctrlDown)
    {
        zoomDrag (e.position);
        return;
    }

    // Once a zoom has added its second anchor, or modifierKeysChanged has cleared them, panning
    // waits for the next press.
    if (anchors.size() != 1)
        return;

    // The pressed time and pitch stay fixed while the pixels follow the pointer, so Ctrl pressed
    // in mid-pan zooms from where the pan stopped.
    auto& anchor = anchors.front();
    anchor.x = e.position.x;
    anchor.y = e.position.y;
    panView ({ anchor.time, anchor.pitch }, e.position);
}

void DisplayGestures::zoomDrag (juce::Point<float> pointer)
{
    if (anchors.empty())
        return;

    const auto press = juce::Point<float> (anchors.front().x, anchors.front().y);
    const auto distance = pointer - press;

    // The first zoom step changes no view: it only records the pointer and its side of the press.
    // From (100, 100) to (110, 97) the signs are 1 and -1.
    if (anchors.size() == 1)
    {
        anchors.push_back ({ pointer.x, pointer.y, xToTime (pointer.x), yToMidics (pointer.y) });
        zoomSignX = signOf (distance.x);
        zoomSignY = signOf (distance.y);
        return;
    }

    // Crossing back over the press point's x stops the zoom until the pointer crosses again.
    if (signOf (distance.x) != zoomSignX)
        return;

    // The reference holds the previous pointer position, so direction is judged per event. With
    // the press at x 100, moving from 130 to 120 keeps sign 1 but sets zoomDirectionX to 0; an
    // unchanged coordinate keeps its last direction.
    auto& reference = anchors[1];
    if (pointer.x > reference.x) zoomDirectionX = 1;
    else if (pointer.x < reference.x) zoomDirectionX = 0;
    if (pointer.y > reference.y) zoomDirectionY = 1;
    else if (pointer.y < reference.y) zoomDirectionY = 0;
    reference.x = pointer.x;
    reference.y = pointer.y;

    // Distances and duration are measured from the press, whereas visibleArea is already the
    // result of the previous step.
    setVisibleArea (VisibleArea::ctrlZoomed (visibleArea, { anchors.front().time, anchors.front().pitch },
                                             juce::roundToInt (distance.x), juce::roundToInt (distance.y),
                                             zoomSignX, zoomSignY, zoomDirectionX == 1, zoomDirectionY == 1,
                                             durationAtPress));
}

void DisplayGestures::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The pointer's time and pitch are read from the old area, before setVisibleArea replaces it.
    setVisibleArea (VisibleArea::wheelZoomed (visibleArea, xToTime (e.position.x), yToMidics (e.position.y), wheel.deltaY));
}
