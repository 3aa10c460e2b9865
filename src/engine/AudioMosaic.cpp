#include "engine/AudioMosaic.h"

#include "document/DocumentNames.h"
#include "engine/AudioMosaicJob.h"

#include <cmath>

namespace
{
    // A grain read faster than this (five octaves above the sample's pitch) is all aliasing, and
    // the interpolator's work grows with the speed: the speed stops here.
    constexpr double maximumSpeed = 32.0;

    double usableRate (double rate, double otherwise) noexcept
    {
        return std::isfinite (rate) && rate > 0.0 ? rate : otherwise;
    }
}

AudioMosaic::AudioMosaic (const juce::String& nameToUse, std::unique_ptr<juce::AudioFormatReader> reader,
                          juce::ThreadPool& poolToUse, double rate)
    : name (nameToUse)
{
    if (reader != nullptr)
    {
        fileLength = reader->lengthInSamples;
        fileRate = reader->sampleRate;
        channelCount = (int) reader->numChannels;
    }

    // Before an audio device has run the caller may have no rate: the file's own serves.
    analysisRate = usableRate (rate, usableRate (fileRate, 44100.0));

    if (reader == nullptr)
    {
        // Nothing to analyse: failed at once, and no job that could outlive a holder the
        // caller does not keep.
        publishFailure ("cannot be read: the file is missing or is not audio in a format this program reads");
        return;
    }

    job = std::make_unique<AudioMosaicJob> (*this, std::move (reader));
    pool = &poolToUse;
    pool->addJob (job.get(), false);
}

AudioMosaic::AudioMosaic (const juce::String& nameToUse, const juce::AudioBuffer<float>& resampledSample, double rate)
    : name (nameToUse),
      fileLength (resampledSample.getNumSamples()),
      fileRate (usableRate (rate, 44100.0)),
      analysisRate (fileRate),
      channelCount (resampledSample.getNumChannels()),
      sample (resampledSample)
{
    analysisState = Loaded;
}

AudioMosaic::~AudioMosaic()
{
    // The job works on this holder: it must have left the pool before anything here goes.
    if (pool != nullptr && job != nullptr)
        pool->removeJob (job.get(), true, -1);

    cancelPendingUpdate();
}

void AudioMosaic::publishAnalysed()
{
    analysisState.exchange (Analysed);

    // Posted whether or not anyone listens yet: a gesture that registers between now and the
    // delivery is still told.
    triggerAsyncUpdate();
}

void AudioMosaic::publishFailure (const juce::String& reason)
{
    failureMessage = "The sound \"" + name + "\" " + reason + ".";
    analysisState.exchange (Failed);
}

void AudioMosaic::handleAsyncUpdate()
{
    sendSynchronousChangeMessage();
}

//==============================================================================
int AudioMosaic::getRegionIndexAt (float t) const noexcept
{
    if (regions.isEmpty())
        return -1;

    const auto position = std::isfinite (t) ? (int) ((float) sample.getNumSamples() * juce::jlimit (-1.0f, 2.0f, t)) : 0;

    // Regions are in sample order, so their ends rise: the first that reaches the position.
    const auto* first = regions.begin();
    const auto* found = std::lower_bound (first, regions.end(), position,
                                          [] (const MosaicRegion* r, int p) { return r->endSample < p; });

    return found == regions.end() ? regions.size() - 1 : (int) (found - first);
}

bool AudioMosaic::findGrain (GrainStart& grain, int n, double t, double midics, int w,
                             double outputRate, bool pitched) const noexcept
{
    const auto length = sample.getNumSamples();
    const auto* s0 = sample.getReadPointer (0);
    const auto position = std::isfinite (t) ? (int) ((double) length * juce::jlimit (0.0, 1.0, t)) : 0;

    const auto f = pitchCurve.getValueAt (position);

    // Outside this range the curve holds no usable pitch (a pitched grain trusts an empty curve).
    if ((! pitched || pitchCurve.getNumPoints() > 0) && (f < 20.0 || f > 20000.0))
        return false;

    grain.ratio = midicsToFrequency (midics) / f * (analysisRate / usableRate (outputRate, analysisRate));

    if (! std::isfinite (grain.ratio) || grain.ratio <= 0.0)
    {
        grain.length = 2 * w;
        grain.start = -1;
        return true;
    }

    grain.ratio = juce::jmin (grain.ratio, maximumSpeed);

    // Held far enough before the end for the whole grain's reading.
    const auto highest = juce::jmax (-1.0, (double) length - std::ceil (n * grain.ratio));

    auto start = juce::jmax (0, position - n / 2);
    if (pitched)
    {
        start = (int) juce::jmin ((double) start, highest);
        start = start < 0 ? 0 : juce::jmin (start, length - 1);
    }
    else
    {
        start = juce::jmax (0, (int) juce::jmin ((double) start, highest));
    }

    // Forward to an upward zero crossing, never past the sample's last sample.
    while (start < length - 1 && s0[start] > 0.0f)  ++start;
    while (start < length - 1 && s0[start] < 0.0f)  ++start;

    grain.start = start;

    // The grain's end bounds compare a sample index with the grain and crossfade lengths: for a
    // pitched grain they always give 2w (0.1 s), which is the length the voice is built around.
    if (pitched)
    {
        grain.length = 2 * w;
        return true;
    }

    const auto k = std::ceil (grain.ratio);
    const auto g = juce::jmax (k > 1.0 ? (int) ((double) n / k) : n, 2 * w);
    auto e = juce::jmin (start + g - w, n - 1);

    while (e > 0 && e < length && s0[e] < 0.0f)  --e;
    while (e > 0 && e < length && s0[e] > 0.0f)  --e;

    grain.length = juce::jlimit (2 * w, n, e - start + w);
    return true;
}

int AudioMosaic::renderPitchedGrain (juce::AudioBuffer<float>& grain, double t, double midics, int w,
                                     double outputRate) const noexcept
{
    const auto n = grain.getNumSamples();
    const auto length = sample.getNumSamples();
    GrainStart found;

    if (w < 1 || 2 * w > n || length <= 0 || channelCount <= 0 || sample.getNumChannels() == 0
        || ! findGrain (found, n, t, midics, w, outputRate, true))
    {
        grain.clear();
        return n;
    }

    if (found.start < 0)
    {
        grain.clear (0, found.length);
        return found.length;
    }

    const auto readStart = juce::jmax (0, found.start - w / 2);
    const auto available = length - readStart;   // past it the interpolator reads silence

    for (int c = 0; c < juce::jmin (2, grain.getNumChannels()); ++c)
    {
        if (c == 1 && sample.getNumChannels() < 2)
        {
            grain.copyFrom (1, 0, grain, 0, 0, found.length);
            break;
        }

        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (found.ratio, sample.getReadPointer (c, readStart), grain.getWritePointer (c),
                              found.length, available, 0);
    }

    return found.length;
}

int AudioMosaic::renderSilentGrain (juce::AudioBuffer<float>& grain, double t, double midics, int w,
                                    double outputRate) const noexcept
{
    const auto n = grain.getNumSamples();
    GrainStart found;

    if (w < 1 || 2 * w > n || sample.getNumSamples() <= 0 || sample.getNumChannels() == 0
        || ! findGrain (found, n, t, midics, w, outputRate, false))
    {
        grain.clear();
        return n;
    }

    grain.clear (0, found.length);
    return found.length;
}
