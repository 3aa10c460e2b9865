#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/EnvelopeEditor.h"
#include "document/Envelope.h"
#include "document/PluginParamAddress.h"

#include <atomic>
#include <memory>

class AudioMediator;

/** A plug-in parameter's curve over project seconds (0..3600), with values 0..1 mapped onto the
    value range [value minimum, value maximum]. The document hub owns every curve; the sound
    engine evaluates them each block.

    The curve is kept in a "PluginParamCurvePoints" tree whose "Pitch" child holds its "Point"
    children; the hub hangs that tree under the parameter's "PluginParameter" tree. Its point
    editor is a child component, active from construction on. Every finished edit (a drag step,
    an inserted or removed point) is written into the tree through the document's undo manager,
    and every change of the tree by someone else (undo, redo) is read back into the curve, so
    what sounds and what is saved never differ.

    On the parameter layer the component spans the whole project in time and the value range in
    height; the layer clips it. It takes no press itself: only its point editor does, and only
    with the select tool.

    Message thread, except getValueAt and the value range, which the audio thread reads.
*/
class ParamEnvelopeEditor : public juce::Component,
                            public juce::DragAndDropTarget,
                            public juce::ChangeListener,
                            public juce::ValueTree::Listener,
                            private juce::AsyncUpdater
{
public:
    /** The component a curve is placed over (the parameter layer), as the curve needs it: its
        visible area, start time (s), lowest value, duration (s), value span. */
    struct Layer
    {
        virtual ~Layer() = default;
        virtual juce::Rectangle<float> getVisibleArea() const = 0;
    };

    /** A flat curve at `initialValue` over the whole project, interpolated by `interpolationMode`,
        in a new detached curve tree that already holds the two points.
    */
    ParamEnvelopeEditor (const PluginParamAddress& address, float initialValue, int interpolationMode);

    /** A curve stored in the document: keeps `curveTree` ("PluginParamCurvePoints") and reads the
        linear curve from its "Pitch" child, when there is one.
    */
    ParamEnvelopeEditor (const PluginParamAddress& address, const juce::ValueTree& curveTree);

    ~ParamEnvelopeEditor() override;

    /** The document whose undo manager records the curve's edits and under whose parameter the
        curve is stored. Set by the hub that owns the curve; without one, edits stay in the curve.
    */
    void setDocument (AudioMediator* hub) noexcept { document = hub; }

    /** Lives as long as the curve (the render reads it every block without copying its name). */
    const PluginParamAddress& getAddress() const noexcept { return address; }

    /** The parameter value at project time `seconds`. Safe on the audio thread. */
    double getValueAt (double seconds) const;

    Envelope<double, double>& getEnvelope() noexcept { return *envelope; }

    /** The "PluginParamCurvePoints" tree that stores the curve. */
    juce::ValueTree getCurveTree() const { return curveTree; }

    EnvelopeEditor* getPointEditor() const noexcept { return pointEditor.get(); }

    /** Places the component over the layer it is a child of, from the layer's visible area;
        with a parent that is no Layer it only repaints. Never shows or hides it: whether a curve is
        shown is the hub's choice ("PluginParamCurveIsVisible").
    */
    void placeOnLayer();

    /** Where a curve spanning `startTime`..`startTime + length` seconds and `minimum`..`maximum`
        lies on a layer of `width` × `height` pixels showing `visibleArea` (x: start time, y:
        lowest value, width: duration, height: value span; values grow upwards), inset by
        `margin`. Positions are 0 where the visible duration or span is not above 0.
    */
    static juce::Rectangle<int> boundsOnLayer (juce::Rectangle<float> visibleArea, int width, int height,
                                               double startTime, double length, double minimum, double maximum, int margin);

    /** The colour a parameter's curve is drawn in: drawn at random, from a generator seeded
        with the parameter's address, so that a curve just bound and the same curve read from a
        project look alike; one that would hardly show on the strip's dark ground is drawn again. */
    static juce::Colour curveColourFor (const PluginParamAddress& address);

    /** Shows or hides the points and lets presses through or not. */
    void activate();
    void deactivate();

    std::atomic<double> valueMinimum { 0.0 };
    std::atomic<double> valueMaximum { 1.0 };

    static constexpr int margin = 10;
    static constexpr float startTime = 0.0f;
    static constexpr float length = 3600.0f;

    //==============================================================================
    bool hitTest (int x, int y) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override { repaint(); }
    void itemDragExit (const SourceDetails&) override { repaint(); }
    void itemDropped (const SourceDetails&) override { repaint(); }

private:
    void setUpPointEditor();
    void writeCurveToDocument();
    void curveTreeChanged();
    void handleAsyncUpdate() override;

    const PluginParamAddress address;
    std::unique_ptr<Envelope<double, double>> envelope;
    std::unique_ptr<EnvelopeEditor> pointEditor;
    juce::ValueTree curveTree;
    AudioMediator* document = nullptr;
    bool writingCurve = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamEnvelopeEditor)
};
