/*
 * Shows a graph node's automatable parameters as a scrolling list, one row each with name, control
 * and unit. The panel pairs a parameter with its child in the node's tree by parameter index, and
 * the row picks a control to suit the parameter. Switch and slider controls also have curve
 * buttons; the editor listens to the node's tree and passes a changed curve flag down through the
 * panel's rows to them. The panel has to exist before the editor is sized or listens, as both
 * paths use it.
 */
#include "plugin_ui/ParameterAudioProcessorEditor.h"

#include "document/DocumentNames.h"

namespace
{
    juce::ValueTree parameterTreeFor (const juce::ValueTree& nodeTree, int parameterIndex)
    {
        // A child without an id would read as 0 and pass for parameter 0, hence the hasProperty
        // test. With no match the result is an invalid tree, and the row is built all the same.
        for (const auto& child : nodeTree)
            if (child.hasProperty (IDs::parameterID) && (int) child.getProperty (IDs::parameterID) == parameterIndex)
                return child;
        return {};
    }

    juce::Colour windowBackground (const juce::Component& component)
    {
        return component.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    }
}

//==============================================================================
ParameterDisplayComponent::ParameterDisplayComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter,
                                                      const juce::ValueTree& parameterTree, int trackNumber)
{
    // A parameter without a name still gets a row one can read.
    auto name = parameter.getName (128);
    nameLabel.setText (name.trim().isNotEmpty() ? name : TRANS ("(no name)"), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredRight);
    // A long name is squeezed to no less than 60 percent of its width before it is cut short.
    nameLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (nameLabel);

    unitLabel.setText (parameter.getLabel(), juce::dontSendNotification);
    addAndMakeVisible (unitLabel);

    controlKind = chooseControlKind (parameter);

    // A new kind needs a case here, since `control` is dereferenced right after the switch. Just
    // the two kinds with curve buttons receive the parameter's tree and the track number.
    switch (controlKind)
    {
        case booleanControl: control = std::make_unique<BooleanParameterComponent> (node, parameter); break;
        case switchControl:  control = std::make_unique<SwitchParameterComponent> (node, parameter, parameterTree, trackNumber); break;
        case choiceControl:  control = std::make_unique<ChoiceParameterComponent> (node, parameter); break;
        case sliderControl:  control = std::make_unique<SliderParameterComponent> (node, parameter, parameterTree, trackNumber); break;
    }

    addAndMakeVisible (*control);
    // Sizing calls resized(), which uses `control`, so it comes last. The panel adds up this
    // height of 40 for its own.
    setSize (500, 40);
}

ParameterDisplayComponent::~ParameterDisplayComponent() = default;

void ParameterDisplayComponent::resized()
{
    auto area = getLocalBounds();
    // The name takes up to 100 pixels, the unit up to 50 and the control the rest: 350 of a 500
    // pixel row. At 120 pixels the unit gets 20 and the control none.
    nameLabel.setBounds (area.removeFromLeft (juce::jmin (100, area.getWidth())));
    unitLabel.setBounds (area.removeFromRight (juce::jmin (50, area.getWidth())));
    control->setBounds (area);
}

void ParameterDisplayComponent::updateCurveButtons()
{
    if (auto* toggles = dynamic_cast<SwitchParameterComponent*> (control.get()))
        toggles->updateCurveButtons();
    else if (auto* slider = dynamic_cast<SliderParameterComponent*> (control.get()))
        slider->updateCurveButtons();
}

//==============================================================================
ParametersPanel::ParametersPanel (juce::AudioProcessorGraph::Node& node, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                  const juce::ValueTree& nodeTree, int trackNumber)
{
    for (auto* parameter : parameters)
    {
        if (! parameter->isAutomatable())
            continue;

        // The index counts all of the processor's parameters, so leaving some out above does not
        // shift the pairing with the tree.
        auto* row = rows.add (new ParameterDisplayComponent (node, *parameter, parameterTreeFor (nodeTree, parameter->getParameterIndex()), trackNumber));
        addAndMakeVisible (row);
    }

    int width = 400, height = 0;
    for (auto* row : rows)
    {
        width = juce::jmax (width, row->getWidth());
        height += row->getHeight();
    }

    // Two rows need 80 pixels and get the minimum of 125; ten rows make the panel 500 by 400.
    setSize (width, juce::jmax (125, height));
}

ParametersPanel::~ParametersPanel() = default;

void ParametersPanel::paint (juce::Graphics& g)
{
    g.fillAll (windowBackground (*this));
}

void ParametersPanel::resized()
{
    auto area = getLocalBounds();
    for (auto* row : rows)
        row->setBounds (area.removeFromTop (row->getHeight()));
}

//==============================================================================
ParameterAudioProcessorEditor::ParameterAudioProcessorEditor (juce::AudioProcessorGraph::Node::Ptr graphNode, juce::ValueTree tree, int trackNumber)
    : AudioProcessorEditor (*graphNode->getProcessor()),
      node (std::move (graphNode)),
      nodeTree (std::move (tree))
{
    setOpaque (true);

    // Uses the member `node`, because the constructor's own pointer was moved from in the
    // initialiser list.
    panel = std::make_unique<ParametersPanel> (*node, node->getProcessor()->getParameters(), nodeTree, trackNumber);
    viewport.setViewedComponent (panel.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // The scroll bar's thickness is added so that it does not cover the rows. Twenty rows are 800
    // high, so the editor stops at 400 and scrolls.
    setSize (panel->getWidth() + viewport.getScrollBarThickness(), juce::jmin (panel->getHeight(), 400));

    nodeTree.addListener (this);
}

ParameterAudioProcessorEditor::~ParameterAudioProcessorEditor()
{
    nodeTree.removeListener (this);
    // The viewport does not own the panel, so it lets go of it before the members are destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void ParameterAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (windowBackground (*this));
}

void ParameterAudioProcessorEditor::resized()
{
    viewport.setBounds (getLocalBounds());
    // The panel follows the visible width and keeps its full height, so there is only vertical
    // scrolling.
    panel->setSize (viewport.getMaximumVisibleWidth(), panel->getHeight());
}

void ParameterAudioProcessorEditor::updateCurveButtons()
{
    for (auto* row : panel->rows)
        if (row->controlKind == switchControl || row->controlKind == sliderControl)
            row->updateCurveButtons();
}

void ParameterAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The flags sit on the parameter children, whose changes also reach a listener on the node's
    // tree. Which child changed is not examined: one change refreshes the buttons of all rows that
    // have them.
    if (property == IDs::PluginParamIsEditableByCurve || property == IDs::PluginParamCurveIsVisible)
        updateCurveButtons();
}
