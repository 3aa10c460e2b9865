#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/Envelope.h"
#include "document/PluginParamAddress.h"

#include <atomic>

/** A plug-in parameter's curve over project seconds (0..3600), with values 0..1 mapped onto the
    value range [value minimum, value maximum]. The document hub owns every curve; the sound
    engine evaluates them each block.
*/
class ParamEnvelopeEditor : public juce::Component
{
public:
    /** A flat curve at `initialValue` over the whole project, interpolated by `interpolationMode`. */
    ParamEnvelopeEditor (const PluginParamAddress& address, float initialValue, int interpolationMode);

    PluginParamAddress getAddress() const { return address; }

    /** The parameter value at project time `seconds`. */
    double getValueAt (double seconds) const;

    Envelope<double, double>& getEnvelope() noexcept { return envelope; }

    std::atomic<double> valueMinimum { 0.0 };
    std::atomic<double> valueMaximum { 1.0 };

    static constexpr float startTime = 0.0f;
    static constexpr float length = 3600.0f;

private:
    const PluginParamAddress address;
    Envelope<double, double> envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamEnvelopeEditor)
};
