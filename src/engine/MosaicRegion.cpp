#include "engine/MosaicRegion.h"

#include <cmath>

namespace
{
    constexpr float largestPitchJump = 250.0f;

    float limitPitch (float frequency) noexcept
    {
        return frequency < MosaicRegion::lowestPitch ? MosaicRegion::lowestPitch : juce::jmin (frequency, MosaicRegion::highestPitch);
    }
}

MosaicRegion::MosaicRegion (int channels, int sampleRate)
    : channelCount (channels),
      tracker ((float) sampleRate),
      trackerRate (juce::jmax (1, sampleRate))
{
}

void MosaicRegion::addSegment (const MosaicSegment& segment)   { segments.push_back (segment); }
void MosaicRegion::addSegment (MosaicSegment&& segment)        { segments.push_back (std::move (segment)); }

float MosaicRegion::getMeanPitch() const
{
    if (pitchList.empty())
        return lowestPitch;

    float sum = 0.0f;
    for (const auto& entry : pitchList)
        sum += entry.second;

    const auto mean = sum / (float) pitchList.size();
    return mean < lowestPitch ? lowestPitch : (mean > highestPitch ? highestPitch : mean);
}

std::vector<float> MosaicRegion::feedTracker (const std::vector<float>& samples, const StopCheck& shouldStop)
{
    const auto first = trackerPitches.size();
    pendingSamples.insert (pendingSamples.end(), samples.begin(), samples.end());

    const auto remaining = [this] { return pendingSamples.size() - readPosition; };

    if (remaining() <= (size_t) trackerStep)
        trackerPitches.push_back (-1.0f);

    // The tracker reads a whole frame from the read position: never start one the buffer
    // cannot fill.
    while (remaining() > (size_t) trackerStep && remaining() >= (size_t) trackerFrameLength)
    {
        if (shouldStop && shouldStop())
            break;

        trackerPitches.push_back (pitchOfTrackerFrame (pendingSamples.data() + readPosition));
        readPosition += (size_t) trackerStep;
    }

    return { trackerPitches.begin() + (std::ptrdiff_t) first, trackerPitches.end() };
}

float MosaicRegion::pitchOfTrackerFrame (const float* frame)
{
    const float* channels[] = { frame };
    const auto stamp = Vamp::RealTime::frame2RealTime ((long) trackerFrames * trackerStep, (unsigned int) std::lround (trackerRate));
    ++trackerFrames;

    return PYIN::mostProbablePitch (tracker.process (channels, stamp), cutOff);
}

void MosaicRegion::trackPitches (int hopLength, const StopCheck& shouldStop)
{
    std::vector<float> pitches;

    // Only pitched frames use the tracker's pitches; a region without one is not tracked.
    const auto isPitched = [] (const MosaicSegment& s) { return s.segmentClass == SegmentClass::Pitched; };

    if (std::any_of (segments.begin(), segments.end(), isPitched))
    {
        // The pitched frames' first channel, one after another; the rest stays silent.
        std::vector<float> buffer ((size_t) juce::jmax (0, endSample - startSample + 1), 0.0f);
        size_t offset = 0;

        for (const auto& s : segments)
        {
            if (! isPitched (s) || s.samples.getNumChannels() == 0)
                continue;

            const auto count = juce::jmin ((size_t) s.samples.getNumSamples(), buffer.size() - offset);
            std::copy_n (s.samples.getReadPointer (0), count, buffer.begin() + (std::ptrdiff_t) offset);
            offset += count;
        }

        pitches = feedTracker (buffer, shouldStop);
    }

    fillPitchList (std::move (pitches), hopLength);
}

void MosaicRegion::fillPitchList (std::vector<float> p, int hopLength)
{
    const auto count = p.size();

    float sum = 0.0f;
    for (auto v : p)
        sum += v;
    const auto mean = count > 0 ? sum / (float) count : 0.0f;

    // An octave jump to the next frame: this frame takes whichever of its neighbours lies
    // nearer the mean.
    for (size_t k = 0; k + 1 < count; ++k)
    {
        const auto ratio = p[k] / p[k + 1];

        if (ratio > 2.0f || ratio < 0.5f)
        {
            const auto previous = p[k == 0 ? 0 : k - 1];
            const auto next = p[k + 1];
            p[k] = std::abs (previous - mean) > std::abs (next - mean) ? next : previous;
        }
    }

    if (count >= 2 && std::abs (p[count - 1] - mean) > std::abs (p[count - 2] - mean))
        p[count - 1] = p[count - 2];

    // The first frame continues the course of the next two when it lies within 15 cents of
    // where their ratio leads back to: on a glide of an octave per second a frame moves about 25.
    const auto isInside = [] (float f) { return f > lowestPitch && f < highestPitch; };
    if (count >= 3 && isInside (p[0]) && isInside (p[1]) && isInside (p[2])
        && std::abs (1200.0 * std::log2 ((double) p[0] * p[2] / ((double) p[1] * p[1]))) <= 15.0)
        firstTrackerPitch = p[0];

    size_t i = 0;

    for (const auto& s : segments)
    {
        const auto position = (float) (s.startSample - startSample + hopLength);

        if (s.segmentClass != SegmentClass::Pitched)
        {
            pitchList.emplace_back (position, lowestPitch);
            continue;
        }

        if (i >= count)
            break;

        auto v = (i == count - 1 && i > 0) ? p[i - 1] : p[i];

        if (i == 1)
        {
            // The tracker's first frame is the least reliable: the first entry takes the
            // second's pitch, limited like every other (unlimited, a frame without a pitch
            // would put -1 Hz into the curve).
            pitchList.front().second = limitPitch (p[1]);
        }
        else if (i > 1 && std::abs (pitchList.back().second - v) > largestPitchJump)
        {
            v = pitchList.back().second;
        }

        pitchList.emplace_back (position, limitPitch (v));

        if (++i >= count)
            break;
    }
}

void MosaicRegion::addFixedPitch (int hopLength, int frequency)
{
    for (const auto& s : segments)
        pitchList.emplace_back ((float) (s.startSample + hopLength - startSample), (float) frequency);
}

void MosaicRegion::releaseFrameSamples()
{
    for (auto& s : segments)
        s.samples = {};
}

int MosaicRegion::findNoisyRegionIndex (const juce::OwnedArray<MosaicRegion>& regions, int startSample)
{
    const auto last = regions.size() - 1;
    if (last < 0)
        return -1;

    int i = 0;
    while (i < last && regions[i]->startSample < 0 && startSample > regions[i]->startSample)
        ++i;

    while (regions[i]->regionClass != SegmentClass::Noisy && i < last)
        ++i;

    return i;
}
