/*
 * Picks the kind of control for a parameter and implements the four controls, each keeping a
 * widget and its parameter in step both ways. A user's change reaches the widget's callback, which
 * stops if the parameter already agrees and otherwise sets it inside a change gesture. A
 * parameter's change raises a signal from whatever thread it came on, and refreshFromParameter()
 * later moves the widget on the message thread. The comparison in the callbacks keeps the two
 * paths from answering each other endlessly, so it must stay ahead of the gesture.
 */
#include "plugin_ui/ParameterControls.h"

namespace
{
    // Every switch shares this id: JUCE applies a radio group among the children of one parent, so
    // each pair of buttons excludes only its own partner.
    constexpr int switchRadioGroup = 293847;
}

ParameterControlKind chooseControlKind (const juce::AudioProcessorParameter& parameter)
{
    // Asked before the step count, since a boolean parameter may well report 2 steps and would end
    // up as a switch.
    if (parameter.isBoolean())
        return booleanControl;

    const auto steps = parameter.getNumSteps();
    if (steps == 2)
        return switchControl;

    const auto texts = parameter.getAllValueStrings();
    // With 6 steps, 5 to 7 texts give a choice box. With 100 steps and 5 texts the box could not
    // reach most values, so the slider is taken.
    if (! texts.isEmpty() && std::abs (texts.size() - steps) <= 1)
        return choiceControl;

    return sliderControl;
}

double sliderIntervalFor (int numSteps)
{
    if (numSteps == juce::AudioProcessor::getDefaultNumParameterSteps() || numSteps < 2)
        return 0.0;

    // Five steps have four gaps between them: the interval is 0.25 and the slider stops at 0,
    // 0.25, 0.5, 0.75 and 1.
    return 1.0 / (numSteps - 1);
}

//==============================================================================
MyParameterListener::MyParameterListener (juce::AudioProcessor& owner, juce::AudioProcessorParameter& watched)
    : processor (owner), parameter (watched)
{
    if (isLegacyParameter)
        processor.addListener (this);
    else
        parameter.addListener (this);
}

MyParameterListener::~MyParameterListener()
{
    // The same constant flag as in the constructor, so the listener is taken off the object it was
    // added to.
    if (isLegacyParameter)
        processor.removeListener (this);
    else
        parameter.removeListener (this);
}

void MyParameterListener::parameterValueChanged (int, float)
{
    // Any thread, the audio thread included: only the signal.
    parameterChanged.raise();
}

void MyParameterListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // The processor reports the changes of all its parameters here; the others are passed over.
    if (parameterIndex == parameter.getParameterIndex())
        parameterChanged.raise();
}

//==============================================================================
BooleanParameterComponent::BooleanParameterComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& p)
    : MyParameterListener (*node.getProcessor(), p)
{
    button.setToggleState (parameter.getValue() >= 0.5f, juce::dontSendNotification);
    button.onClick = [this]
    {
        const auto on = button.getToggleState();
        // Compares sides of 0.5, not values: a parameter at 0.7 already counts as on and is not
        // pushed to 1.0.
        if ((parameter.getValue() >= 0.5f) == on)
            return;

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
        parameter.endChangeGesture();
    };
    addAndMakeVisible (button);
}

BooleanParameterComponent::~BooleanParameterComponent() = default;

void BooleanParameterComponent::refreshFromParameter()
{
    button.setToggleState (parameter.getValue() >= 0.5f, juce::dontSendNotification);
}

void BooleanParameterComponent::resized()
{
    button.setBounds (getLocalBounds().withTrimmedLeft (8).reduced (0, 10));
}

//==============================================================================
SwitchParameterComponent::SwitchParameterComponent (juce::AudioProcessorGraph::Node& graphNode, juce::AudioProcessorParameter& p,
                                                    const juce::ValueTree& parameterTree, int trackNumber)
    : MyParameterListener (*graphNode.getProcessor(), p),
      node (&graphNode),
      curve (*this, &graphNode, p, parameterTree, trackNumber, 0)
{
    for (auto* button : { &leftButton, &rightButton })
    {
        button->setRadioGroupId (switchRadioGroup);
        button->setClickingTogglesState (true);
        // Both buttons share one handler, which reads the right button alone, so it need not know
        // which was pressed.
        button->onClick = [this] { chosen(); };
        addAndMakeVisible (button);
    }

    // Some parameters give their whole text whatever length is asked for.
    leftButton.setButtonText (parameter.getText (0.0f, 16).substring (0, 16));
    rightButton.setButtonText (parameter.getText (1.0f, 16).substring (0, 16));
    leftButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    rightButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    // refreshFromParameter() returns early when the right button already matches. For a parameter
    // on its first value that happens at once, so the left button must be lit beforehand.
    leftButton.setToggleState (true, juce::dontSendNotification);
    refreshFromParameter();
}

SwitchParameterComponent::~SwitchParameterComponent() = default;

bool SwitchParameterComponent::getSwitchState() const
{
    const auto texts = parameter.getAllValueStrings();
    if (texts.isEmpty())
        return parameter.getValue() > 0.5f;

    // The text decides first: with the texts "Off" and "On", a current text of "On" has index 1,
    // the second value. A text that is not in the list falls back to the rounded value.
    auto index = texts.indexOf (parameter.getCurrentValueAsText());
    if (index < 0)
        index = juce::roundToInt (parameter.getValue());

    return index == 1;
}

void SwitchParameterComponent::refreshFromParameter()
{
    const auto state = getSwitchState();
    if (state == rightButton.getToggleState())
        return;

    rightButton.setToggleState (state, juce::dontSendNotification);
    // Needed when the right button goes off: a radio group turns partners off, but does not turn
    // one on.
    leftButton.setToggleState (! state, juce::dontSendNotification);
}

void SwitchParameterComponent::chosen()
{
    const auto on = rightButton.getToggleState();
    if (getSwitchState() == on)
        return;

    // A parameter of two steps has its two values at 0 and 1. (Finding the value again from the
    // button's text, which is cut to 16 characters, fails for longer value texts.)
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    parameter.endChangeGesture();
}

void SwitchParameterComponent::resized()
{
    auto area = curve.layOut (getLocalBounds().reduced (0, 8)).withTrimmedLeft (8);
    leftButton.setBounds (area.removeFromLeft (80));
    rightButton.setBounds (area.removeFromLeft (80));
}

//==============================================================================
ChoiceParameterComponent::ChoiceParameterComponent (juce::AudioProcessorGraph::Node& graphNode, juce::AudioProcessorParameter& p)
    : MyParameterListener (*graphNode.getProcessor(), p),
      curve (*this),
      choices (p.getAllValueStrings())
{
    // Item ids start at 1 because a combo box keeps 0 for "nothing selected". The rest of the
    // class works with indexes from 0.
    box.addItemList (choices, 1);
    box.onChange = [this] { chosen(); };
    addAndMakeVisible (box);
    refreshFromParameter();
}

ChoiceParameterComponent::~ChoiceParameterComponent() = default;

int ChoiceParameterComponent::getChoiceIndex() const
{
    const auto index = choices.indexOf (parameter.getCurrentValueAsText());
    if (index >= 0)
        return index;

    // Spreads the value over the items: 0.5 with 5 choices gives 0.5 × 4 = 2, the third item.
    return juce::roundToInt (parameter.getValue() * (float) (choices.size() - 1));
}

void ChoiceParameterComponent::refreshFromParameter()
{
    // The notification leads to chosen(), which stops there when the item's text is the
    // parameter's own.
    box.setSelectedItemIndex (getChoiceIndex(), juce::sendNotificationAsync);
}

void ChoiceParameterComponent::chosen()
{
    const auto text = box.getText();
    if (parameter.getCurrentValueAsText() == text)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
    parameter.endChangeGesture();
}

void ChoiceParameterComponent::resized()
{
    auto area = curve.layOut (getLocalBounds()).withTrimmedLeft (8);
    box.setBounds (area.reduced (0, 10));
}

//==============================================================================
SliderParameterComponent::SliderParameterComponent (juce::AudioProcessorGraph::Node& graphNode, juce::AudioProcessorParameter& p,
                                                    const juce::ValueTree& parameterTree, int trackNumber)
    : MyParameterListener (*graphNode.getProcessor(), p),
      node (&graphNode),
      curve (*this, &graphNode, p, parameterTree, trackNumber, 1)
{
    slider.setRange (0.0, 1.0, sliderIntervalFor (parameter.getNumSteps()));
    // The wheel is left to the scrolling panel around the row, instead of changing values in
    // passing.
    slider.setScrollWheelEnabled (false);
    slider.onValueChange = [this] { sliderMoved(); };
    // The gesture stays open for the whole drag; sliderMoved() sees the flag and opens none of its
    // own.
    slider.onDragStart = [this] { isDragging = true; parameter.beginChangeGesture(); };
    slider.onDragEnd = [this] { isDragging = false; parameter.endChangeGesture(); };
    addAndMakeVisible (slider);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setBorderSize ({ 1, 1, 1, 1 });
    valueLabel.setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    valueLabel.setMinimumHorizontalScale (0.5f);
    addAndMakeVisible (valueLabel);

    refreshFromParameter();
}

SliderParameterComponent::~SliderParameterComponent() = default;

void SliderParameterComponent::refreshFromParameter()
{
    if (isDragging)
        return;

    slider.setValue (parameter.getValue(), juce::dontSendNotification);
    valueLabel.setText (parameter.getCurrentValueAsText(), juce::dontSendNotification);
}

void SliderParameterComponent::sliderMoved()
{
    // Narrowed to float before comparing: the slider's double 0.1 would never equal the
    // parameter's float 0.1.
    const auto value = (float) slider.getValue();
    if (value == parameter.getValue())
        return;

    // A change outside a drag has no open gesture, so it gets a short one of its own.
    if (! isDragging)
        parameter.beginChangeGesture();

    parameter.setValueNotifyingHost (value);
    // Read back after the set, so the label shows the parameter's own wording. During a drag this
    // is the only update the label gets.
    valueLabel.setText (parameter.getCurrentValueAsText(), juce::dontSendNotification);

    if (! isDragging)
        parameter.endChangeGesture();
}

void SliderParameterComponent::resized()
{
    auto area = curve.layOut (getLocalBounds().reduced (0, 10));
    valueLabel.setBounds (area.removeFromRight (80));
    slider.setBounds (area.withTrimmedLeft (20));
}
