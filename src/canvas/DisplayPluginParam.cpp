/*
 * Keeps a visible area of time against parameter value and turns mouse input into changes of it,
 * while the parameter curves lie over it as child components. Each change goes through
 * setVisibleArea, which limits the area, repaints and has the curves placed again a little later.
 * A press stores records that drags read and the release clears, so a pan or zoom always works
 * from the point first grabbed. Panning and the wheel also pass the resulting time range to the
 * enclosing DisplayArea. The hub supplies the curves and gestures, and its change messages lead to
 * a repaint.
 */
#include "canvas/DisplayPluginParam.h"

#include "app/AppServices.h"
#include "app/WindowPlacement.h"
#include "canvas/DisplayArea.h"
#include "canvas/GestureDrop.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "canvas/VisibleArea.h"
#include "document/DocumentNames.h"
#include "plugin_ui/ParamPluginChooser.h"
#include "plugin_ui/WarningBox.h"

#include <iostream>
#include <limits>

DisplayPluginParam::DisplayPluginParam (AudioMediator& hubToShow) : hub (hubToShow)
{
    hub.setDisplaySetting (IDs::vertLinesPerSec.toString(), (int) displayStyle.vertLinesPerSec);
    hub.setDisplaySetting (IDs::pitchStyle.toString(), displayStyle.pitchStyle);
    hub.setDisplaySetting ("onlyPitchCurvesDisplayed", displayStyle.onlyPitchCurvesAreDisplayed);
    hub.setDisplaySetting (IDs::gridIsVisible.toString(), displayStyle.shouldShowGrid);

    // The layer fills all of itself: the holder need not paint beneath it.
    setOpaque (true);

    // Sets a real time range before any curve is placed below; until this call visibleArea has
    // zero width and height.
    showAllGestures();

    hub.addChangeListener (this);
    hub.setParameterCurveHost (this);

    // Curves made before the canvas (a project opened at start-up) are shown as well.
    for (auto* curve : hub.getParamEditors())
        showParameterCurve (*curve);
}

DisplayPluginParam::~DisplayPluginParam()
{
    // The host is cleared only while it is still this layer, so a host registered later keeps its
    // place.
    if (hub.getParameterCurveHost() == this)
        hub.setParameterCurveHost (nullptr);
    hub.removeChangeListener (this);

    parameterChooser.reset();
    pressRecords.clear();
    menu.reset();
}

//==============================================================================
float DisplayPluginParam::xToTime (float x) const noexcept  { return VisibleArea::timeAtX (visibleArea, x, getWidth()); }
float DisplayPluginParam::yToValue (float y) const noexcept { return VisibleArea::valueAtY (visibleArea, y, getHeight()); }

void DisplayPluginParam::setVisibleArea (juce::Rectangle<float> area)
{
    // The limited area is stored at once, so painting and the pixel conversions use it
    // immediately, while the child curves follow with the callback of schedulePlacement.
    visibleArea = VisibleArea::limitedTimeArea (area);
    schedulePlacement();
    repaint();
}

void DisplayPluginParam::schedulePlacement()
{
    // One placement for any number of changes before the message loop turns.
    if (std::exchange (placementPending, true))
        return;

    // The safe pointer turns null if the layer is deleted before the message loop gets to the
    // callback, which then does nothing.
    juce::MessageManager::callAsync ([layer = juce::Component::SafePointer<DisplayPluginParam> (this)]
    {
        if (layer != nullptr)
        {
            // Cleared before the curves are placed, so that a change of area made during the
            // placement can schedule another one instead of being swallowed by the flag.
            layer->placementPending = false;
            layer->placeCurves();
        }
    });
}

void DisplayPluginParam::placeCurves()
{
    // The hub's list may hold curves that are not children of this layer; those are left where
    // they are.
    for (auto* curve : hub.getParamEditors())
        if (curve->getParentComponent() == this)
            curve->placeOnLayer();
}

void DisplayPluginParam::showAllGestures()
{
    const auto span = VisibleArea::timeSpanOf (hub.getGestureComponents());
    setVisibleArea ({ (float) juce::jmax (0.0, span.getStart()) - 1.0f, 0.0f, (float) juce::jmax (span.getEnd() + 1.0, 25.0), 1.0f });
}

void DisplayPluginParam::setPlayTime (float seconds)
{
    // An unchanged time costs no repaint, which matters for a method called repeatedly from a
    // timer.
    if (playTime == seconds)
        return;

    // Only the strips the play line leaves and enters are painted again.
    const int oldX = VisibleArea::xOfTime (visibleArea, playTime, getWidth());
    playTime = seconds;
    const int newX = VisibleArea::xOfTime (visibleArea, playTime, getWidth());
    // The line is one pixel wide; the strip takes one more on each side, so a line at x = 100
    // repaints 99 to 101.
    repaint (oldX - 1, 0, 3, getHeight());
    repaint (newX - 1, 0, 3, getHeight());
}

void DisplayPluginParam::resized()
{
    // Placed directly rather than through schedulePlacement: the area is the same, but the pixels
    // it maps to have changed.
    placeCurves();
}

void DisplayPluginParam::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

//==============================================================================
void DisplayPluginParam::showParameterCurve (ParamEnvelopeEditor& curve)
{
    // The hub decides whether the curve is shown; the layer only parents and places it.
    addChildComponent (curve);
    curve.placeOnLayer();
    curve.activate();
    curve.repaint();
}

//==============================================================================
juce::Font DisplayPluginParam::labelFont()
{
    return DisplayGesturesLookAndFeel::canvasFont (18.0f);
}

void DisplayPluginParam::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    g.fillAll (displayStyle.colours[1]);

    if (isDragHovering())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (getLocalBounds(), 3);
    }

    // Must come before the grid, which measures its labels with the context's current font.
    g.setFont (labelFont());

    if (displayStyle.gridIsDrawn)
    {
        // The time under each line, written whole from the line's left as the gesture layer
        // writes it above, and in its colour, which reads on the dark ground; the grid's own
        // colour does not. A label that would run into the one before is left out, its line
        // stays; one that the start marker's handle would cover is written beside the handle.
        const auto& font = g.getCurrentFont();
        const auto clip = g.getClipBounds();
        const auto handle = startMarkerHandle();
        // The lowest integer lets the first label pass the overlap test even when its x is
        // negative.
        int labelsEnd = std::numeric_limits<int>::min();

        for (auto time : VisibleArea::timeGridLines (visibleArea, width, (int) displayStyle.vertLinesPerSec))
        {
            const int x = VisibleArea::xOfTime (visibleArea, time, width);
            g.setColour (displayStyle.colours[3]);
            g.fillRect (x, 0, 1, height);

            const auto text = VisibleArea::timeLabel (time);
            const int textWidth = juce::roundToInt (font.getStringWidthFloat (text)) + 4;
            const int labelX = VisibleArea::timeLabelXBeside (VisibleArea::timeLabelX (x), textWidth, handle);
            // A label beyond the right edge of the clip is skipped without moving labelsEnd, since
            // nothing of it would show in this repaint.
            if (labelX < labelsEnd || labelX > clip.getRight() || ! VisibleArea::timeLabelFits (labelX, textWidth, width))
                continue;
            // Only the drawing depends on the left edge of the clip. labelsEnd below advances for
            // labels left of it too, so a repaint of a narrow strip picks the same labels as a
            // full one and leaves no mixture of the two.
            if (labelX + textWidth >= clip.getX())
            {
                g.setColour (displayStyle.colours[4]);
                // The box is 30 pixels high but starts 20 above the bottom, so its last 10 fall
                // outside the layer. This is why repaintTimeLabels needs to cover only 20.
                g.drawText (text, labelX, height - 20, textWidth, 30, juce::Justification::topLeft, false);
            }
            labelsEnd = labelX + textWidth + VisibleArea::timeLabelGap;
        }
    }

    // Drawn last, so the play line stays visible where it meets a grid line or a label.
    g.setColour (juce::Colour (0xffffa500));
    g.fillRect (VisibleArea::xOfTime (visibleArea, playTime, width), 0, 1, height);
}

juce::Range<int> DisplayPluginParam::startMarkerHandle() const
{
    // The subtraction turns the marker's x into an x of this layer, provided both are positioned
    // in the same parent: a marker at 120 over a layer at 20 gives a handle starting at 100.
    // Without a canvas the range is empty, as it is for a hidden marker.
    if (auto* canvas = getCanvas())
        if (const auto& marker = canvas->getStartMarker(); marker.isVisible())
            return juce::Range<int>::withStartAndLength (marker.getX() - getX(), PlayheadStartTimeDragger::handleWidth);
    return {};
}

void DisplayPluginParam::repaintTimeLabels()
{
    repaint (0, getHeight() - 20, getWidth(), 20);
}

//==============================================================================
std::optional<juce::Rectangle<float>> DisplayPluginParam::pannedArea (juce::Rectangle<float> area, int width, int height,
                                                                      juce::Point<float> pressed, juce::Point<float> pointer)
{
    // Written as a negated comparison so that a NaN size is refused as well as zero and negative
    // ones.
    if (width <= 0 || height <= 0 || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return std::nullopt;

    // The difference between the grabbed time and the time now under the pointer. Take an area
    // from 10 s lasting 20 s on 200 pixels, grabbed at 15 s: with the pointer at pixel 70, which
    // is 17 s, dt is -2 and the start becomes 8, which puts 15 s under pixel 70.
    const float dt = pressed.x - VisibleArea::timeAtX (area, pointer.x, width);
    const float dv = pressed.y - VisibleArea::valueAtY (area, pointer.y, height);
    if (dt == 0.0f && dv == 0.0f)
        return std::nullopt;

    // The inner jmax keeps the upper limit from falling below the lower one when the area is
    // longer than the whole piece.
    const float start = juce::jlimit (0.0f, juce::jmax (0.0f, VisibleArea::pieceEnd - area.getWidth()), area.getX() + dt);
    // With a value span of 1 the highest allowed start is 0, so a layer showing the full range
    // does not move vertically. The outer limit also holds the result at 0 if the span exceeds 1.
    const float lowest = juce::jlimit (0.0f, 1.0f, juce::jmin (area.getY() + dv, 1.0f - area.getHeight()));
    return area.withX (start).withY (lowest);
}

juce::Rectangle<float> DisplayPluginParam::zoomedArea (juce::Rectangle<float> area, juce::Point<float> pressed, int dx,
                                                       int sign, bool movingRight, float durationAtPress)
{
    const float S = area.getX(), L = area.getY(), D = area.getWidth(), R = area.getHeight();
    // mouseDrag calls this only while dx has the sign given, so the product is never negative from
    // there; movingRight alone decides between shrinking and growing. A dx of -50 with sign -1
    // gives 0.1 s, just as 50 with sign 1 does.
    const float step = (float) sign * 0.002f * (float) dx;

    float w = movingRight ? D - step : D + step;
    w = w < 1.0f ? 1.0f : juce::jmin (w, 10.0f * durationAtPress);

    // Keeps the pressed time at the same fraction of the width. With S = 10, D = 20, a press at 15
    // s and w = 19.9, the fraction stays 0.25 and the start becomes 15 - 4.975 = 10.025. A zero
    // width has no fraction, so the start is kept.
    const float start = D != 0.0f ? pressed.x - (pressed.x - S) / D * w : S;
    const float lowest = R != 0.0f ? pressed.y - (pressed.y - L) / R : L;
    return { juce::jlimit (0.0f, VisibleArea::pieceEnd, start), juce::jlimit (0.0f, 1.0f, lowest), w, 1.0f };
}

juce::Rectangle<float> DisplayPluginParam::wheelZoomedArea (juce::Rectangle<float> area, float time, float deltaY)
{
    // A delta of 0.25 gives the factor 0.75, and -0.25 gives 1.25.
    const auto factor = (float) (1.0 - (double) deltaY);
    const auto range = VisibleArea::zoomedAround (time, area.getX(), area.getRight(), factor);
    const float bottom = juce::jlimit (0.0f, 1.0f, area.getY());
    // Both ends are limited separately and the height is taken from their difference, so a range
    // reaching past 0 or 1 is cut off there rather than shifted.
    const float top = juce::jlimit (0.0f, 1.0f, area.getBottom());
    return { range.getStart(), bottom, range.getLength(), top - bottom };
}

void DisplayPluginParam::panView (juce::Point<float> pressedTimeAndValue, juce::Point<float> pointer)
{
    if (auto area = pannedArea (visibleArea, getWidth(), getHeight(), pressedTimeAndValue, pointer))
        setVisibleArea (*area);
}

//==============================================================================
DisplayArea* DisplayPluginParam::getCanvas() const
{
    return findParentComponentOfClass<DisplayArea>();
}

DisplayPluginParam::PressRecord DisplayPluginParam::recordAt (juce::Point<float> position) const
{
    PressRecord record;
    record.time = xToTime (position.x);
    record.value = yToValue (position.y);
    // Worked back from the time and value rather than copied from the position, so the pixel
    // carries the same rounding as the things painted at that time.
    record.pixel = { VisibleArea::xOfTime (visibleArea, record.time, getWidth()),
                     VisibleArea::yOfValue (visibleArea, record.value, getHeight()) };
    return record;
}

void DisplayPluginParam::mouseDown (const juce::MouseEvent& event)
{
    // Each press starts with exactly one record; the count tells mouseDrag which stage it is in,
    // one for a plain press or pan and two once a zoom has begun.
    pressRecords.clear();
    pressRecords.push_back (recordAt (event.position));
    durationAtPress = visibleArea.getWidth();

    if (event.mods.isRightButtonDown())
        showParameterMenu (event.getScreenPosition());
}

void DisplayPluginParam::mouseDrag (const juce::MouseEvent& event)
{
    // Up to two pixels of movement count as an unsteady click. The records can also be empty,
    // because modifierKeysChanged clears them; then nothing moves until the next press.
    if (AppServices::currentTool() == CanvasTool::navigate && event.getDistanceFromDragStart() > 2 && ! pressRecords.empty())
    {
        const auto pointer = event.position;
        const auto press = event.mouseDownPosition;
        const auto& first = pressRecords.front();

        if (zoomMode)
        {
            const int dx = juce::roundToInt (pointer.x - press.x);

            // The first zoom event only stores the pointer and the side of the press it lies on;
            // the area changes from the second event on.
            if (pressRecords.size() == 1)
            {
                pressRecords.push_back (recordAt (pointer));
                zoomSign = (dx > 0) - (dx < 0);
            }
            else if ((dx > 0) - (dx < 0) == zoomSign)
            {
                // The second record follows the pointer, so the direction is judged from one event
                // to the next, while dx is measured from the press. An event at the same x keeps
                // the direction it had. If the pointer crosses to the other side of the press,
                // zooming pauses until it returns.
                auto& second = pressRecords[1];
                if (pointer.x < (float) second.pixel.x)
                    zoomDirection = 0;
                else if (pointer.x > (float) second.pixel.x)
                    zoomDirection = 1;
                second = recordAt (pointer);

                setVisibleArea (zoomedArea (visibleArea, { first.time, first.value }, dx, zoomSign, zoomDirection == 1, durationAtPress));
            }
        }
        else if (pressRecords.size() == 1)
        {
            const juce::Point<float> pressed (first.time, first.value);
            // Only the pixel is replaced. The record's time and value must stay those of the
            // press, or the grabbed point would drift from the pointer.
            pressRecords.front().pixel = pointer.toInt();

            // Both layers follow in time; the gesture layer keeps its pitch range, which a
            // value of this layer says nothing about.
            const float startBefore = visibleArea.getX();
            panView (pressed, pointer);
            // A purely vertical pan, or one stopped at either end of the piece, leaves the canvas
            // alone.
            if (visibleArea.getX() != startBefore)
                moveCanvasTime (visibleArea.getX(), visibleArea.getWidth());
        }
    }

    if (auto* canvas = getCanvas())
        canvas->updatePlayheadStartMarker();

    repaint();
}

void DisplayPluginParam::mouseUp (const juce::MouseEvent&)
{
    // Cleared along with the records, so a Ctrl key still held does not by itself make the next
    // press zoom; modifierKeysChanged has to report it again.
    zoomMode = false;
    pressRecords.clear();
    repaint();
}

void DisplayPluginParam::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // The comparison covers all the flags, mouse buttons included, so Ctrl has to be the only
    // thing held. Any other combination matches neither branch and leaves the mode as it was.
    if (modifiers == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
    {
        zoomMode = true;
    }
    else if (modifiers == juce::ModifierKeys())
    {
        zoomMode = false;
        pressRecords.clear();
    }
}

void DisplayPluginParam::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    setVisibleArea (wheelZoomedArea (visibleArea, xToTime (event.position.x), wheel.deltaY));
    // Read back from visibleArea after the limits were applied, so both layers get the same range
    // even when the zoom was cut short.
    moveCanvasTime (visibleArea.getX(), visibleArea.getWidth());
}

void DisplayPluginParam::moveCanvasTime (float start, float duration)
{
    if (auto* canvas = getCanvas())
        canvas->setVisibleTime (start, duration);
}

//==============================================================================
void DisplayPluginParam::showParameterMenu (juce::Point<int> screenPosition)
{
    // Kept in a member so that getMenu can return it after this method ends; a new press replaces
    // it.
    menu = std::make_unique<juce::PopupMenu>();
    menu->addItem (1, TRANS ("List Of Plugin Parameters"), true, false);

    // Where the user pressed, not under the whole strip.
    menu->showMenuAsync (WindowPlacement::menuBesidePointer (screenPosition),
                         [layer = juce::Component::SafePointer<DisplayPluginParam> (this)] (int chosen)
                         {
                             // A menu dismissed without a choice reports 0, and the layer may be
                             // gone by the time the answer arrives.
                             if (layer != nullptr && chosen == 1)
                                 layer->openParameterChooser();
                         });
}

void DisplayPluginParam::openParameterChooser()
{
    // Destroyed first, because a plain assignment would build the new chooser while the old one
    // still existed.
    parameterChooser.reset();
    parameterChooser = std::make_unique<ParamPluginChooser> (hub.getTracksTree());
}

//==============================================================================
void DisplayPluginParam::itemDropped (const SourceDetails& details)
{
    // Comes before the drop is tried, so that the hover state ends on the early return as well.
    dragEnded();

    const auto description = details.description.toString();
    const auto time = xToTime ((float) details.localPosition.x);

    if (GestureDrop::drop (hub, description, time, pitchOfCopy (description)) == GestureDrop::Result::notAGesture)
    {
        GestureDrop::showNotAGestureMessage ([] (const juce::String& title, const juce::String& message)
                                             { showInformation (title, message); });
        return;
    }

    repaint();
}

float DisplayPluginParam::pitchOfCopy (const juce::String& description) const
{
    // The strip's height is a parameter value, not a pitch: a gesture keeps its pitch (a pitch
    // below 0 leaves it as it is), a group the pitch of its earliest gesture.
    if (! description.startsWith ("%group:"))
        return -1.0f;

    // The strict comparison keeps the first of several gestures with the same cue time. For
    // "%group:7" the number after the colon, 7, selects the group; one without gestures yields -1,
    // the same as a single gesture.
    Gesture* earliest = nullptr;
    for (auto* member : hub.getGesturesInGroup (description.fromFirstOccurrenceOf (":", false, false).getIntValue()))
        if (earliest == nullptr || member->getCueTime() < earliest->getCueTime())
            earliest = member;

    return earliest != nullptr ? (float) earliest->getCentreMidics() : -1.0f;
}

void DisplayPluginParam::showInformation (const juce::String& title, const juce::String& message)
{
    if (! isDisplayAvailable())
    {
        std::cerr << title << ": " << message << std::endl;
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
}
