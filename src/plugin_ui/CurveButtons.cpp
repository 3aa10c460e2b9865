/*
 * Paints the two toggles and links their clicks to the document hub. State comes in from the
 * parameter's tree through updateCurveButtons() and goes out through the click handlers, which
 * send the parameter's current value along with both switches. The editable switch pulls the eye
 * to its own state, so one click can send two messages, the editable one first.
 */
#include "plugin_ui/CurveButtons.h"

#include "app/AppServices.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "plugin_ui/PluginUiImages.h"

namespace
{
    // The text is compared, so the number 2 and the string "2" both count; a missing property or
    // an invalid tree gives empty text and reads as off.
    bool flagIsSet (const juce::ValueTree& tree, const juce::Identifier& flag)
    {
        return tree.getProperty (flag).toString() == "2";
    }

    void tellHub (const PluginParamAddress& address, float value, bool editable, bool visible, int interpolation)
    {
        // Without a hub the message is dropped, while the button keeps the state its click gave
        // it.
        if (auto* hub = AppServices::audioMediator())
            hub->setParameterCurveState (address, value, editable, visible, interpolation);
    }
}

//==============================================================================
AnimatedToggleSlider::AnimatedToggleSlider() : Button ({})
{
    setClickingTogglesState (true);
}

AnimatedToggleSlider::~AnimatedToggleSlider() = default;

void AnimatedToggleSlider::paintButton (juce::Graphics& g, bool, bool)
{
    position = getToggleState() ? 1.0f : 0.0f;

    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff555555).interpolatedWith (juce::Colour (0xff008000), position * position));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f);

    const auto knob = juce::jmax (0.0f, h - 2.0f);
    g.setColour (juce::Colour (0xffd3d3d3));
    // The knob travels w - h: in a 30 by 20 button it is 18 wide and starts at 1 or at 11, where
    // it ends at 29, one pixel from the right edge.
    g.fillEllipse (1.0f + position * (w - h), 1.0f, knob, knob);
}

AnimatedToggleImage::AnimatedToggleImage() : Button ({})
{
    setClickingTogglesState (true);
}

AnimatedToggleImage::~AnimatedToggleImage() = default;

void AnimatedToggleImage::paintButton (juce::Graphics& g, bool, bool)
{
    PluginUiImages::drawStretched (g, PluginUiImages::getEye (getToggleState()), getLocalBounds().toFloat());
}

//==============================================================================
CurveButtons::CurveButtons (juce::Component& row, juce::AudioProcessorGraph::Node::Ptr boundNode,
                            juce::AudioProcessorParameter& boundParameter, juce::ValueTree tree, int track, int mode)
    : parameterTree (std::move (tree)), node (std::move (boundNode)), parameter (&boundParameter), trackNumber (track),
      interpolationMode (mode)
{
    // The counted node pointer keeps the processor alive, and with it the parameter that is held
    // as a plain pointer.
    addTo (row);
    curveEditableButton.onClick = [this] { editableClicked(); };
    curveVisibleButton.onClick = [this] { visibleClicked(); };
}

CurveButtons::CurveButtons (juce::Component& row)
{
    // No click handler is set here, so the null node and parameter are not touched; without a tree
    // both buttons start off.
    addTo (row);
}

void CurveButtons::addTo (juce::Component& row)
{
    updateCurveButtons();
    row.addAndMakeVisible (curveEditableButton);
    row.addAndMakeVisible (curveVisibleButton);
}

void CurveButtons::updateCurveButtons()
{
    curveEditable = flagIsSet (parameterTree, IDs::PluginParamIsEditableByCurve);
    curveVisible = flagIsSet (parameterTree, IDs::PluginParamCurveIsVisible);
    curveEditableButton.setToggleState (curveEditable, juce::dontSendNotification);
    curveVisibleButton.setToggleState (curveVisible, juce::dontSendNotification);
}

juce::Rectangle<int> CurveButtons::layOut (juce::Rectangle<int> area, int width)
{
    // From an area 200 wide with width 30, the switch gets x 170, the eye x 140, and the left 140
    // pixels are returned.
    curveEditableButton.setBounds (area.removeFromRight (width));
    curveVisibleButton.setBounds (area.removeFromRight (width));
    return area;
}

void CurveButtons::editableClicked()
{
    const auto on = curveEditableButton.getToggleState();
    if (on == curveEditable)
        return;

    curveEditable = on;
    const PluginParamAddress numbers { {}, getTrackNumber(), (int) node->nodeID.uid, parameter->getParameterIndex() };

    if (on)
    {
        auto named = numbers;
        // The processor's name stays whole, while the parameter's is cut to its first 24
        // characters.
        named.parameterName = node->getProcessor()->getName() + " " + parameter->getName (1024).substring (0, 24);
        tellHub (named, parameter->getValue(), true, true, interpolationMode);
    }
    else
    {
        tellHub (numbers, parameter->getValue(), false, false, interpolationMode);
    }

    // The eye follows, and tells the hub as its own click would.
    curveVisibleButton.setToggleState (on, juce::sendNotificationSync);
}

// Runs for a click on the eye and also from inside editableClicked() when that flips the eye. The
// switch already has its new state by then, so the second message repeats the same editable value.
void CurveButtons::visibleClicked()
{
    curveVisible = curveVisibleButton.getToggleState();
    tellHub ({ {}, getTrackNumber(), (int) node->nodeID.uid, parameter->getParameterIndex() }, parameter->getValue(),
             curveEditableButton.getToggleState(), curveVisibleButton.getToggleState(), interpolationMode);
}
