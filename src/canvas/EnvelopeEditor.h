#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/PixelPainting.h"
#include "document/Envelope.h"

#include <utility>
#include <vector>

/** Draws one Envelope<double,double> as a curve over its whole area and lets the user add, move
    and delete its points with the mouse.

    The editor does not own the envelope: it keeps a weak reference, repaints on the envelope's
    change messages, and becomes inert when the envelope is gone. A passive editor draws only its
    curve and lets every press through; an active one shows its points and takes presses within
    8 pixels of its curve. When an edit ends (a release, a double-click) the editor sends a change
    message of its own, on which its owner writes the envelope into the document.

    The time axis runs from 0 at the left to the envelope's last time at the right, the value
    axis from the value minimum at the bottom to the maximum at the top, both inside a margin.

    Message thread only. Every access to the envelope's points holds the envelope's lock, since
    the audio thread evaluates the same envelope.
*/
class EnvelopeEditor : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public juce::TooltipClient,
                       private juce::ChangeListener
{
public:
    using EnvelopeType = Envelope<double, double>;

    /** A passive editor without an envelope whose point markers are filled with `pointColour`. */
    explicit EnvelopeEditor (juce::Colour pointColour = juce::Colour (0x00000000));
    ~EnvelopeEditor() override;

    /** Edits `newEnvelope` (null allowed), listening to its change messages instead of the
        previous one's.
    */
    void setEnvelope (EnvelopeType* newEnvelope);
    EnvelopeType* getEnvelope() const noexcept { return envelope.get(); }

    /** A passive editor draws its curve without points and takes no press. */
    void setPassive (bool shouldBePassive);
    bool isPassive() const noexcept { return passive; }

    void setCurveColour (juce::Colour colour);
    void setValueRange (double minimum, double maximum);
    double getValueMinimum() const noexcept { return valueMinimum; }
    double getValueMaximum() const noexcept { return valueMaximum; }

    juce::Colour getCurveColour() const noexcept { return curveColour; }
    juce::Colour getPointColour() const noexcept { return pointColour; }

    /** The mappings between the envelope's units and local pixels (results clamped to the
        drawing area, or to the envelope's time and value ranges).
    */
    double timeToX (double time) const;
    double xToTime (double x) const;
    double valueToY (double value) const;
    double yToValue (double y) const;

    /** The index of the first point lying strictly within the hit radius of `position`, -1 when
        none does.
    */
    int pointIndexAt (juce::Point<double> position) const;

    /** The curve as it is drawn, a line 1 px wide along this path, in local pixels; empty when
        there is nothing to draw. */
    juce::Path getCurvePath() const;

    /** Fills the passive curve straight into the part of a picture being painted, its origin
        `offset` pixels into the picture, exactly as paint() would there at scale 1. False, with
        nothing drawn, when the editor must paint itself (it is active and shows its points). */
    bool paintCurveInto (const PixelPainting::Target& target, juce::Point<int> offset);

    /** The index of the point being dragged, -1 when none. */
    int getDraggedPoint() const noexcept { return draggedPoint; }

    static constexpr int margin = 10;
    static constexpr int hitRadius = 16;

    //==============================================================================
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The envelope when there is one with points: an empty curve has nothing to pick or insert
        on (its value reads 20.0, far outside any range).
    */
    EnvelopeType* editableEnvelope() const;

    /** The time span L drawn across the width; 0 when nothing can be drawn. */
    double drawnTimeSpan() const;

    /** timeToX for a time span found already. */
    double timeToXOver (double time, double span) const;

    bool isNearCurve (double x, double y) const;

    /** What the drawn curve depends on. */
    struct CurveKey
    {
        std::vector<std::pair<double, double>> points;
        int mode = -1;
        juce::Rectangle<int> size;
        double valueMinimum = 0.0, valueMaximum = 0.0;
        float scale = 1.0f;

    };

    /** Whether the cached stroke was built from what the curve is drawn from now. */
    bool isCachedCurveCurrent (float scale) const;

    /** Strokes the curve again if what it is drawn from changed. */
    void updateCachedStroke (float scale);

    CurveKey cachedCurveKey;
    juce::Path cachedStroke;
    PixelPainting::KeptCoverage keptCoverage;   // of cachedStroke, where it was last written straight into a picture
    juce::WeakReference<EnvelopeType> envelope;
    bool passive = true;
    int draggedPoint = -1;
    double valueMinimum = 0.0, valueMaximum = 1.0;
    juce::Colour curveColour { 0xffc0c0c0 };
    juce::Colour pointColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeEditor)
};
