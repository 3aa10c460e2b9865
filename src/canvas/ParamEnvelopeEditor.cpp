#include "canvas/ParamEnvelopeEditor.h"

#include "app/AppServices.h"
#include "document/AudioMediator.h"
#include "document/DisplayStyle.h"
#include "document/DocumentNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** The point editor of a parameter curve. The curve spans the whole project, up to millions of
    pixels wide, of which the canvas shows a strip; a path stroked over it would cost the
    renderer dearly wherever the curve runs nearly flat. So only the part over the strip being
    painted is drawn, one pixel column at a time from the lowest to the highest point the curve
    reaches in that column, and each point marker is stamped from one picture.
*/
class ParameterPointEditor : public EnvelopeEditor
{
public:
    void paint (juce::Graphics& g) override
    {
        auto* e = getEnvelope();
        const auto clip = g.getClipBounds();
        const int left = juce::jmax (margin, clip.getX()), right = juce::jmin (getWidth() - margin, clip.getRight());
        if (e == nullptr || right <= left || e->getNumPoints() == 0 || ! (e->getLastTime() > 0.0))
            return;

        const auto points = e->getPoints();
        const auto vertices = visibleVertices (*e, points, left, right);

        g.setColour (getCurveColour());
        drawByColumns (g, vertices, left, right);

        if (! isPassive())
            drawMarkers (g, points, clip);
    }

    /** The curve as a line through pixels, from just left of `left` to just right of `right`. */
    std::vector<juce::Point<float>> visibleVertices (const EnvelopeType& e, const std::vector<EnvelopeType::Point>& points,
                                                    int left, int right) const
    {
        std::vector<juce::Point<float>> vertices;
        const auto at = [this] (double time, double value) { return juce::Point<float> ((float) timeToX (time), (float) valueToY (value)); };
        const int mode = e.getMode();

        if (mode == EnvelopeType::cubicMode)
        {
            // One sample every 3 pixels, on the same columns however the strip is cut.
            const double first = margin + 3.0 * std::floor ((left - 3 - margin) / 3.0);
            for (double x = juce::jmax ((double) margin, first); x <= right + 3.0; x += 3.0)
                vertices.emplace_back ((float) x, (float) valueToY (e.getValueAt (xToTime (x))));
            return vertices;
        }

        // The points from the last one left of the strip to the first one right of it.
        const double fromTime = xToTime (left - 1.0), toTime = xToTime (right + 1.0);
        const auto byTime = [] (const EnvelopeType::Point& p, double t) { return p.first < t; };
        auto firstIndex = (size_t) std::distance (points.begin(), std::lower_bound (points.begin(), points.end(), fromTime, byTime));
        if (firstIndex > 0 && (firstIndex == points.size() || points[firstIndex].first > fromTime))
            --firstIndex;
        const auto lastIndex = juce::jmin (points.size() - 1,
                                           (size_t) std::distance (points.begin(), std::lower_bound (points.begin(), points.end(), toTime, byTime)));

        // Before the first point the curve holds the first value from the left edge.
        if (firstIndex == 0)
            vertices.emplace_back ((float) margin, (float) valueToY (points.front().second));

        for (auto i = firstIndex; i <= lastIndex; ++i)
        {
            const auto vertex = at (points[i].first, points[i].second);
            if (mode == EnvelopeType::holdMode && ! vertices.empty())
                vertices.emplace_back (vertex.x, vertices.back().y);
            vertices.push_back (vertex);
        }

        if (mode == EnvelopeType::holdMode && lastIndex == points.size() - 1)
            vertices.emplace_back ((float) (getWidth() - margin), vertices.back().y);

        return vertices;
    }

    /** Each column from `left` to `right` filled from the lowest to the highest y the line
        through `vertices` (x never decreasing) reaches in it.
    */
    static void drawByColumns (juce::Graphics& g, const std::vector<juce::Point<float>>& vertices, int left, int right)
    {
        const auto columns = (size_t) (right - left);
        std::vector<float> low (columns, std::numeric_limits<float>::max());
        std::vector<float> high (columns, std::numeric_limits<float>::lowest());

        for (size_t i = 0; i + 1 < vertices.size(); ++i)
        {
            const auto a = vertices[i], b = vertices[i + 1];
            if (b.x < (float) left || a.x >= (float) right)
                continue;

            const auto yAt = [a, b] (float x) { return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : a.y; };
            const int firstColumn = juce::jmax (left, (int) std::floor (a.x));
            const int lastColumn = juce::jmin (right - 1, (int) std::floor (b.x));

            for (int c = firstColumn; c <= lastColumn; ++c)
            {
                const float y0 = b.x > a.x ? yAt (juce::jmax (a.x, (float) c)) : a.y;
                const float y1 = b.x > a.x ? yAt (juce::jmin (b.x, (float) (c + 1))) : b.y;
                auto& lo = low[(size_t) (c - left)];
                auto& hi = high[(size_t) (c - left)];
                lo = juce::jmin (lo, y0, y1);
                hi = juce::jmax (hi, y0, y1);
            }
        }

        for (size_t c = 0; c < columns; ++c)
        {
            if (low[c] > high[c])
                continue;
            const int top = juce::roundToInt (low[c]);
            g.fillRect ((int) c + left, top, 1, juce::roundToInt (high[c]) - top + 1);
        }
    }

    void drawMarkers (juce::Graphics& g, const std::vector<EnvelopeType::Point>& points, juce::Rectangle<int> clip)
    {
        constexpr int size = 12;
        if (markerPicture.isNull() || markerColour != getPointColour())
        {
            markerColour = getPointColour();
            markerPicture = juce::Image (juce::Image::ARGB, size, size, true);
            juce::Graphics picture (markerPicture);
            const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ size / 2.0f, size / 2.0f });
            picture.setColour (markerColour);
            picture.fillEllipse (circle);
            picture.setColour (juce::Colour (0xff008000));
            picture.drawEllipse (circle, 1.0f);
        }

        // Points closer than a pixel to the last one stamped add nothing to see.
        const auto area = clip.expanded (size);
        juce::Point<int> previous (std::numeric_limits<int>::min(), 0);

        for (const auto& [time, value] : points)
        {
            const juce::Point<int> centre (juce::roundToInt (timeToX (time)), juce::roundToInt (valueToY (value)));
            if (centre == previous || ! area.contains (centre))
                continue;

            g.drawImageAt (markerPicture, centre.x - size / 2, centre.y - size / 2);
            previous = centre;
        }
    }

private:
    juce::Image markerPicture;
    juce::Colour markerColour;
};
} // namespace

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

    pointEditor = std::make_unique<ParameterPointEditor>();
    pointEditor->setEnvelope (envelope.get());
    addAndMakeVisible (*pointEditor);
    pointEditor->setCurveColour (curveColourFor (address));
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

juce::Colour ParamEnvelopeEditor::curveColourFor (const PluginParamAddress& curveAddress)
{
    juce::Random random (((juce::int64) curveAddress.trackNumber * 65537 + curveAddress.nodeId) * 65537 + curveAddress.parameterIndex);
    const auto ground = DisplayStyle().colours[1];   // the strip's, which never changes

    for (int draw = 0; draw < 64; ++draw)
    {
        const juce::Colour colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
        if (DisplayStyle::contrastBetween (colour, ground) >= 3.0f)
            return colour;
    }

    // Most colours read on the dark ground: a generator that drew none in 64 is not this one.
    return juce::Colour (0xffc0c0c0);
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
    return AppServices::currentTool() == CanvasTool::select && juce::Component::hitTest (x, y);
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
    auto* parent = getParentComponent();
    if (auto* layer = dynamic_cast<Layer*> (parent))
    {
        const auto bounds = boundsOnLayer (layer->getVisibleArea(), parent->getWidth(), parent->getHeight(), (double) startTime,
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
