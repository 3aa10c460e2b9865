// A stereo pan: the second plug-in of every new track's chain. At the centre both channels pass
// unchanged; turning it to one side fades the other channel out.
#include "OneParameterProcessor.h"
#include "QuietMessageThread.h"

namespace
{
class PanPluginProcessor : public OneParameterProcessor
{
public:
    PanPluginProcessor()
        : OneParameterProcessor ("PanPlugin", new juce::AudioParameterFloat (juce::ParameterID { "pan", 1 }, "Pan",
                                                                             juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f))
    {
    }

private:
    static float leftGain (float pan) noexcept  { return juce::jmin (1.0f, 1.0f - pan); }
    static float rightGain (float pan) noexcept { return juce::jmin (1.0f, 1.0f + pan); }

    void process (juce::AudioBuffer<float>& buffer, float from, float to) override
    {
        buffer.applyGainRamp (0, 0, buffer.getNumSamples(), leftGain (from), leftGain (to));
        buffer.applyGainRamp (1, 0, buffer.getNumSamples(), rightGain (from), rightGain (to));
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WithQuietMessageThread<PanPluginProcessor>();
}
