#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin_ui/AnyThreadSignal.h"
#include "plugin_ui/CurveButtons.h"


/** The control kinds of a generic editor's rows. */
enum ParameterControlKind { booleanControl = 0, switchControl = 1, choiceControl = 2, sliderControl = 3 };

/** The control a parameter gets, by the first rule that holds: boolean → toggle; exactly 2 steps
    → two-way switch; value texts whose number differs from the step count by at most 1 → choice
    box; anything else → slider. */
ParameterControlKind chooseControlKind (const juce::AudioProcessorParameter& parameter);

/** The slider's step for a parameter of `numSteps` steps: 1 / (steps − 1), or 0 (continuous) for
    the framework's default step count and for counts below 2, which have no step to take. */
double sliderIntervalFor (int numSteps);

//==============================================================================
/** What every control of a generic editor has: it hears its parameter change on any thread (the
    audio thread included) and only raises a signal there; the message thread then shows the
    change. Nothing runs while the parameter stays still.
*/
class MyParameterListener : public juce::AudioProcessorParameter::Listener,
                            public juce::AudioProcessorListener
{
public:
    MyParameterListener (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);
    ~MyParameterListener() override;

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    /** Shows the parameter's current value in the control. Message thread. */
    virtual void refreshFromParameter() = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

protected:
    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& parameter;
    AnyThreadSignal parameterChanged { [this] { refreshFromParameter(); } };

    // This program never meets processors that expose their parameters by index only.
    const bool isLegacyParameter = false;

    JUCE_DECLARE_NON_COPYABLE (MyParameterListener)
};

//==============================================================================
/** A toggle button for a boolean parameter: on at values of 0.5 and up. */
class BooleanParameterComponent : public juce::Component, public MyParameterListener
{
public:
    BooleanParameterComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter);
    ~BooleanParameterComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshFromParameter() override;

    juce::ToggleButton button;
};

/** Two joined text buttons for a parameter of two steps, with curve buttons (step curves). */
class SwitchParameterComponent : public juce::Component, public MyParameterListener
{
public:
    SwitchParameterComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter,
                              const juce::ValueTree& parameterTree, int trackNumber);
    ~SwitchParameterComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshFromParameter() override;
    void updateCurveButtons() { curve.updateCurveButtons(); }

    /** Whether the parameter stands on its second value. */
    bool getSwitchState() const;

    juce::AudioProcessorGraph::Node::Ptr node;
    juce::TextButton leftButton, rightButton;
    CurveButtons curve;

private:
    void chosen();
};

/** A combo box of the parameter's value texts. Its curve buttons only flip. */
class ChoiceParameterComponent : public juce::Component, public MyParameterListener
{
public:
    ChoiceParameterComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter);
    ~ChoiceParameterComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshFromParameter() override;

    /** The item index the parameter's value stands for. */
    int getChoiceIndex() const;

    juce::ComboBox box;
    CurveButtons curve;
    const juce::StringArray choices;

private:
    void chosen();
};

/** A horizontal slider over the normalised value, stepped when the parameter is, with the value
    as text beside it and curve buttons (linear curves). A drag is one change gesture, and the
    parameter's own changes do not move the slider meanwhile. */
class SliderParameterComponent : public juce::Component, public MyParameterListener
{
public:
    SliderParameterComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter,
                              const juce::ValueTree& parameterTree, int trackNumber);
    ~SliderParameterComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshFromParameter() override;
    void updateCurveButtons() { curve.updateCurveButtons(); }

    juce::AudioProcessorGraph::Node::Ptr node;
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Label valueLabel;
    bool isDragging = false;
    CurveButtons curve;

private:
    void sliderMoved();
};
