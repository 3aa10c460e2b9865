#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The editable-curve button of a parameter row, drawn as a sliding switch: dark grey with the
    knob at the left when off, green with the knob at the right when on. Clicking toggles it. */
class AnimatedToggleSlider : public juce::Button
{
public:
    AnimatedToggleSlider();
    ~AnimatedToggleSlider() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** 1 when on, 0 when off, as the last paint found it (the knob jumps). */
    float position = 0.0f;
};

/** The visible-curve button of a parameter row: an open eye when on, a closed eye when off.
    Clicking toggles it. */
class AnimatedToggleImage : public juce::Button
{
public:
    AnimatedToggleImage();
    ~AnimatedToggleImage() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** The two curve buttons of a switch, slider or choice row, and what binds them to the curve of
    the row's parameter over the canvas. Switch and slider rows are bound: the editable-curve
    button asks the document hub to create or remove the curve that drives the parameter, the
    visible-curve button shows or hides it. A choice row's buttons are not bound: they only flip.

    The state the buttons start from and follow is the parameter's tree in the document (its
    "PluginParamIsEditableByCurve" and "PluginParamCurveIsVisible", 2 for yes); updateCurveButtons()
    reads it again without sending anything back. Message thread.
*/
class CurveButtons
{
public:
    /** Bound buttons for a parameter of `node` on the track `trackNumber`; `interpolationMode` is
        0 (step) for switches and 1 (linear) for sliders. */
    CurveButtons (juce::Component& row, juce::AudioProcessorGraph::Node::Ptr node, juce::AudioProcessorParameter& parameter,
                  juce::ValueTree parameterTree, int trackNumber, int interpolationMode);

    /** Buttons that only flip (a choice row). */
    explicit CurveButtons (juce::Component& row);

    /** Both buttons and both flags from the tree, without notification. */
    void updateCurveButtons();

    /** The editable-curve button at the right of `area`, the visible-curve button to its left,
        each `width` wide; returns what remains at the left. */
    juce::Rectangle<int> layOut (juce::Rectangle<int> area, int width = 30);

    /** The address's track number: the track of the graph whose window holds the buttons (a node
        restored from a file carries no "TrackID", and every track's chain uses the same ids). */
    int getTrackNumber() const noexcept     { return trackNumber; }

    AnimatedToggleSlider curveEditableButton;
    AnimatedToggleImage curveVisibleButton;
    bool curveEditable = false, curveVisible = false;
    juce::ValueTree parameterTree;

private:
    void addTo (juce::Component& row);
    void editableClicked();
    void visibleClicked();

    juce::AudioProcessorGraph::Node::Ptr node;
    juce::AudioProcessorParameter* parameter = nullptr;
    int trackNumber = 0, interpolationMode = 0;

    JUCE_DECLARE_NON_COPYABLE (CurveButtons)
};
