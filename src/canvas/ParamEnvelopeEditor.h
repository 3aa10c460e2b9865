#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/EnvelopeEditor.h"
#include "document/Envelope.h"
#include "document/PluginParamAddress.h"

#include <atomic>
#include <memory>

/** A plug-in parameter's curve over project seconds (0..3600), with values 0..1 mapped onto the
    value range [value minimum, value maximum]. The document hub owns every curve; the sound
    engine evaluates them each block.

    The curve is kept in a "PluginParamCurvePoints" tree whose "Pitch" child holds its "Point"
    children; the hub hangs that tree under the parameter's "PluginParameter" tree. Its point
    editor is a child component, active from construction on.
*/
class ParamEnvelopeEditor : public juce::Component
{
public:
    /** A flat curve at `initialValue` over the whole project, interpolated by `interpolationMode`,
        in a new detached curve tree that already holds the two points.
    */
    ParamEnvelopeEditor (const PluginParamAddress& address, float initialValue, int interpolationMode);

    /** A curve stored in the document: keeps `curveTree` ("PluginParamCurvePoints") and reads the
        linear curve from its "Pitch" child, when there is one.
    */
    ParamEnvelopeEditor (const PluginParamAddress& address, const juce::ValueTree& curveTree);

    ~ParamEnvelopeEditor() override;

    /** Lives as long as the curve (the render reads it every block without copying its name). */
    const PluginParamAddress& getAddress() const noexcept { return address; }

    /** The parameter value at project time `seconds`. */
    double getValueAt (double seconds) const;

    Envelope<double, double>& getEnvelope() noexcept { return *envelope; }

    /** The "PluginParamCurvePoints" tree that stores the curve. */
    juce::ValueTree getCurveTree() const { return curveTree; }

    EnvelopeEditor* getPointEditor() const noexcept { return pointEditor.get(); }

    std::atomic<double> valueMinimum { 0.0 };
    std::atomic<double> valueMaximum { 1.0 };

    static constexpr int margin = 10;
    static constexpr float startTime = 0.0f;
    static constexpr float length = 3600.0f;

    void resized() override;

private:
    void setUpPointEditor();

    const PluginParamAddress address;
    std::unique_ptr<Envelope<double, double>> envelope;
    std::unique_ptr<EnvelopeEditor> pointEditor;
    juce::ValueTree curveTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamEnvelopeEditor)
};
