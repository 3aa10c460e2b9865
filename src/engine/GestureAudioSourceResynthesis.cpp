// The sample voice's resynthesis: grains of the analysed sample, overlapped through a ring buffer.
#include "engine/GestureAudioSource.h"

#include <cmath>

namespace
{
    // The resynthesis's grain buffer and crossfades, in seconds, and the rumble it removes.
    constexpr double grainBufferSeconds = 0.15;
    constexpr double crossfadeSeconds = 0.05;
    constexpr double highPassFrequency = 50.0;
    constexpr float silentGain = 0.001f;
}

void GestureAudioSource::prepareResynthesis (int samplesPerBlockExpected)
{
    const auto grainLength = (int) (sampleRate * grainBufferSeconds);
    const auto crossfadeLength = (int) (sampleRate * crossfadeSeconds);
    largestPart = juce::jmax (grainLength, samplesPerBlockExpected, 1);
    const auto ringLength = sampleRate > 0.0 ? 3 * largestPart : 0;

    if (grainBuffer.getNumSamples() != grainLength || grainBuffer.getNumChannels() != 2)
        grainBuffer.setSize (2, grainLength);

    if (ringBuffer.getNumSamples() != ringLength || ringBuffer.getNumChannels() != 2)
    {
        // New storage: the positions start again inside it.
        ringBuffer.setSize (2, ringLength);
        ringBuffer.clear();
        ringReadPosition = ringWritePosition = 0;
    }

    // The grains overlap in phase, so what they hold adds up as one sound: crossfades whose rise
    // and fall sum to one keep its level (rises and falls whose squares sum to one, which suit
    // unrelated sounds, would swell by 3 dB in the middle of every crossfade).
    crossfadeWindows.setSize (2, crossfadeLength);
    for (int i = 0; i < crossfadeLength; ++i)
    {
        const auto angle = (float) i * 1.5707964f / (float) crossfadeLength;
        crossfadeWindows.setSample (0, i, std::sin (angle) * std::sin (angle));
        crossfadeWindows.setSample (1, i, std::cos (angle) * std::cos (angle));
    }

    // The filters keep their running state; a rate this low has no 50 Hz to remove.
    if (sampleRate > 2.0 * highPassFrequency)
        for (auto& filter : *highPassFilters)
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, highPassFrequency));
}

//==============================================================================
void GestureAudioSource::renderResynthesis (const juce::AudioSourceChannelInfo& block, double t, bool onset)
{
    // Held for the block, so the sample cannot be swapped out from under the render; the
    // message thread holds it only to swap a pointer.
    const juce::SpinLock::ScopedLockType sl (audioMosaicLock);
    const auto* mosaic = audioMosaic.get();

    if (mosaic == nullptr || ! mosaic->isAnalysed() || crossfadeWindows.getNumSamples() < 1
        || ringBuffer.getNumSamples() == 0)
    {
        block.clearActiveBufferRegion();
        lastGain = 0.0f;
        return;
    }

    if (t < 0.0 || t > 1.0)
    {
        renderResynthesisTail (block);
        return;
    }

    // A mono sample's grains are the same on both channels: the ring, the filter and the gain
    // work on the first alone, copied to the second at the end.
    ringChannels = mosaic->getNumChannels() < 2 ? 1 : 2;

    // Grains left from another place in the sample must not sound at a new start.
    if (onset)
        restartRing();

    const auto n = block.numSamples;
    const auto midics = pitch.load();
    followDrawnPitch (midics, n, onset);

    // Silent where the sample is not pitched, and from four blocks before the end of its pitch
    // curve on. Either fades out over one block and then stays silent, rather than rising and
    // falling again every block.
    const auto regionIndex = mosaic->getRegionIndexAt ((float) t);
    const auto pitched = regionIndex >= 0
                          && mosaic->getRegions()[regionIndex]->regionClass == SegmentClass::Pitched;
    const auto curveEnd = (double) mosaic->getPitchCurve().getLastTime();
    const auto nearEnd = t * curveEnd + 4.0 * n > curveEnd;
    const auto targetGain = pitched && ! nearEnd ? amplitude.load() : 0.0f;

    for (int done = 0; done < n; done += largestPart)
        renderResynthesisPart (*mosaic, *block.buffer, block.startSample + done, juce::jmin (largestPart, n - done),
                               { t, midics, done }, targetGain, onset && done == 0);
}

void GestureAudioSource::followDrawnPitch (double midics, int n, bool onset) noexcept
{
    // The drawn pitch of every block comes as the block starts, but a grain sounds up to a tenth
    // of a second ahead: along a drawn glide it goes on at the glide's rate. The rate is the
    // gentler of the last two blocks', and none where they disagree in direction, so that a
    // step in the drawing, or a wobble, is not carried on as a glide.
    const auto slope = ! onset && previousBlockLength > 0 ? (midics - previousMidics) / previousBlockLength : 0.0;
    const auto agree = slope * previousMidicsPerFrame > 0.0;

    midicsPerFrame = agree ? (std::abs (slope) < std::abs (previousMidicsPerFrame) ? slope : previousMidicsPerFrame) : 0.0;
    previousMidicsPerFrame = std::isfinite (slope) ? slope : 0.0;
    previousMidics = midics;
    previousBlockLength = n;
}

void GestureAudioSource::renderResynthesisPart (const AudioMosaic& mosaic, juce::AudioBuffer<float>& buffer, int start,
                                                int n, const BlockPlace& place, float targetGain, bool onset)
{
    const auto crossfadeLength = crossfadeWindows.getNumSamples();

    // Each grain adds at least one crossfade length, so this many always fill the part.
    const auto maximumGrains = n / crossfadeLength + 4;

    for (int grains = 0; grains < maximumGrains; ++grains)
    {
        const auto available = ringAvailable();
        if (available - crossfadeLength > n)
            break;

        addGrain (mosaic, place, available);
    }

    readRing (buffer, start, n, onset ? 0.0f : lastGain, targetGain);
    lastGain = targetGain;
}

void GestureAudioSource::addGrain (const AudioMosaic& mosaic, const BlockPlace& place, int available)
{
    const auto crossfadeLength = crossfadeWindows.getNumSamples();
    const auto ringLength = ringBuffer.getNumSamples();
    const auto regionIndex = mosaic.getRegionIndexAt ((float) place.localTime);
    const auto pitched = regionIndex >= 0
                          && mosaic.getRegions()[regionIndex]->regionClass == SegmentClass::Pitched;

    // The new grain's rising head overlaps the previous grain's falling tail, and sounds this
    // many frames after the block's start: its pitch and its place in the sample are the ones
    // drawn for then.
    const auto overlap = juce::jmin (available, crossfadeLength);
    const auto ahead = place.partOffset + available - overlap;
    const auto gestureFrames = cueLength.load() * sampleRate;
    const auto t = place.localTime + (gestureFrames > 0.0 ? (ahead + crossfadeLength / 2) / gestureFrames : 0.0);

    // A grain that starts one crossfade before the last one ends goes on in its phase.
    AudioMosaic::GrainCourse course;
    course.midicsPerFrame = midicsPerFrame;
    course.joinPosition = overlap == crossfadeLength ? grainJoin : -1.0;

    const auto midics = place.midics + midicsPerFrame * ahead;
    const auto rendered = pitched ? mosaic.renderPitchedGrain (grainBuffer, t, midics, crossfadeLength, sampleRate, &course)
                                  : mosaic.renderSilentGrain (grainBuffer, t, midics, crossfadeLength, sampleRate);
    const auto grainLength = juce::jlimit (2 * crossfadeLength, grainBuffer.getNumSamples(), rendered);
    grainJoin = pitched && rendered == 2 * crossfadeLength ? course.joinPosition : -1.0;

    for (int c = 0; c < ringChannels; ++c)
    {
        auto* grain = grainBuffer.getWritePointer (c);
        juce::FloatVectorOperations::multiply (grain, crossfadeWindows.getReadPointer (0), crossfadeLength);
        juce::FloatVectorOperations::multiply (grain + grainLength - crossfadeLength, crossfadeWindows.getReadPointer (1),
                                               crossfadeLength);
    }

    // Where the head reaches past what is written, the ring still holds an old lap's samples:
    // cleared first.
    writeIntoRing (0, crossfadeLength - overlap, RingWrite::clear);
    ringWritePosition = (ringWritePosition - crossfadeLength + ringLength) % ringLength;

    writeIntoRing (0, crossfadeLength, RingWrite::add);
    writeIntoRing (crossfadeLength, grainLength - crossfadeLength, RingWrite::copy);
}

void GestureAudioSource::writeIntoRing (int grainStart, int count, RingWrite how) noexcept
{
    const auto ringLength = ringBuffer.getNumSamples();

    for (int done = 0; done < count;)
    {
        const auto part = juce::jmin (count - done, ringLength - ringWritePosition);

        for (int c = 0; c < ringChannels; ++c)
        {
            auto* destination = ringBuffer.getWritePointer (c, ringWritePosition);
            const auto* source = grainBuffer.getReadPointer (c, grainStart + done);

            if (how == RingWrite::add)        juce::FloatVectorOperations::add (destination, source, part);
            else if (how == RingWrite::copy)  juce::FloatVectorOperations::copy (destination, source, part);
            else                              juce::FloatVectorOperations::clear (destination, part);
        }

        done += part;
        ringWritePosition = (ringWritePosition + part) % ringLength;
    }
}

void GestureAudioSource::readRing (juce::AudioBuffer<float>& buffer, int start, int n, float startGain, float endGain)
{
    const auto ringLength = ringBuffer.getNumSamples();
    const auto outputChannels = juce::jmin (2, buffer.getNumChannels());
    const auto channels = juce::jmin (ringChannels, outputChannels);
    auto position = ringReadPosition;

    for (int done = 0; done < n;)
    {
        const auto part = juce::jmin (n - done, ringLength - position);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, start + done, ringBuffer, c, position, part);

        done += part;
        position = (position + part) % ringLength;
    }

    ringReadPosition = position;

    for (int c = 0; c < channels; ++c)
    {
        (*highPassFilters)[c].processSamples (buffer.getWritePointer (c, start), n);
        buffer.applyGainRamp (c, start, n, startGain, endGain);
    }

    if (channels < outputChannels)
        buffer.copyFrom (1, start, buffer, 0, start, n);
}

void GestureAudioSource::renderResynthesisTail (const juce::AudioSourceChannelInfo& block)
{
    // The fade-out continues the voice's own sound; the block holds someone else's.
    if (lastGain > silentGain && ringAvailable() >= block.numSamples)
        readRing (*block.buffer, block.startSample, block.numSamples, lastGain, 0.0f);
    else
        block.clearActiveBufferRegion();

    lastGain = 0.0f;
}

void GestureAudioSource::restartRing() noexcept
{
    ringReadPosition = ringWritePosition = 0;
    grainJoin = -1.0;
    previousBlockLength = 0;

    // Every voice's playback reset comes here; only a sample voice has filters.
    if (highPassFilters != nullptr)
        for (auto& filter : *highPassFilters)
            filter.reset();
}

int GestureAudioSource::ringAvailable() const noexcept
{
    const auto ringLength = ringBuffer.getNumSamples();
    return ringLength > 0 ? (ringWritePosition - ringReadPosition + ringLength) % ringLength : 0;
}
