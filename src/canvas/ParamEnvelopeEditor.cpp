#include "canvas/ParamEnvelopeEditor.h"

#include "app/ScribtoneApp.h"
#include "canvas/DisplayPluginParam.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"

#include <cmath>
#include <limits>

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
    cancelPendingUpdate();
    pointEditor->removeChangeListener (this);
    curveTree.removeListener (this);
    envelope->removeChangeListener (this);
    pointEditor.reset();
    envelope.reset();
}

void ParamEnvelopeEditor::setUpPointEditor()
{
    curveTree.addListener (this);
    envelope->addChangeListener (this);
    valueMaximum = 1.0;
    valueMinimum = 0.0;

    auto& random = juce::Random::getSystemRandom();

    pointEditor = std::make_unique<EnvelopeEditor>();
    pointEditor->setEnvelope (envelope.get());
    addAndMakeVisible (*pointEditor);
    pointEditor->setCurveColour (juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                               (juce::uint8) random.nextInt (256)));
    pointEditor->setPassive (false);
    pointEditor->addChangeListener (this);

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

void ParamEnvelopeEditor::activate()
{
    pointEditor->setPassive (false);
}

void ParamEnvelopeEditor::deactivate()
{
    pointEditor->setPassive (true);
}

bool ParamEnvelopeEditor::hitTest (int x, int y)
{
    // Only the select tool edits curves; with the others a press goes to the layer below.
    const int tool = ScribtoneApp::getApp() != nullptr ? ScribtoneApp::getCurrentTool() : 0;
    return tool == 0 && juce::Component::hitTest (x, y);
}

//==============================================================================
juce::Rectangle<int> ParamEnvelopeEditor::boundsOnLayer (juce::Rectangle<float> area, int width, int height,
                                                         double start, double span, double minimum, double maximum, int inset)
{
    // Far outside the layer a curve may lie millions of pixels away: kept within int.
    const auto toPixel = [] (double p)
    {
        constexpr double limit = (double) (std::numeric_limits<int>::max() / 4);
        return std::isfinite (p) ? (int) juce::jlimit (-limit, limit, p) : 0;
    };

    int x0 = 0, x1 = 0, yMin = 0, yMax = 0;

    if (area.getWidth() > 0.0f)
    {
        x0 = toPixel (width * (start - area.getX()) / area.getWidth());
        x1 = toPixel (width * (start + span - area.getX()) / area.getWidth());
    }

    if (area.getHeight() > 0.0f)
    {
        const double top = (double) area.getY() + (double) area.getHeight();
        yMin = toPixel (height * (top - minimum) / area.getHeight());
        yMax = toPixel (height * (top - maximum) / area.getHeight());
    }

    return { x0 + inset, yMax + inset, juce::jmax (0, x1 - x0 - 2 * inset), juce::jmax (0, yMin - yMax - 2 * inset) };
}

void ParamEnvelopeEditor::placeOnLayer()
{
    if (auto* layer = dynamic_cast<DisplayPluginParam*> (getParentComponent()))
    {
        const auto bounds = boundsOnLayer (layer->getVisibleArea(), layer->getWidth(), layer->getHeight(), (double) startTime,
                                           (double) length, valueMinimum.load(), valueMaximum.load(), margin);
        if (bounds != getBounds())
            setBounds (bounds);
    }

    repaint();
}

//==============================================================================
void ParamEnvelopeEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A change of the tree not yet read back (an undo) comes first, so it is not overwritten.
    handleUpdateNowIfNeeded();

    // Every message: the envelope's own (a drag step, a removed point) and the point editor's at
    // the end of an edit, which is the only one a click that inserts a point gives.
    writeCurveToDocument();
    placeOnLayer();
}

void ParamEnvelopeEditor::writeCurveToDocument()
{
    if (! curveTree.isValid())
        return;

    juce::UndoManager* undo = nullptr;
    if (document != nullptr && ! document->getUndoManager().isPerformingUndoRedo())
        undo = &document->getUndoManager();

    const juce::ScopedValueSetter<bool> writing (writingCurve, true);

    // The container is made without undo: undoing it would leave the curve with no points.
    auto points = curveTree.getChildWithName (IDs::Pitch);
    if (! points.isValid())
    {
        points = juce::ValueTree (IDs::Pitch);
        curveTree.appendChild (points, nullptr);
    }

    envelope->writeToTree (points, undo);

    if (document != nullptr)
        document->storeParameterCurve (IDs::PluginParamCurvePoints.toString(), curveTree, address);
}

void ParamEnvelopeEditor::curveTreeChanged()
{
    // Our own writes need no reading back; anyone else's (undo, redo) does, once per turn of
    // the message loop however many points changed.
    if (! writingCurve)
        triggerAsyncUpdate();
}

void ParamEnvelopeEditor::handleAsyncUpdate()
{
    if (const auto points = curveTree.getChildWithName (IDs::Pitch); points.isValid())
        envelope->readFromTree (points);
}

void ParamEnvelopeEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { curveTreeChanged(); }
void ParamEnvelopeEditor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)             { curveTreeChanged(); }
void ParamEnvelopeEditor::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)      { curveTreeChanged(); }
void ParamEnvelopeEditor::valueTreeChildOrderChanged (juce::ValueTree&, int, int)              { curveTreeChanged(); }
