/*
 * Weights a copy of each channel with a Hann window, leaving the input unchanged.
 */
#include "engine/MosaicSegment.h"

#include <cmath>

juce::AudioBuffer<float> applyHannWindow (const juce::AudioBuffer<float>& buffer)
{
    const auto n = buffer.getNumSamples();
    juce::AudioBuffer<float> windowed (buffer.getNumChannels(), n);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* in = buffer.getReadPointer (c);
        auto* out = windowed.getWritePointer (c);

        // Dividing by n makes the window periodic: n = 4 gives 0, 0.5, 1, 0.5.
        for (int j = 0; j < n; ++j)
            out[j] = (0.5f - 0.5f * std::cos (6.2831855f * ((float) j / (float) n))) * in[j];
    }

    return windowed;
}
