#include "canvas/ParamEnvelopeEditor.h"

#include "document/DocumentNames.h"

ParamEnvelopeEditor::ParamEnvelopeEditor (const PluginParamAddress& addressToUse, float initialValue, int interpolationMode)
    : address (addressToUse),
      envelope (std::make_unique<Envelope<double, double>> (interpolationMode)),
      curveTree (IDs::PluginParamCurvePoints)
{
    envelope->addPoint ((double) startTime, (double) initialValue);
    envelope->addPoint ((double) (startTime + length), (double) initialValue);

    // The tree holds the curve from the start, so a parameter bound to a curve is saved with it
    // even when the user never edits the curve.
    juce::ValueTree points (IDs::Pitch);
    curveTree.appendChild (points, nullptr);
    envelope->writeToTree (points, nullptr);

    setUpPointEditor();
}

ParamEnvelopeEditor::ParamEnvelopeEditor (const PluginParamAddress& addressToUse, const juce::ValueTree& storedCurve)
    : address (addressToUse),
      envelope (std::make_unique<Envelope<double, double>> (Envelope<double, double>::linearMode)),
      curveTree (storedCurve)
{
    if (const auto points = curveTree.getChildWithName (IDs::Pitch); points.isValid())
        envelope->readFromTree (points);

    setUpPointEditor();
}

ParamEnvelopeEditor::~ParamEnvelopeEditor()
{
    pointEditor.reset();
    envelope.reset();
}

void ParamEnvelopeEditor::setUpPointEditor()
{
    auto& random = juce::Random::getSystemRandom();

    pointEditor = std::make_unique<EnvelopeEditor>();
    pointEditor->setEnvelope (envelope.get());
    addAndMakeVisible (*pointEditor);
    pointEditor->setCurveColour (juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                               (juce::uint8) random.nextInt (256)));
    pointEditor->setPassive (false);

    // Until the parameter layer places it, the curve takes its parent's size, or the screen's
    // work area; without a display (tests, tools) it stays empty.
    juce::Rectangle<int> area;
    if (auto* parent = getParentComponent())
        area = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea.withZeroOrigin();
    setBounds (area.withZeroOrigin());

    setInterceptsMouseClicks (false, true);
}

void ParamEnvelopeEditor::resized()
{
    pointEditor->setBounds (getLocalBounds());
}

double ParamEnvelopeEditor::getValueAt (double seconds) const
{
    const double minimum = valueMinimum.load(), maximum = valueMaximum.load();
    return minimum + (maximum - minimum) * envelope->getValueAt (seconds - (double) startTime);
}
