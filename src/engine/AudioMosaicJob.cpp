#include "engine/AudioMosaicJob.h"

#include "engine/AudioMosaic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
    // The longest sound analysed, and the most samples (all channels, before and after the
    // resampling) one analysis may hold: ten minutes of stereo at 48 kHz, about 230 MB.
    constexpr double maximumSeconds = 600.0;
    constexpr double maximumSamples = maximumSeconds * 48000.0 * 2.0;
    constexpr int readChunk = 1 << 16;

    // Samples beyond this size (+40 dB over full scale) are damage, not sound: limited at load,
    // before the resampler, the analysis or a grain can overflow on them.
    constexpr float maximumMagnitude = 100.0f;
}

AudioMosaicJob::AudioMosaicJob (AudioMosaic& holderToAnalyse, std::unique_ptr<juce::AudioFormatReader> readerToUse)
    : juce::ThreadPoolJob ("Analysis"),
      holder (holderToAnalyse),
      reader (std::move (readerToUse))
{
}

AudioMosaicJob::~AudioMosaicJob() = default;

juce::ThreadPoolJob::JobStatus AudioMosaicJob::runJob()
{
    try
    {
        if (holder.analysisState.load() == AudioMosaic::None)
        {
            holder.analysisState.exchange (AudioMosaic::Loading);

            if (! loadSample())
            {
                holder.publishFailure (loadFailure);
                return jobHasFinished;
            }

            holder.analysisState.exchange (AudioMosaic::Loaded);
        }

        // Asked to stop (the program is closing or the sound is dropped): the holder stays Loaded.
        if (shouldExit() || holder.analysisState.load() != AudioMosaic::Loaded)
            return jobHasFinished;

        analyse();
        return jobHasFinished;
    }
    catch (const std::bad_alloc&)
    {
        holder.publishFailure ("is too large for the memory left");
        return jobHasFinished;
    }
}

void AudioMosaicJob::analyse()
{
    const StopCheck stop = [this] { return shouldExit(); };

    auto segments = segmentSample (holder.sample, holder.channelCount, stop);
    if (shouldExit())
        return;

    smoothClasses (segments);
    markAttacks (segments);
    buildRegions (std::move (segments), holder.regions, holder.channelCount, holder.analysisRate);

    if (! buildPitchLists (holder.regions, stop))
        return;

    tunePitchesToRepetition (holder.regions, holder.sample, holder.analysisRate);

    // The frames' copies of the sample served the pitch tracking only.
    for (auto* region : holder.regions)
        region->releaseFrameSamples();

    buildPitchCurve (holder.regions, holder.pitchCurve);
    holder.publishAnalysed();
}

bool AudioMosaicJob::loadSample()
{
    const auto fail = [this] (const juce::String& reason) { loadFailure = reason; return false; };

    if (reader == nullptr)
        return fail ("cannot be read");

    const auto channels = (int) reader->numChannels;
    const auto fileLength = reader->lengthInSamples;
    const auto fileRate = reader->sampleRate;

    if (channels <= 0 || fileLength < 0 || ! std::isfinite (fileRate) || fileRate <= 0.0)
        return fail ("is not audio this program can read: it has no channels or no sample rate");

    // Sized by the length the reader gives, which the sound-file check bounds by the data the
    // file holds; and no longer than an analysis may be.
    const auto seconds = (double) fileLength / fileRate;
    if (seconds > maximumSeconds)
        return fail ("lasts " + juce::String (seconds / 60.0, 1) + " minutes: this program analyses sounds of up to "
                     + juce::String ((int) (maximumSeconds / 60.0)) + " minutes");

    const auto ratio = fileRate / holder.analysisRate;
    const auto newLength = (double) fileLength / ratio + 1.0;

    if (! std::isfinite (newLength) || (double) fileLength * channels > maximumSamples || newLength * channels > maximumSamples)
        return fail ("holds more sound than this program analyses (" + juce::String ((int) (maximumSeconds / 60.0))
                     + " minutes of stereo at 48 kHz)");

    const auto n = (int) fileLength;
    juce::AudioBuffer<float> fileSamples (channels, n);

    juce::HeapBlock<float*> destinations ((size_t) channels);

    for (int done = 0; done < n; done += readChunk)
    {
        if (shouldExit())
            return fail ("was not analysed: the analysis was stopped");

        const auto count = juce::jmin (readChunk, n - done);
        for (int c = 0; c < channels; ++c)
            destinations[c] = fileSamples.getWritePointer (c, done);

        if (! reader->read (destinations.get(), channels, done, count))
            return fail ("could not be read to its end");
    }

    // A float file may hold NaN, infinity or huge finite values, which would poison every filter
    // they reach and overflow the resampler's sums.
    for (int c = 0; c < channels; ++c)
    {
        auto* data = fileSamples.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            data[i] = std::isfinite (data[i]) ? juce::jlimit (-maximumMagnitude, maximumMagnitude, data[i]) : 0.0f;
    }

    holder.sample.setSize (channels, (int) newLength);

    for (int c = 0; c < channels; ++c)
    {
        // Past the file's end the interpolator reads silence.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();

        if (n > 0)
            interpolator.process (ratio, fileSamples.getReadPointer (c), holder.sample.getWritePointer (c),
                                  holder.sample.getNumSamples(), n, 0);
        else
            holder.sample.clear (c, 0, holder.sample.getNumSamples());
    }

    return true;
}

//==============================================================================
std::vector<MosaicSegment> AudioMosaicJob::segmentSample (const juce::AudioBuffer<float>& sample, int channelCount,
                                                          const StopCheck& shouldStop)
{
    std::vector<MosaicSegment> segments;
    const auto length = sample.getNumSamples();
    const auto copiedChannels = juce::jmin (channelCount, sample.getNumChannels());

    segments.reserve ((size_t) (length / hopLength + 2));

    // The frames are described as if the sound peaked at full scale, so that what counts as
    // silent, noisy or pitched is the same for a quiet recording as for a loud one: a note
    // peaking at -30 dBFS has frames below the silence level, or too little energy for a pitch.
    // The sample itself keeps its level.
    const auto peak = sample.hasBeenCleared() || length == 0 ? 0.0f : sample.getMagnitude (0, length);
    const auto gain = peak > 0.0f && std::isfinite (1.0f / peak) ? 1.0f / peak : 1.0f;

    // The first frame lies wholly before the sample: a silent pre-roll.
    for (int index = -hopLength; index < length; index += hopLength)
    {
        MosaicSegment segment;
        segment.samples.setSize (channelCount, frameLength);
        segment.samples.clear();
        segment.startSample = index;
        segment.endSample = index + frameLength - 1;

        const auto from = juce::jmax (0, index);
        const auto to = juce::jmin (length, index + frameLength);

        if (to > from && ! sample.hasBeenCleared())
            for (int c = 0; c < copiedChannels; ++c)
                segment.samples.copyFrom (c, from - index, sample.getReadPointer (c, from), to - from, gain);

        segments.push_back (std::move (segment));
    }

    for (auto& segment : segments)
    {
        if (shouldStop && shouldStop())
            return {};

        describeSegment (segment, channelCount);
    }

    return segments;
}

void AudioMosaicJob::describeSegment (MosaicSegment& segment, int channelCount)
{
    const auto& x = segment.samples;
    const auto frameChannels = x.getNumChannels();
    const auto n = x.getNumSamples();

    segment.energy = segment.zeroCrossing = segment.rms = 0.0;

    if (frameChannels > 0 && n > 0)
    {
        const auto windowed = applyHannWindow (x);
        double energy = 0.0, zeroCrossing = 0.0;

        for (int c = 0; c < frameChannels; ++c)
        {
            const auto* w = windowed.getReadPointer (c);
            for (int j = 0; j < n; ++j)
                energy += (double) (w[j] * w[j]);

            // Each sign change counts 1 for samples below 1 in size (a full-scale square counts 2).
            const auto* v = x.getReadPointer (c);
            long count = 0;
            for (int j = 0; j + 1 < n; ++j)
            {
                const auto sign = v[j] > 0.0f ? 1.0 : (v[j] < 0.0f ? -1.0 : 0.0);
                // Bounded before the conversion, which is undefined beyond the range of long.
                const auto step = std::abs ((double) v[j + 1] - sign);
                count += step < 1.0e6 ? (long) step : 1000000L;
            }

            zeroCrossing += (double) count / (2.0 * n);
        }

        segment.energy = energy / frameChannels;
        segment.zeroCrossing = zeroCrossing / frameChannels;

        if (channelCount > 0)
        {
            double sumOfChannels = 0.0;

            for (int c = 0; c < channelCount; ++c)
            {
                if (c >= frameChannels || x.hasBeenCleared())
                    continue;

                const auto* v = x.getReadPointer (c);
                double sum = 0.0;
                for (int j = 0; j < n; ++j)
                    sum += (double) (v[j] * v[j]);

                sumOfChannels += (double) (float) std::sqrt (sum / n);
            }

            segment.rms = sumOfChannels / channelCount;
        }
    }

    if (segment.rms < 0.01)
        segment.segmentClass = SegmentClass::Silent;
    else if (segment.energy > 0.1 && segment.zeroCrossing < 0.15)
        segment.segmentClass = SegmentClass::Pitched;
    else
        segment.segmentClass = SegmentClass::Noisy;
}

void AudioMosaicJob::smoothClasses (std::vector<MosaicSegment>& segments)
{
    const auto count = (int) segments.size();
    int run = 1, keep = 0;

    for (int j = 2; j < count; ++j)
    {
        if (segments[(size_t) j].segmentClass == segments[(size_t) j - 1].segmentClass)
        {
            if (++run > minimumRun)
                keep = j;
        }
        else
        {
            if (j >= minimumRun - 1 && run < minimumRun)
                for (int k = j - run; k < j; ++k)
                    segments[(size_t) k].segmentClass = segments[(size_t) keep].segmentClass;

            run = 1;
        }
    }
}

void AudioMosaicJob::markAttacks (std::vector<MosaicSegment>& segments)
{
    const auto isNoisy = [&] (size_t i) { return i < segments.size() && segments[i].segmentClass == SegmentClass::Noisy; };

    for (size_t i = 0; i < segments.size();)
    {
        if (! isNoisy (i))
        {
            ++i;
            continue;
        }

        segments[i].segmentClass = SegmentClass::Attack;
        auto j = i + 1;

        for (; isNoisy (j) && segments[j].rms > segments[j - 1].rms; ++j)
            segments[j].segmentClass = SegmentClass::Attack;

        while (isNoisy (j))
            ++j;

        i = j;
    }
}

void AudioMosaicJob::buildRegions (std::vector<MosaicSegment>&& segments, juce::OwnedArray<MosaicRegion>& regions,
                                   int channelCount, double analysisRate)
{
    if (segments.empty())
        return;

    const auto rate = (int) analysisRate;
    const auto startRegion = [&] (const MosaicSegment& first)
    {
        auto* region = regions.add (new MosaicRegion (channelCount, rate));
        region->regionClass = first.segmentClass;
        region->startSample = first.startSample;
        region->endSample = first.endSample;
        return region;
    };

    auto* current = startRegion (segments.front());
    current->addSegment (std::move (segments.front()));

    for (size_t i = 1; i < segments.size(); ++i)
    {
        auto& segment = segments[i];

        // The last frame always joins the last region, whatever its class.
        if (i + 1 < segments.size() && segment.segmentClass != current->regionClass)
            current = startRegion (segment);

        current->endSample = segment.endSample;
        current->addSegment (std::move (segment));
    }
}

bool AudioMosaicJob::buildPitchLists (juce::OwnedArray<MosaicRegion>& regions, const StopCheck& shouldStop)
{
    for (auto* region : regions)
    {
        if (shouldStop && shouldStop())
            return false;

        region->trackPitches (hopLength, shouldStop);
    }

    if (shouldStop && shouldStop())
        return false;

    // Read when it is needed: a region may borrow from one that has just borrowed itself.
    for (auto* region : regions)
        if (region->regionClass != SegmentClass::Pitched)
            region->addFixedPitch (hopLength,
                                   (int) regions[MosaicRegion::findNoisyRegionIndex (regions, region->startSample)]->getMeanPitch());

    return true;
}

namespace
{
    // 50 and 2000 Hz are the limits a pitch list puts on a frame without a usable pitch.
    bool isUsablePitch (float frequency) noexcept
    {
        const auto whole = (int) frequency;
        return whole != (int) MosaicRegion::lowestPitch && whole != (int) MosaicRegion::highestPitch;
    }

    /** The period, in samples, over which `x` (n samples) best repeats itself within a semitone
        of `period`: the lag of the least mean squared difference, refined over as many whole
        periods as half the stretch holds and between samples by a parabola. Below 0 where the
        stretch is too short or repeats itself poorly (a difference over a third of its power). */
    double repetitionPeriodNear (const float* x, int n, double period) noexcept
    {
        const auto difference = [&] (int lag)
        {
            double sum = 0.0;
            for (int i = 0; i + lag < n; ++i)
            {
                const auto d = (double) x[i] - (double) x[i + lag];
                sum += d * d;
            }
            return sum / (double) (n - lag);
        };

        const auto leastBetween = [&] (int from, int to)
        {
            auto best = from;
            auto least = difference (from);
            for (int lag = from + 1; lag <= to; ++lag)
                if (const auto d = difference (lag); d < least)
                {
                    least = d;
                    best = lag;
                }
            return best;
        };

        const auto from = juce::jmax (2, (int) (period / 1.06)), to = (int) std::ceil (period * 1.06);
        if (to >= n / 2)
            return -1.0;

        const auto coarse = leastBetween (from, to);
        const auto periods = juce::jmax (1, n / 2 / coarse);
        // An inharmonic sound repeats best over one period at a lag a little off its repetition
        // over many (a piano's sharp partials pull the first): a quarter period either side.
        const auto span = juce::jmax (2, coarse / 4);
        const auto lag = leastBetween (periods * coarse - span, juce::jmin (n - 2, periods * coarse + span));

        double power = 0.0;
        for (int i = 0; i < n; ++i)
            power += (double) x[i] * x[i];
        power /= (double) n;

        const auto before = difference (lag - 1), at = difference (lag), after = difference (lag + 1);
        if (! (at < 2.0 * power / 3.0))
            return -1.0;

        const auto curvature = before - 2.0 * at + after;
        const auto offset = curvature > 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (before - after) / curvature) : 0.0;
        return ((double) lag + offset) / periods;
    }
}

void AudioMosaicJob::tunePitchesToRepetition (juce::OwnedArray<MosaicRegion>& regions, const juce::AudioBuffer<float>& sample,
                                              double analysisRate)
{
    // A stretch of about 85 ms at 48 kHz, and at least four periods of the lowest pitch; one is
    // measured every stretch, so the cost grows with the sample's length as a single pass would.
    constexpr int stretch = 4096;
    constexpr size_t stride = (size_t) juce::jmax (1, stretch / hopLength);

    if (sample.getNumChannels() == 0 || ! (analysisRate > 0.0))
        return;

    const auto* x = sample.getReadPointer (0);
    const auto length = sample.getNumSamples();
    std::vector<std::pair<size_t, double>> measured;   // (entry, repetition's frequency ÷ tracker's)

    for (auto* region : regions)
    {
        if (region->regionClass != SegmentClass::Pitched)
            continue;

        auto& entries = region->pitchList;
        measured.clear();

        for (size_t k = 0; k < entries.size(); k += stride)
        {
            const auto [position, frequency] = entries[k];
            if (! isUsablePitch (frequency))
                continue;

            // Centred where the tracker heard the pitch: moved, on a gliding sound, the stretch
            // would measure another pitch than the one it is compared with.
            const auto first = (int) std::lround (region->heardAt (position, frequency)) + region->startSample - stretch / 2;

            if (first < juce::jmax (0, region->startSample) || first + stretch > juce::jmin (length, region->endSample))
                continue;

            if (const auto period = repetitionPeriodNear (x + first, stretch, analysisRate / frequency); period > 0.0)
                measured.emplace_back (k, analysisRate / period / frequency);
        }

        // A measure that stands out from both neighbours is taken for a stray one: the median of
        // the three replaces it.
        for (size_t m = 1; m + 1 < measured.size(); ++m)
        {
            const auto a = measured[m - 1].second, b = measured[m].second, c = measured[m + 1].second;
            measured[m].second = juce::jmax (juce::jmin (a, b), juce::jmin (juce::jmax (a, b), c));
        }

        if (measured.empty())
            continue;

        // Between measures the ratio moves in a line; before the first and after the last it holds.
        const auto ratioAt = [&measured] (size_t k)
        {
            size_t m = 0;
            while (m < measured.size() && measured[m].first < k)
                ++m;

            if (m == 0)
                return measured.front().second;
            if (m == measured.size())
                return measured.back().second;

            const auto [k0, r0] = measured[m - 1];
            const auto [k1, r1] = measured[m];
            return r0 + (r1 - r0) * (double) (k - k0) / (double) (k1 - k0);
        };

        const auto tuned = [] (float frequency, double ratio)
        {
            const auto result = (float) (frequency * ratio);
            return isUsablePitch (frequency) && result > MosaicRegion::lowestPitch + 1.0f && result < MosaicRegion::highestPitch ? result : frequency;
        };

        if (region->firstTrackerPitch > 0.0f)
            region->firstTrackerPitch = tuned (region->firstTrackerPitch, ratioAt (0));

        for (size_t k = 0; k < entries.size(); ++k)
            entries[k].second = tuned (entries[k].second, ratioAt (k));
    }
}

void AudioMosaicJob::buildPitchCurve (const juce::OwnedArray<MosaicRegion>& regions, Envelope<int, double>& curve)
{
    // A pitched region's first entry sounds at the tracker's own first pitch where the region
    // kept it (a sound gliding from its start): the second frame's pitch would be a frame early.
    const auto frequencyOf = [] (const MosaicRegion& region, size_t entry)
    {
        return entry == 0 && region.firstTrackerPitch > 0.0f ? region.firstTrackerPitch : region.pitchList[entry].second;
    };

    curve.clear();
    double fallback = -1.0;

    for (int i = 0; i < regions.size(); ++i)
    {
        const auto& region = *regions[i];

        if (region.regionClass != SegmentClass::Pitched)
        {
            auto source = regions.size() - 1;
            for (int j = i; j < regions.size(); ++j)
                if (regions[j]->regionClass == SegmentClass::Pitched)
                {
                    source = j;
                    break;
                }

            fallback = regions[source]->getMeanPitch();
        }

        // A region's last entry lies where the next region starts. Before a pitched region it
        // takes that region's first pitch: sloping from a borrowed pitch, the curve would be wrong
        // over the pitched region's first frame, which the voice plays.
        double firstOfNext = -1.0;

        if (region.regionClass != SegmentClass::Pitched && i + 1 < regions.size()
            && regions[i + 1]->regionClass == SegmentClass::Pitched)
        {
            const auto& next = *regions[i + 1];
            for (size_t k = 0; k < next.pitchList.size() && firstOfNext < 0.0; ++k)
                if (const auto frequency = frequencyOf (next, k); isUsablePitch (frequency))
                    firstOfNext = (double) frequency;
        }

        double last = -1.0;

        for (size_t k = 0; k < region.pitchList.size(); ++k)
        {
            const auto position = region.pitchList[k].first;
            const auto frequency = frequencyOf (region, k);
            const auto time = (int) position + region.startSample;
            if (firstOfNext >= 0.0 && time >= regions[i + 1]->startSample)
            {
                curve.addPoint (time, firstOfNext);
                continue;
            }

            // The frequency itself is kept: whole hertz would put a 110 Hz sound up to 16 cents off.
            if (isUsablePitch (frequency))
            {
                // A tracked pitch goes where it was heard rather than at its frame's centre: on
                // a gliding sound the curve would lag by several milliseconds.
                const auto heard = region.regionClass == SegmentClass::Pitched
                                     ? (int) std::lround (region.heardAt (position, frequency)) + region.startSample
                                     : time;
                curve.addPoint (heard, (double) frequency);
                last = (double) frequency;
            }
            else
            {
                curve.addPoint (time, last >= 0.0 ? last : fallback);
            }
        }
    }
}
