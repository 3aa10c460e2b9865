#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What an analysis frame sounds like (kept as an int in frames and regions). */
namespace SegmentClass
{
    enum : int
    {
        Silent = 0,        // RMS below 0.01
        Attack = 1,        // the rising start of a noisy run
        Noisy = 2,
        Pitched = 3,
        Unclassified = 4   // cut, not yet described
    };
}

/** One analysis frame of a sample: a copy of its samples (zeros where the frame lies outside
    the sample), three descriptors and the class derived from them.
*/
struct MosaicSegment
{
    juce::AudioBuffer<float> samples;
    int segmentClass = SegmentClass::Unclassified;
    double rms = 0.0;           // mean over the sample's channels of each channel's RMS
    double zeroCrossing = 0.0;  // sign changes per sample, halved (see AudioMosaicJob::describeSegment)
    double energy = 0.0;        // energy of the Hann-windowed frame, per channel
    int startSample = 0;        // index in the sample of the frame's first sample; negative before it
    int endSample = 0;          // startSample + frame length - 1
};

/** A windowed copy of `buffer`: each channel times the periodic Hann window over its length,
    computed in single precision. */
juce::AudioBuffer<float> applyHannWindow (const juce::AudioBuffer<float>& buffer);
