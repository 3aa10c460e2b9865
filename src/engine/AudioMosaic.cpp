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

    // Values of a linear curve of (sample, frequency) points at positions that move little from
    // one look-up to the next: each look-up walks from where the last one ended. Like the curve
    // itself, it holds its end values beyond its ends and gives 20 Hz when empty.
    struct CurveReader
    {
        const std::vector<std::pair<int, double>>& points;
        size_t segment = 0;   // points[segment].first <= position < points[segment + 1].first

        double valueAt (double position) noexcept
        {
            if (points.empty())
                return 20.0;

            if (position <= (double) points.front().first)
                return points.front().second;

            if (position >= (double) points.back().first)
                return points.back().second;

            while (segment > 0 && (double) points[segment].first > position)
                --segment;

            while (segment + 2 < points.size() && (double) points[segment + 1].first <= position)
                ++segment;

            const auto& [t0, y0] = points[segment];
            const auto& [t1, y1] = points[segment + 1];

            if (t1 == t0)
                return y0;

            return y0 + (y1 - y0) * (position - (double) t0) / (double) (t1 - t0);
        }
    };

    // Four-point Lagrange interpolation at x (0 ... 1) between y1 and y2.
    inline float lagrange (float y0, float y1, float y2, float y3, float x) noexcept
    {
        const auto xp1 = x + 1.0f, xm1 = x - 1.0f, xm2 = x - 2.0f;

        return (y3 * xp1 * x * xm1 - y0 * x * xm1 * xm2) * (1.0f / 6.0f)
             + (y1 * xp1 * xm1 * xm2 - y2 * xp1 * x * xm2) * 0.5f;
    }

    // `frames` interpolated samples from `position` on, `speed` apart; outside the sample reads
    // silence. Returns the position after the last.
    double readRun (const float* samples, int length, double position, double speed, float* out, int frames) noexcept
    {
        // Wholly inside: no bounds to check, and the positions are never negative.
        if (position >= 1.0 && position + speed * frames + 3.0 < (double) length)
        {
            for (int i = 0; i < frames; ++i, position += speed)
            {
                const auto index = (int) position;
                const auto* y = samples + index - 1;
                out[i] = lagrange (y[0], y[1], y[2], y[3], (float) (position - (double) index));
            }

            return position;
        }

        for (int i = 0; i < frames; ++i, position += speed)
        {
            const auto index = (int) std::floor (position);
            float y[4];

            for (int k = 0; k < 4; ++k)
            {
                const auto at = index - 1 + k;
                y[k] = at >= 0 && at < length ? samples[at] : 0.0f;
            }

            out[i] = lagrange (y[0], y[1], y[2], y[3], (float) (position - (double) index));
        }

        return position;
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

    grain.start = start;

    // The grain's end bounds compare a sample index with the grain and crossfade lengths: for a
    // pitched grain they always give 2w (0.1 s), which is the length the voice is built around.
    if (pitched)
    {
        grain.length = 2 * w;
        return true;
    }

    start = grain.start = upwardCrossingFrom (start);

    const auto k = std::ceil (grain.ratio);
    const auto g = juce::jmax (k > 1.0 ? (int) ((double) n / k) : n, 2 * w);
    auto e = juce::jmin (start + g - w, n - 1);

    while (e > 0 && e < length && s0[e] < 0.0f)  --e;
    while (e > 0 && e < length && s0[e] > 0.0f)  --e;

    grain.length = juce::jlimit (2 * w, n, e - start + w);
    return true;
}

int AudioMosaic::renderPitchedGrain (juce::AudioBuffer<float>& grain, double t, double midics, int w,
                                     double outputRate, GrainCourse* course) const noexcept
{
    const auto n = grain.getNumSamples();
    const auto length = sample.getNumSamples();
    const auto join = course != nullptr ? course->joinPosition : -1.0;
    GrainStart found;

    if (course != nullptr)
        course->joinPosition = -1.0;   // until a grain sounds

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

    // The speed follows both the source's pitch and the drawn one along the grain: one speed
    // for the whole grain would hold its start's pitch while either moves on under it.
    const auto target = midicsToFrequency (midics) * (analysisRate / usableRate (outputRate, analysisRate));
    const auto octavesPerFrame = course != nullptr && std::isfinite (course->midicsPerFrame) ? course->midicsPerFrame / 12.0 : 0.0;
    const auto* channel0 = sample.getReadPointer (0);
    const auto* channel1 = sample.getNumChannels() > 1 && grain.getNumChannels() > 1 ? sample.getReadPointer (1) : nullptr;
    auto* out0 = grain.getWritePointer (0);
    auto* out1 = grain.getNumChannels() > 1 ? grain.getWritePointer (1) : nullptr;
    auto nextJoin = -1.0;

    pitchCurve.readPoints ([&] (const std::vector<std::pair<int, double>>& points)
    {
        CurveReader curve { points };

        const auto speedAt = [&] (double position, double frame)
        {
            const auto speed = target * std::exp2 (octavesPerFrame * frame) / curve.valueAt (position);
            return std::isfinite (speed) && speed > 0.0 ? juce::jmin (speed, maximumSpeed) : found.ratio;
        };

        // Frames [frame, frame + frames) read from `position` at the speed of the run's middle.
        const auto readFrom = [&] (double position, double speed, int frame, int frames)
        {
            if (channel1 != nullptr)
                readRun (channel1, length, position, speed, out1 + frame, frames);

            return readRun (channel0, length, position, speed, out0 + frame, frames);
        };

        // The speed holds over runs of this many grain frames, taken at each run's middle.
        constexpr int run = 64;

        // The mark, half a crossfade into the grain, repeats the waveform the grain before reads
        // there, so the two overlap in phase: a zero crossing would not do, since most timbres
        // cross zero upwards more than once a period, each time at another point of it.
        const auto half = w / 2;
        auto mark = join >= 0.0 ? matchingPosition (join, found.start, analysisRate / curve.valueAt (found.start)) : -1.0;

        if (mark < 0.0)
            mark = zeroCrossingPosition (upwardCrossingFrom (found.start));

        // Before the mark, runs that end exactly where the next one starts (reading before the
        // sample's start reads its silence).
        auto position = mark;

        for (int frame = half; frame > 0;)
        {
            const auto frames = juce::jmin (run, frame);
            const auto middle = frame - 0.5 * frames;
            const auto speed = speedAt (position - 0.5 * frames * speedAt (position, middle), middle);
            position -= frames * speed;
            frame -= frames;
            readFrom (position, speed, frame, frames);
        }

        // From the mark on, noting where the grain reads at the middle of its falling crossfade.
        const auto joinFrame = found.length - w + half;
        position = mark;

        for (int done = half; done < found.length;)
        {
            const auto frames = juce::jmin (run, found.length - done, done < joinFrame ? joinFrame - done : run);
            const auto middle = done + 0.5 * frames;
            position = readFrom (position, speedAt (position + 0.5 * frames * speedAt (position, middle), middle), done, frames);
            done += frames;

            if (done == joinFrame)
                nextJoin = position;
        }
    });

    if (channel1 == nullptr && out1 != nullptr)
        grain.copyFrom (1, 0, grain, 0, 0, found.length);

    if (course != nullptr)
        course->joinPosition = nextJoin;

    return found.length;
}

int AudioMosaic::upwardCrossingFrom (int index) const noexcept
{
    const auto length = sample.getNumSamples();
    const auto* s0 = sample.getReadPointer (0);

    while (index < length - 1 && s0[index] > 0.0f)  ++index;
    while (index < length - 1 && s0[index] < 0.0f)  ++index;

    return index;
}

double AudioMosaic::zeroCrossingPosition (int index) const noexcept
{
    // Where the line between the last sample below zero and the first at or above it crosses.
    const auto* s0 = sample.getReadPointer (0);

    if (index <= 0 || index >= sample.getNumSamples() || ! (s0[index - 1] < 0.0f && s0[index] >= 0.0f))
        return (double) index;

    const auto below = (double) s0[index - 1], above = (double) s0[index];
    return (double) (index - 1) + below / (below - above);
}

double AudioMosaic::matchingPosition (double join, int wanted, double period) const noexcept
{
    if (! (std::isfinite (join) && std::isfinite (period) && period > 0.0))
        return -1.0;

    // One period is compared (within bounds that keep the cost of a grain's search near that of
    // reading it), at every shift within half a period either side: first every few samples
    // over every few samples, then sample by sample around the best.
    const auto* s0 = sample.getReadPointer (0);
    const auto length = sample.getNumSamples();
    const auto span = juce::jlimit (32, 1024, (int) period);
    const auto reach = juce::jlimit (1, 1024, (int) std::ceil (0.5 * period));
    const auto reference = (int) std::floor (join) - span / 2;

    if (reference < 0 || reference > length - span || length - span < 2 * reach)
        return -1.0;

    // Near the sample's ends the searched stretch keeps its width, moved inside the sample.
    const auto centre = juce::jlimit (reach, length - span - reach, wanted - span / 2);
    const auto lowest = centre - reach, highest = centre + reach;

    const auto* a = s0 + reference;

    const auto similarity = [&] (int candidate, int step)
    {
        const auto* b = s0 + candidate;
        float product = 0.0f, energy = 0.0f;

        for (int j = 0; j < span; j += step)
        {
            product += a[j] * b[j];
            energy += b[j] * b[j];
        }

        return energy > 0.0f ? product / std::sqrt (energy) : 0.0f;
    };

    const auto shiftStep = juce::jmax (1, reach / 16);
    const auto pointStep = juce::jmax (1, span / 64);
    auto best = lowest;
    auto bestSimilarity = similarity (lowest, pointStep);

    for (auto candidate = lowest + shiftStep; candidate <= highest; candidate += shiftStep)
        if (const auto value = similarity (candidate, pointStep); value > bestSimilarity)
        {
            best = candidate;
            bestSimilarity = value;
        }

    const auto around = best;
    bestSimilarity = similarity (best, 1);

    for (auto candidate = juce::jmax (lowest, around - shiftStep + 1); candidate <= juce::jmin (highest, around + shiftStep - 1); ++candidate)
        if (const auto value = similarity (candidate, 1); value > bestSimilarity)
        {
            best = candidate;
            bestSimilarity = value;
        }

    // Between samples: the top of the parabola through the best and its neighbours.
    auto offset = 0.0;

    if (best > 0 && best < length - span)
    {
        const auto before = (double) similarity (best - 1, 1), after = (double) similarity (best + 1, 1);
        const auto curvature = before - 2.0 * (double) bestSimilarity + after;

        if (curvature < 0.0)
            offset = juce::jlimit (-0.5, 0.5, 0.5 * (before - after) / curvature);
    }

    return (double) (best + span / 2) + offset + (join - std::floor (join));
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
