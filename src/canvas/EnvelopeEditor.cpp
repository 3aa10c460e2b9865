/*
 * Shows an envelope as a curve with round point markers and lets the mouse add, move and remove
 * its points. Two pairs of conversions between pixels and time or value carry both the drawing and
 * the hit tests, so they have to stay inverse to each other. Edits go straight into the envelope,
 * whose change messages come back here as repaints, while the editor sends its own message when a
 * mouse action ends. The stroked outline is cached together with the data it was made from and
 * checked before each use. In passive mode the curve is drawn without markers and takes no mouse
 * input.
 */
#include "canvas/EnvelopeEditor.h"

#include "canvas/ParamEnvelopeEditor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr int bandHalfWidth = EnvelopeEditor::hitRadius / 2;
constexpr float pointDiameter = 10.0f;
const juce::Colour pointOutlineColour (0xff008000);
} // namespace

EnvelopeEditor::EnvelopeEditor (juce::Colour colourOfPoints)
    : pointColour (colourOfPoints)
{
    setOpaque (false);
}

EnvelopeEditor::~EnvelopeEditor()
{
    // Without this the envelope, which may outlive the editor, would go on calling a deleted
    // listener.
    if (auto* e = envelope.get())
        e->removeChangeListener (this);
}

void EnvelopeEditor::setEnvelope (EnvelopeType* newEnvelope)
{
    // The old envelope is released before the pointer changes. Setting the same envelope again
    // therefore ends with one registration.
    if (auto* old = envelope.get())
        old->removeChangeListener (this);

    envelope = newEnvelope;
    // The index belonged to the previous envelope and could name an unrelated point, or none, in
    // the new one.
    draggedPoint = -1;

    if (newEnvelope != nullptr)
        newEnvelope->addChangeListener (this);

    repaint();
}

void EnvelopeEditor::setPassive (bool shouldBePassive)
{
    passive = shouldBePassive;
    repaint();
}

void EnvelopeEditor::setCurveColour (juce::Colour colour)
{
    // The cached outline stays valid, as the colour is applied only when it is filled.
    curveColour = colour;
    repaint();
}

void EnvelopeEditor::setValueRange (double minimum, double maximum)
{
    // The minimum may be larger than the maximum; the curve is then drawn upside down, and the
    // code that limits values sorts the two first.
    valueMinimum = minimum;
    valueMaximum = maximum;
    repaint();
}

//==============================================================================
double EnvelopeEditor::drawnTimeSpan() const
{
    auto* e = envelope.get();
    if (e == nullptr || e->getNumPoints() == 0)
        return 0.0;

    // A component no wider than its margins (a gesture of length 0 is exactly that wide) has no
    // time axis: treating it like a curve of length 0 keeps NaN out of the times.
    const double lastTime = e->getLastTime();
    // The negated comparison also catches a NaN time. A span above 0 therefore guarantees a
    // positive width between the margins, which the divisions in xToTime and getCurvePath rely on.
    if (! (lastTime > 0.0) || getWidth() - 2 * margin <= 0)
        return 0.0;

    return lastTime;
}

double EnvelopeEditor::timeToX (double time) const
{
    return timeToXOver (time, drawnTimeSpan());
}

// Takes the span as an argument so that getCurvePath can work it out once for all points. With 200
// pixels between the margins, time 5 in a span of 20 lies 50 pixels from the left margin. Times
// outside the span land on a margin.
double EnvelopeEditor::timeToXOver (double time, double span) const
{
    const double left = margin, right = getWidth() - margin;

    if (span <= 0.0)
        return left;

    return juce::jlimit (left, right, left + (time / span) * (getWidth() - 2 * margin));
}

double EnvelopeEditor::xToTime (double x) const
{
    const double span = drawnTimeSpan();
    // Without a time axis every x means time 0, matching timeToXOver, which puts every time at the
    // left margin.
    if (span <= 0.0)
        return 0.0;

    const double time = span * (x - margin) / (getWidth() - 2 * margin);
    return juce::jlimit (0.0, span, std::isfinite (time) ? time : 0.0);
}

double EnvelopeEditor::valueToY (double value) const
{
    const double top = margin, bottom = getHeight() - margin;

    if (envelope == nullptr || valueMinimum == valueMaximum || bottom <= top)
        return top;

    // Pixels grow downwards and values upwards, hence the subtraction from the bottom. With a
    // range of 0 to 1 over 100 pixels, 0.25 lies 25 pixels above the bottom margin. Values outside
    // the range are drawn at its edge.
    const double y = bottom - (bottom - top) * (value - valueMinimum) / (valueMaximum - valueMinimum);
    return juce::jlimit (top, bottom, std::isfinite (y) ? y : top);
}

double EnvelopeEditor::yToValue (double y) const
{
    const double top = margin, bottom = getHeight() - margin;

    if (envelope == nullptr)
        return 0.0;

    // jlimit needs its limits in ascending order, which a reversed range would not give.
    const double low = juce::jmin (valueMinimum, valueMaximum), high = juce::jmax (valueMinimum, valueMaximum);
    if (bottom <= top)
        return low;

    const double value = valueMinimum + (valueMaximum - valueMinimum) * (bottom - y) / (bottom - top);
    return juce::jlimit (low, high, std::isfinite (value) ? value : low);
}

int EnvelopeEditor::pointIndexAt (juce::Point<double> position) const
{
    auto* e = envelope.get();
    if (e == nullptr)
        return -1;

    const auto points = e->getPoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<double> marker (timeToX (points[i].first), valueToY (points[i].second));
        // Returns the first point in time order within the radius, not the nearest one, so where
        // markers overlap the earlier point is taken.
        if (marker.getDistanceFrom (position) < (double) hitRadius)
            return (int) i;
    }

    return -1;
}

//==============================================================================
EnvelopeEditor::EnvelopeType* EnvelopeEditor::editableEnvelope() const
{
    auto* e = envelope.get();
    return e != nullptr && e->getNumPoints() > 0 ? e : nullptr;
}

bool EnvelopeEditor::isNearCurve (double x, double y) const
{
    auto* e = envelope.get();
    // Measures the vertical distance only. An x in the margins is held to the first or last time
    // by xToTime, so the curve can be hit a little beyond its ends, at the height it has there.
    return e != nullptr && std::abs (valueToY (e->getValueAt (xToTime (x))) - y) < bandHalfWidth;
}

bool EnvelopeEditor::hitTest (int x, int y)
{
    if (passive || editableEnvelope() == nullptr)
        return false;

    // Refusing everything off the curve lets clicks pass through to the components behind, so
    // overlapping curves can each be reached.
    return isNearCurve (x, y);
}

void EnvelopeEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* e = editableEnvelope();
    if (e == nullptr || passive)
        return;

    const auto position = event.position.toDouble();
    draggedPoint = pointIndexAt (position);

    if (draggedPoint >= 0)
    {
        if (event.mods.isCtrlDown())
        {
            e->removePoint (draggedPoint);
            // Removing a point shifts the later ones down by one index; without the reset, the
            // drag that follows would move the neighbour.
            draggedPoint = -1;
        }

        // Brings this curve above the others it overlaps, without asking for the keyboard focus.
        toFront (false);
        repaint();
        return;
    }

    if (! isNearCurve (position.x, position.y))
        return;

    // The new point lies on the curve; its value is kept inside the range even where the curve
    // itself strays outside it.
    const double time = xToTime (position.x);
    const double value = juce::jlimit (juce::jmin (valueMinimum, valueMaximum), juce::jmax (valueMinimum, valueMaximum),
                                       e->getValueAt (time));
    // The index of the new point is kept, so the same press can go straight on to drag it.
    draggedPoint = e->addPoint (time, value);
    repaint();
}

void EnvelopeEditor::mouseDrag (const juce::MouseEvent& event)
{
    auto* e = envelope.get();
    if (e == nullptr || passive || draggedPoint < 0)
        return;

    const double value = yToValue (event.position.y);
    double time = xToTime (event.position.x);

    // Only the message thread changes points, so the copy stays current; the move itself is
    // made in place under the envelope's lock.
    const auto points = e->getPoints();
    // The envelope can lose points during a drag by other means than this editor, so the index is
    // checked again on each event.
    if ((size_t) draggedPoint >= points.size())
        return;

    const auto index = (size_t) draggedPoint;

    if (index == 0 || index == points.size() - 1)
    {
        // The first and last points move only in value. Their times set the extent of the curve,
        // and a change there would rescale the time axis under the pointer.
        time = points[index].first;
    }
    else
    {
        // Strictly between the neighbours, even where adding epsilon no longer changes a large
        // time (parameter curves run to 3600 s).
        const double previous = points[index - 1].first, next = points[index + 1].first;
        // Takes the larger of two steps. Near 0 the next double is almost no distance away, so
        // epsilon decides; at 3600 adjacent doubles lie about 4.5e-13 apart, epsilon vanishes in
        // the sum, and nextafter provides the step.
        const double lower = juce::jmax (previous + epsilon, std::nextafter (previous, std::numeric_limits<double>::infinity()));
        const double upper = juce::jmin (next - epsilon, std::nextafter (next, -std::numeric_limits<double>::infinity()));
        time = juce::jmax (lower, juce::jmin (time, upper));
    }

    e->movePoint (draggedPoint, time, value);

    // Informs the envelope's other listeners during the drag, not just at its end.
    e->sendChangeMessage();
    repaint();
}

void EnvelopeEditor::mouseUp (const juce::MouseEvent&)
{
    draggedPoint = -1;
    // Sent after every release, including a click that changed nothing, so listeners must not take
    // it as proof of an edit.
    sendChangeMessage();
}

void EnvelopeEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    auto* e = envelope.get();
    if (e == nullptr || passive)
        return;

    // Looked up again from the position, since draggedPoint is cleared on release.
    const int index = pointIndexAt (event.position.toDouble());
    if (index >= 0)
        e->removePoint (index);

    repaint();
    sendChangeMessage();
}

//==============================================================================
juce::Path EnvelopeEditor::getCurvePath() const
{
    juce::Path path;
    auto* e = envelope.get();
    const double span = drawnTimeSpan();

    if (e == nullptr || span <= 0.0)
        return path;

    const auto points = e->getPoints();
    const int mode = e->getMode();
    const float left = (float) margin, right = (float) (getWidth() - margin);
    const double y0 = valueToY (e->getValueAt (0.0));

    if (mode == EnvelopeType::holdMode)
    {
        // Cutting the height to a whole number keeps the flat parts of all steps at the same
        // offset from the pixel rows, so they look alike.
        auto currentY = (float) (int) y0;
        path.startNewSubPath (left, currentY);

        for (const auto& [time, value] : points)
        {
            const auto x = (float) timeToXOver (time, span);
            // Each point adds two segments: along the old value up to the point's time, then
            // straight up or down to the new value.
            path.lineTo (x, currentY);
            currentY = (float) (int) valueToY (value);
            path.lineTo (x, currentY);
        }

        path.lineTo (right, currentY);
    }
    else if (mode == EnvelopeType::cubicMode)
    {
        // One sample every 3 pixels.
        const double step = span * 3.0 / (getWidth() - 2 * margin);
        path.startNewSubPath (left, (float) y0);

        for (double t = step; t <= span; t += step)
            path.lineTo ((float) timeToXOver (t, span), (float) valueToY (e->getValueAt (t)));
    }
    else
    {
        path.startNewSubPath (left, (float) y0);

        for (const auto& [time, value] : points)
            path.lineTo ((float) timeToXOver (time, span), (float) valueToY (value));
    }

    return path;
}

bool EnvelopeEditor::isCachedCurveCurrent (float scale) const
{
    // The cheap comparisons come first, so a resize or a new range is noticed without taking the
    // envelope's lock. Whatever else getCurvePath comes to depend on has to join this key, or an
    // old outline would stay on screen.
    if (cachedCurveKey.size != getLocalBounds() || cachedCurveKey.valueMinimum != valueMinimum
        || cachedCurveKey.valueMaximum != valueMaximum || cachedCurveKey.scale != scale)
        return false;

    auto* e = envelope.get();
    if (e == nullptr)
        return cachedCurveKey.mode == -1 && cachedCurveKey.points.empty();

    // Compared under the envelope's lock in place: a repaint copies nothing while the curve stays.
    bool samePoints = false;
    e->readPoints ([&] (const std::vector<EnvelopeType::Point>& points) { samePoints = points == cachedCurveKey.points; });
    return samePoints && e->getMode() == cachedCurveKey.mode;
}

void EnvelopeEditor::updateCachedStroke (float scale)
{
    // The stroked curve is kept until what it is drawn from changes: a canvas of many gestures
    // then only fills its curves when it repaints.
    if (isCachedCurveCurrent (scale))
        return;

    CurveKey key;
    if (auto* e = envelope.get())
    {
        key.points = e->getPoints();
        key.mode = e->getMode();
    }
    key.size = getLocalBounds();
    key.valueMinimum = valueMinimum;
    key.valueMaximum = valueMaximum;
    key.scale = scale;

    cachedCurveKey = std::move (key);
    cachedStroke.clear();
    // The coverage was worked out from the old outline and has to go with it.
    keptCoverage.clear();
    // The scale is passed as extra accuracy, so curved edges stay smooth on a high-density
    // display; the line remains one unit wide.
    juce::PathStrokeType (1.0f).createStrokedPath (cachedStroke, getCurvePath(), {}, cachedCurveKey.scale);
}

bool EnvelopeEditor::paintCurveInto (const PixelPainting::Target& target, juce::Point<int> offset)
{
    // False tells the caller that nothing was painted here: markers are drawn only by paint. An
    // empty outline counts as done and returns true.
    if (! passive)
        return false;

    updateCachedStroke (1.0f);
    return cachedStroke.isEmpty() || PixelPainting::fillOutline (target, cachedStroke, offset, curveColour, &keptCoverage);
}

void EnvelopeEditor::paint (juce::Graphics& g)
{
    // paintCurveInto asks for scale 1, so on a display with another scale, alternating between the
    // two ways of painting rebuilds the outline each time.
    updateCachedStroke (g.getInternalContext().getPhysicalPixelScaleFactor());
    if (cachedStroke.isEmpty())
        return;

    {
        // The fill's working table spans the clip: held to the curve, it spans only the curve.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cachedStroke.getBounds().getSmallestIntegerContainer().expanded (1));
        g.setColour (curveColour);
        g.fillPath (cachedStroke);
    }

    if (passive)
        return;

    // The envelope exists here: without one getCurvePath gives an empty path, and the test for an
    // empty outline has already returned.
    for (const auto& [time, value] : envelope->getPoints())
    {
        const auto marker = juce::Rectangle<float> (pointDiameter, pointDiameter)
                                .withCentre ({ (float) timeToX (time), (float) valueToY (value) });
        g.setColour (pointColour);
        g.fillEllipse (marker);
        g.setColour (pointOutlineColour);
        g.drawEllipse (marker, 1.0f);
    }
}

juce::String EnvelopeEditor::getTooltip()
{
    // Only parameter curves have a name worth showing; a gesture's curves show no tip.
    if (auto* curve = dynamic_cast<ParamEnvelopeEditor*> (getParentComponent()))
        return curve->getAddress().parameterName;

    return {};
}

void EnvelopeEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // No cache is dropped here; the next paint compares the points and mode and strokes the curve
    // again only if they differ.
    repaint();
}
