#include "canvas/DisplayGestures.h"

#include "app/AppServices.h"
#include "canvas/DisplayArea.h"
#include "canvas/GestureDrop.h"
#include "canvas/VisibleArea.h"
#include "document/DocumentNames.h"
#include "document/Gesture.h"
#include "engine/SoundsPlayer.h"

namespace
{
const juce::Colour playLineColour (0xffffa500);
constexpr float labelFontHeight = 18.0f;

void showMessageBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
}
} // namespace

//==============================================================================
DisplayGesturesLookAndFeel::DisplayGesturesLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));
}

void DisplayGesturesLookAndFeel::drawLasso (juce::Graphics& g, juce::Component& lassoComp)
{
    g.fillAll (juce::Colour (0xff2e8b57).withAlpha ((juce::uint8) 0x33));
    g.setColour (lassoComp.findColour (juce::LassoComponent<Gesture*>::lassoOutlineColourId));
    g.drawRect (lassoComp.getLocalBounds(), 1);
}

juce::Font DisplayGesturesLookAndFeel::canvasFont (float height)
{
    // Named rather than left to the default look-and-feel, which picks whatever sans-serif face a
    // machine has: pictures of the canvas must match across machines.
    return juce::Font ("DejaVu Sans", height, juce::Font::plain);
}

//==============================================================================
void DisplayGestures::GestureSelection::itemSelected (Gesture* gesture)
{
    gesture->markSelected (true);
    gesture->repaint();
}

void DisplayGestures::GestureSelection::itemDeselected (Gesture* gesture)
{
    gesture->markSelected (false);
    gesture->repaint();
}

//==============================================================================
DisplayGestures::DisplayGestures (AudioMediator& hubToShow)
    : showMessage (showMessageBox), hub (hubToShow), player (AppServices::soundsPlayer())
{
    lookAndFeel = std::make_unique<DisplayGesturesLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    // The layer fills all of itself, and keeps what it and its gestures painted in a picture of
    // its own (DisplayGesturesPicture.cpp).
    setOpaque (true);
    keepPicture();

    hub.setDisplaySetting ("vertLinesPerSec", (int) displayStyle.vertLinesPerSec);
    hub.setDisplaySetting ("horizLinesPerOct", (int) displayStyle.horizLinesPerOct);
    hub.setDisplaySetting ("pitchStyle", "PitchNames");
    hub.setDisplaySetting ("onlyPitchCurvesAreDisplayed", false);
    hub.setDisplaySetting ("gridIsVisible", displayStyle.shouldShowGrid);

    lasso.setLookAndFeel (lookAndFeel.get());
    hub.setGestureHost (this);

    for (auto* gesture : hub.getGestureComponents())
        showGestureComponent (*gesture);

    showAllGestures();
}

DisplayGestures::~DisplayGestures()
{
    cancelStroke();

    if (hub.getGestureHost() == this)
        hub.setGestureHost (nullptr);

    // The hub owns the gestures and outlives the layer: they only leave it.
    for (auto* gesture : hub.getGestureComponents())
        if (gesture->getParentComponent() == this)
            removeChildComponent (gesture);

    selection.deselectAll();
    lasso.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void DisplayGestures::showGestureComponent (Gesture& gesture)
{
    addAndMakeVisible (gesture);
    gesture.updateBounds();
}

double DisplayGestures::getPixelsPerSecond() const
{
    return visibleArea.getWidth() > 0.0f ? (double) getWidth() / (double) visibleArea.getWidth() : 0.0;
}

//==============================================================================
float DisplayGestures::xToTime (float x) const noexcept
{
    return VisibleArea::timeAtX (visibleArea, x, getWidth());
}

float DisplayGestures::yToMidics (float y) const noexcept
{
    return VisibleArea::valueAtY (visibleArea, y, getHeight());
}

void DisplayGestures::setVisibleArea (juce::Rectangle<float> area)
{
    visibleArea = VisibleArea::limitedPitchArea (area);

    if (auto* holder = dynamic_cast<DisplayArea*> (getParentComponent()))
        holder->setVisibleArea (visibleArea);

    // A point-by-point stroke keeps its vertices at the times and pitches they were drawn at.
    if (stroke.drawing)
        reprojectStroke();

    placeAllGesturesLater();
    repaint();
}

void DisplayGestures::placeAllGesturesLater()
{
    juce::MessageManager::callAsync ([layer = SafePointer<DisplayGestures> (this)]
    {
        if (layer != nullptr)
            for (auto* gesture : layer->hub.getGestureComponents())
                gesture->updateBounds();
    });
}

void DisplayGestures::showAllGestures()
{
    const auto span = VisibleArea::timeSpanOf (hub.getGestureComponents());
    setVisibleArea (VisibleArea::showingAll (span.getStart(), span.getEnd()));
}

void DisplayGestures::showGesture (Gesture& gesture)
{
    if (auto area = VisibleArea::showingGesture (visibleArea, gesture.getArea()))
        setVisibleArea (*area);

    gesture.toFront (false);
}

void DisplayGestures::clearSelection()
{
    selection.deselectAll();
}

void DisplayGestures::deselectAllGestures()
{
    selection.deselectAll();
    hub.setCurrentGesture (nullptr);

    for (auto* gesture : hub.getGestureComponents())
    {
        // The group highlight ends with the selection.
        gesture->markSelected (false);
        gesture->setHighlighted (false);
        if (gesture->isEditing())
            gesture->deactivateEditors();
    }
}

void DisplayGestures::panView (juce::Point<float> pressedTimeAndPitch, juce::Point<float> pointer)
{
    if (auto area = VisibleArea::panned (visibleArea, getWidth(), getHeight(), pressedTimeAndPitch, pointer))
        setVisibleArea (*area);
}

void DisplayGestures::setPlayheadTime (float seconds)
{
    const int oldX = VisibleArea::xOfTime (visibleArea, playTime, getWidth());
    playTime = seconds;
    const int newX = VisibleArea::xOfTime (visibleArea, playTime, getWidth());

    if (newX != oldX)
        repaint (juce::jmin (oldX, newX), 0, std::abs (newX - oldX) + 1, getHeight());
}

//==============================================================================
void DisplayGestures::findLassoItemsInArea (juce::Array<Gesture*>& results, const juce::Rectangle<int>& area)
{
    for (auto* gesture : hub.getGestureComponents())
        if (gesture->getParentComponent() == this && area.contains (gesture->getBounds()))
            results.add (gesture);
}

//==============================================================================
void DisplayGestures::paint (juce::Graphics& g)
{
    g.fillAll (displayStyle.groundColour());

    if (isDragHovering())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (getLocalBounds(), 3);
    }

    g.setFont (DisplayGesturesLookAndFeel::canvasFont (labelFontHeight));
    paintGrid (g);

    g.setColour (playLineColour);
    g.fillRect (VisibleArea::xOfTime (visibleArea, playTime, getWidth()), 0, 1, getHeight());

    if (stroke.drawing)
    {
        g.setColour (displayStyle.inkColour());
        g.strokePath (stroke.path, juce::PathStrokeType (1.0f));
    }
}

std::vector<juce::Rectangle<int>> DisplayGestures::labelledGestureFrames() const
{
    // Only the gestures that reach the label column or the time labels' strip count.
    const auto labelAreas = juce::Rectangle<int> (0, 0, pitchLabelsRight, getHeight()).getUnion ({ 0, getHeight() - 20, getWidth(), 20 });
    std::vector<juce::Rectangle<int>> frames;
    for (auto* child : getChildren())
        if (auto* gesture = dynamic_cast<Gesture*> (child); gesture != nullptr && gesture->isVisible())
            if (const auto frame = gesture->getBounds().reduced (2); frame.intersects (labelAreas))
                frames.push_back (frame);
    return frames;
}

void DisplayGestures::childBoundsChanged (juce::Component*)
{
    // A gesture that moves while the layer is not showing (its window minimised or hidden) marks
    // nothing: the framework marks a parent only for children on screen, and the layer's kept
    // picture would go on showing it where it was.
    if (! isShowing())
        repaint();
    else
        repaintLabels();
}

void DisplayGestures::childrenChanged()
{
    repaintLabels();
}

void DisplayGestures::repaintLabels()
{
    // A label comes back or goes whole where a gesture leaves or arrives, not only the part
    // that the gesture's own repaint would cover.
    repaint (0, 0, pitchLabelsRight, getHeight());
    repaint (0, getHeight() - 20, getWidth(), 20);
}

void DisplayGestures::paintGrid (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto& font = g.getCurrentFont();

    // Labels are written only where no gesture is: under one they would blur its curves and its
    // name, which matter more than a grid value that the next line also tells.
    const auto gestureFrames = labelledGestureFrames();

    if (displayStyle.gridIsDrawn)
    {
        // A label is left out where it would run into the one before: the lines stay.
        int labelsEnd = std::numeric_limits<int>::min();
        for (auto time : VisibleArea::timeGridLines (visibleArea, width, (int) displayStyle.vertLinesPerSec))
        {
            const int x = VisibleArea::xOfTime (visibleArea, time, width);
            g.setColour (displayStyle.colours[3]);
            g.fillRect (x, 0, 1, height);

            const auto text = VisibleArea::timeLabel (time);
            const int labelX = VisibleArea::timeLabelX (x);
            if (labelX < labelsEnd)
                continue;
            const int textWidth = juce::roundToInt (font.getStringWidthFloat (text)) + 4;
            if (! VisibleArea::timeLabelFits (labelX, textWidth, width)
                || ! VisibleArea::isClearOf ({ labelX, height - 20, textWidth, 20 }, gestureFrames))
                continue;
            g.setColour (displayStyle.inkColour());
            g.drawText (text, labelX, height - 20, textWidth, 30, juce::Justification::topLeft, false);
            labelsEnd = labelX + textWidth + VisibleArea::timeLabelGap;
        }
    }

    if (displayStyle.gridEnabled)
    {
        const int linesPerOctave = (int) displayStyle.horizLinesPerOct;
        g.setColour (displayStyle.colours[3]);
        for (auto pitch : VisibleArea::pitchGridLines (visibleArea, height, linesPerOctave))
            g.fillRect (0, VisibleArea::yOfValue (visibleArea, pitch, height), width, 1);

        g.setColour (displayStyle.inkColour());
        // Labels stay clear of the layer's top edge and of the time labels' strip.
        int labelsTop = displayStyle.gridIsDrawn ? height - 20 : height;
        for (const auto& label : VisibleArea::pitchLabels (visibleArea, height, displayStyle.pitchStyle, linesPerOctave))
        {
            // From the lowest pitch upwards; a label that would overlap the one below is left out.
            const int y = VisibleArea::yOfValue (visibleArea, label.pitch, height);
            if (y + (int) font.getHeight() / 2 > labelsTop || y - (int) font.getHeight() / 2 < 0)
                continue;
            const int textWidth = juce::jmin (80, juce::roundToInt (font.getStringWidthFloat (label.text)) + 2);
            if (! VisibleArea::isClearOf ({ 3, y - 10, textWidth, 20 }, gestureFrames))
                continue;
            g.drawFittedText (label.text, 3, y - 10, 80, 20, juce::Justification::centredLeft, 1);
            labelsTop = y - (int) font.getHeight() / 2;
        }
    }
}

//==============================================================================
void DisplayGestures::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    const int raw = modifiers.getRawFlags();
    shiftDown = modifiers.isShiftDown();

    if (raw == juce::ModifierKeys::ctrlModifier)
        ctrlDown = true;

    if (raw == 0)
    {
        ctrlDown = false;
        anchors.clear();
    }
}

void DisplayGestures::resized()
{
    if (stroke.drawing)
        reprojectStroke();

    for (auto* gesture : hub.getGestureComponents())
        gesture->updateBounds();
}

void DisplayGestures::forgetGesture (Gesture& gesture)
{
    selection.deselect (&gesture);

    // On screen the framework marks the place a leaving gesture leaves; off it, the kept picture
    // would go on showing it.
    if (! isShowing() && gesture.isVisible())
        repaint (gesture.getBounds());
}

void DisplayGestures::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

//==============================================================================
void DisplayGestures::itemDropped (const SourceDetails& details)
{
    dragEnded();
    dropDescription (details.description.toString(), details.localPosition.toFloat());
}

void DisplayGestures::dropDescription (const juce::String& description, juce::Point<float> position)
{
    const float time = getWidth() >= 1 ? xToTime (position.x) : 0.0f;
    const float pitch = getHeight() >= 1 ? yToMidics (position.y) : 0.0f;

    if (GestureDrop::drop (hub, description, time, pitch) == GestureDrop::Result::notAGesture)
        GestureDrop::showNotAGestureMessage (showMessage);
    else
        repaint();
}
