// A stereo gain: the first plug-in of every new track's chain.
#include "OneParameterProcessor.h"
#include "QuietMessageThread.h"

namespace
{
class GainPluginProcessor : public OneParameterProcessor
{
public:
    GainPluginProcessor()
        : OneParameterProcessor ("GainPlugin", new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                                              juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f))
    {
    }

private:
    // Gain is a plain factor: 0 is silence, 1 leaves the signal unchanged and 2 doubles it. A move
    // from 1 to 0.5 is spread over the whole block. The base class calls this only when the buffer
    // has at least two channels.
    void process (juce::AudioBuffer<float>& buffer, float from, float to) override
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.applyGainRamp (channel, 0, buffer.getNumSamples(), from, to);
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WithQuietMessageThread<GainPluginProcessor>();
}
