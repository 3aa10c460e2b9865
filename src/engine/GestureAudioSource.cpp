#include "engine/GestureAudioSource.h"

#include "document/AssetPath.h"
#include "document/DocumentNames.h"
#include "document/Gesture.h"
#include "document/ResourceFolders.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double outputScale = 0.1;
    constexpr int tailLength = 64;

    // Above this the phase could wrap more than once per sample and the saw (or an equation of x)
    // would grow without bound; a pitch this high is outside every drawable range anyway.
    constexpr double maximumFrequencyRatio = 0.499;

    // The resynthesis's grain buffer and crossfades, in seconds, and the rumble it removes.
    constexpr double grainBufferSeconds = 0.15;
    constexpr double crossfadeSeconds = 0.05;
    constexpr double highPassFrequency = 50.0;
    constexpr float silentGain = 0.001f;
}

GestureAudioSource::GestureAudioSource (const juce::String& method,
                                        const juce::String& originalFile,
                                        const std::string& synthExpression)
{
    if (method == "BasicOscillator")
        synthMethod = SynthMethod::oscillator;
    else if (method == "ResynthFromSampleV2")
        synthMethod = SynthMethod::resynthesis;

    // Only a sample voice filters its output: an oscillator voice, of which a document may hold
    // thousands, carries none of the filters' state.
    if (synthMethod == SynthMethod::resynthesis)
        highPassFilters = std::make_unique<std::array<BlockedBiquad, 2>>();

    if (synthMethod != SynthMethod::oscillator)
        return;

    waveformKind = waveformKindForName (originalFile);

    if (waveformKind == equation)
        equationParser.compile (synthExpression.empty() ? loadEquationText (originalFile) : synthExpression);

    // The first block in the span glides up from here to the drawn pitch.
    currentFrequency = startFrequency = 1.0;
}

GestureAudioSource::GestureAudioSource (Gesture& g)
    : GestureAudioSource (g.getSynthMethod(), g.getOriginalFile(), g.getSynthExpression())
{
    setCueLength (g.getCueLength());
}

GestureAudioSource::~GestureAudioSource() = default;

GestureAudioSource::WaveformKind GestureAudioSource::waveformKindForName (const juce::String& originalFile)
{
    // Either separator, compared in place: every voice of a document asks this when it is made.
    const auto length = originalFile.length();
    const auto isFactoryFile = [&originalFile, length] (const char* fileName)
    {
        return length == 6 + (int) std::strlen (fileName)
            && originalFile.startsWith ("Basic") && (originalFile[5] == '/' || originalFile[5] == '\\')
            && originalFile.endsWith (fileName);
    };

    if (isFactoryFile ("Saw.txt"))     return saw;
    if (isFactoryFile ("Sine.txt"))    return sine;
    if (isFactoryFile ("Square.txt"))  return square;
    if (originalFile.endsWith (".txt")) return equation;
    return none;
}

std::string GestureAudioSource::loadEquationText (const juce::String& originalFile)
{
    const auto isFactorySound = originalFile.startsWith ("Basic/") || originalFile.startsWith ("Basic\\");
    const auto text = AssetPath::readEquationFile (isFactorySound ? getSynthesisFolder() : getCustomEquationsFolder(), originalFile);

    return text.has_value() ? text->trim().toStdString() : "sin(x)";
}

//==============================================================================
void GestureAudioSource::setHandOver (double newPitch, double newAmplitude, double newLocalTime) noexcept
{
    if (std::isfinite (newPitch))
        pitch.exchange (newPitch);

    if (std::isfinite (newAmplitude) && std::isfinite ((float) newAmplitude))
        amplitude.exchange ((float) newAmplitude);

    localTime.exchange (std::isfinite (newLocalTime) ? newLocalTime : -1.0);
}

void GestureAudioSource::setCueLength (double seconds) noexcept
{
    cueLength.exchange (std::isfinite (seconds) ? seconds : 0.0);
}

void GestureAudioSource::setAudioMosaic (AudioMosaic::Ptr newMosaic)
{
    {
        const juce::SpinLock::ScopedLockType sl (audioMosaicLock);
        std::swap (audioMosaic, newMosaic);
    }

    // newMosaic now holds the previous sound, released here rather than under the lock.
}

AudioMosaic::Ptr GestureAudioSource::getAudioMosaic() const
{
    const juce::SpinLock::ScopedLockType sl (audioMosaicLock);
    return audioMosaic;
}

void GestureAudioSource::resetPlayback() noexcept   { playbackResetRequested.store (true); }
void GestureAudioSource::clearFade() noexcept       { fadeClearRequested.store (true); }

void GestureAudioSource::applyPendingRequests() noexcept
{
    if (playbackResetRequested.exchange (false))
    {
        previousLocalTime = -1.0f;
        lastGain = 0.0f;
        phase = 0.0;
        currentFrequency = startFrequency;
        phaseIncrement = sampleRate > 0.0 ? currentFrequency / sampleRate * twoPi : 0.0;
        restartRing();
    }

    if (fadeClearRequested.exchange (false))
        lastGain = 0.0f;
}

//==============================================================================
void GestureAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 0.0;
    phaseIncrement = sampleRate > 0.0 ? currentFrequency / sampleRate * twoPi : 0.0;

    if (synthMethod == SynthMethod::resynthesis)
        prepareResynthesis (samplesPerBlockExpected);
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

    crossfadeWindows.setSize (2, crossfadeLength);
    for (int i = 0; i < crossfadeLength; ++i)
    {
        const auto angle = (float) i * 1.5707964f / (float) crossfadeLength;
        crossfadeWindows.setSample (0, i, std::sin (angle));
        crossfadeWindows.setSample (1, i, std::cos (angle));
    }

    // The filters keep their running state; a rate this low has no 50 Hz to remove.
    if (sampleRate > 2.0 * highPassFrequency)
        for (auto& filter : *highPassFilters)
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, highPassFrequency));
}

void GestureAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    applyPendingRequests();

    if (block.buffer == nullptr || block.buffer->getNumChannels() == 0 || block.numSamples <= 0)
        return;

    const auto lengthSeconds = cueLength.load();
    auto t = localTime.load();

    // An unprepared voice, or a gesture without length, is outside its span.
    if (sampleRate <= 0.0 || ! (lengthSeconds > 0.0))
        t = -1.0;

    const auto inSpan = t >= 0.0 && t <= 1.0;
    const auto onset = inSpan && (previousLocalTime < 0.0f || previousLocalTime > 1.0f);
    previousLocalTime = (float) t;

    if (synthMethod == SynthMethod::resynthesis)
    {
        renderResynthesis (block, t, onset);
        return;
    }

    if (synthMethod != SynthMethod::oscillator)
    {
        // The block is cleared, never left as it was: in a mixer it holds another voice's sound.
        block.clearActiveBufferRegion();
        lastGain = 0.0f;
        return;
    }

    if (inSpan)
        renderOscillatorInSpan (block, t, lengthSeconds * sampleRate, onset);
    else
        renderOscillatorTail (block);
}

void GestureAudioSource::renderOscillatorInSpan (const juce::AudioSourceChannelInfo& block, double t,
                                                 double lengthInSamples, bool onset)
{
    const auto n = block.numSamples;
    const auto target = juce::jmin (midicsToFrequency (pitch.load()), sampleRate * maximumFrequencyRatio);
    const auto frequencyStep = target == currentFrequency ? 0.0 : (target - currentFrequency) / n;

    const auto level = amplitude.load();
    auto startGain = lastGain;
    auto endGain = level;

    if (onset)
    {
        startGain = 0.0f;
    }
    else if (t < 0.01)
    {
        endGain = (float) (t / 0.01 * level);
    }
    else if (lengthInSamples * t > lengthInSamples - n)
    {
        endGain = 0.0f;  // this block reaches the gesture's last samples
    }
    else if (t > 0.99)
    {
        endGain = (float) ((1.0 - t) / 0.01 * level);
    }

    renderWaveform (block, n, frequencyStep, startGain, (endGain - startGain) / (float) n);

    if (frequencyStep != 0.0)
    {
        currentFrequency = target;
        phaseIncrement = target / sampleRate * twoPi;
    }

    lastGain = endGain;
}

void GestureAudioSource::renderOscillatorTail (const juce::AudioSourceChannelInfo& block)
{
    block.clearActiveBufferRegion();

    if (lastGain > 0.001f && waveformKind != none)
    {
        const auto m = juce::jmin (block.numSamples, tailLength);
        renderWaveform (block, m, 0.0, lastGain, -lastGain / (float) m);
    }

    lastGain = 0.0f;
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
                               t, targetGain, onset && done == 0);
}

void GestureAudioSource::renderResynthesisPart (const AudioMosaic& mosaic, juce::AudioBuffer<float>& buffer, int start,
                                                int n, double t, float targetGain, bool onset)
{
    const auto crossfadeLength = crossfadeWindows.getNumSamples();
    const auto midics = pitch.load();

    // Each grain adds at least one crossfade length, so this many always fill the part.
    const auto maximumGrains = n / crossfadeLength + 4;

    for (int grains = 0; grains < maximumGrains; ++grains)
    {
        const auto available = ringAvailable();
        if (available - crossfadeLength > n)
            break;

        addGrain (mosaic, t, midics, available);
    }

    readRing (buffer, start, n, onset ? 0.0f : lastGain, targetGain);
    lastGain = targetGain;
}

void GestureAudioSource::addGrain (const AudioMosaic& mosaic, double t, double midics, int available)
{
    const auto crossfadeLength = crossfadeWindows.getNumSamples();
    const auto ringLength = ringBuffer.getNumSamples();
    const auto regionIndex = mosaic.getRegionIndexAt ((float) t);
    const auto pitched = regionIndex >= 0
                          && mosaic.getRegions()[regionIndex]->regionClass == SegmentClass::Pitched;

    const auto rendered = pitched ? mosaic.renderPitchedGrain (grainBuffer, t, midics, crossfadeLength, sampleRate)
                                  : mosaic.renderSilentGrain (grainBuffer, t, midics, crossfadeLength, sampleRate);
    const auto grainLength = juce::jlimit (2 * crossfadeLength, grainBuffer.getNumSamples(), rendered);

    for (int c = 0; c < ringChannels; ++c)
    {
        auto* grain = grainBuffer.getWritePointer (c);
        juce::FloatVectorOperations::multiply (grain, crossfadeWindows.getReadPointer (0), crossfadeLength);
        juce::FloatVectorOperations::multiply (grain + grainLength - crossfadeLength, crossfadeWindows.getReadPointer (1),
                                               crossfadeLength);
    }

    // The new grain's rising head overlaps the previous grain's falling tail. Where it reaches
    // past what is written, the ring still holds an old lap's samples: cleared first.
    const auto overlap = grainOverlap (midics, available);
    writeIntoRing (0, crossfadeLength - overlap, RingWrite::clear);
    ringWritePosition = (ringWritePosition - crossfadeLength + ringLength) % ringLength;

    writeIntoRing (0, crossfadeLength, RingWrite::add);
    writeIntoRing (crossfadeLength, grainLength - crossfadeLength, RingWrite::copy);
    previousGrainLength = grainLength;
}

int GestureAudioSource::grainOverlap (double midics, int available) noexcept
{
    const auto crossfadeLength = crossfadeWindows.getNumSamples();
    const auto overlap = juce::jmin (available, crossfadeLength);

    if (previousGrainLength == 0 || overlap == 0)
        return overlap;

    // Every grain starts at the same phase of the drawn pitch, so grains must start a whole
    // number of its periods apart, or each crossfade would shift the phase and the sound would
    // drift off the pitch (by up to half a period per grain). The next grain therefore starts
    // at the first whole period after where it would have started, carrying the fraction of a
    // sample that whole samples cannot place.
    const auto period = sampleRate / midicsToFrequency (midics);
    const auto hop = previousGrainLength - overlap;

    if (! (period > 0.0 && period <= hop))
        return overlap;

    const auto delay = std::ceil ((double) hop / period) * period - hop + hopRemainder;
    const auto wholeDelay = juce::jlimit (0, overlap, (int) std::lround (delay));
    hopRemainder = delay - wholeDelay;
    return overlap - wholeDelay;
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
    previousGrainLength = 0;
    hopRemainder = 0.0;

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

void GestureAudioSource::renderWaveform (const juce::AudioSourceChannelInfo& block, int numSamples,
                                         double frequencyStep, float startGain, float gainStep) noexcept
{
    auto* left = block.buffer->getWritePointer (0, block.startSample);
    auto* right = block.buffer->getNumChannels() > 1 ? block.buffer->getWritePointer (1, block.startSample) : nullptr;

    switch (waveformKind)
    {
        case saw:       renderWave<saw>      (left, right, numSamples, frequencyStep, startGain, gainStep); break;
        case sine:      renderWave<sine>     (left, right, numSamples, frequencyStep, startGain, gainStep); break;
        case square:    renderWave<square>   (left, right, numSamples, frequencyStep, startGain, gainStep); break;
        case equation:  renderWave<equation> (left, right, numSamples, frequencyStep, startGain, gainStep); break;
        case none:      renderWave<none>     (left, right, numSamples, frequencyStep, startGain, gainStep); break;
    }
}

namespace
{
    // The oscillators render in chunks of this many samples, each phase computed from the
    // chunk's start rather than added up sample after sample, so that the loops below have no
    // chain from one sample to the next and the compiler can vectorise them.
    constexpr int chunkLength = 64;

    /** Phases k = 0 .. chunkLength - 1 of a chunk starting at `start` (0..2π), whose increment
        is `increment` at its first sample and grows by `glide` per sample, reduced to 0..2π. */
    inline void chunkPhases (double start, double increment, double glide, double* phases) noexcept
    {
        constexpr double inverseTwoPi = 1.0 / twoPi;

        for (int k = 0; k < chunkLength; ++k)
        {
            const auto kk = (double) k;
            const auto p = start + kk * increment + glide * (kk * (kk + 1.0) * 0.5);
            phases[k] = p - twoPi * (double) (int) (p * inverseTwoPi);
        }
    }

    /** sin (phase) for a phase in 0..2π, in single precision: folded onto -π/2..π/2 and an odd
        polynomial there (its error is below 1e-7, some 140 dB under the sine). */
    inline void chunkSines (const double* phases, float* values) noexcept
    {
        constexpr float halfPi = juce::MathConstants<float>::halfPi;

        for (int k = 0; k < chunkLength; ++k)
        {
            // sin (phase) = -sin (y) with y in -π..π; sin (y) = sin (x) with x = ±(π/2 - |π/2 - |y||).
            const auto y = (float) (phases[k] - juce::MathConstants<double>::pi);
            const auto x = std::copysign (halfPi - std::abs (halfPi - std::abs (y)), y);
            const auto x2 = x * x;
            const auto s = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f
                                 + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
            values[k] = -s;
        }
    }
}

template <int Kind>
void GestureAudioSource::renderWave (float* left, float* right, int numSamples, double frequencyStep,
                                     float startGain, float gainStep) noexcept
{
    const auto perHertz = twoPi / sampleRate;
    const auto glide = frequencyStep * perHertz;
    alignas (16) double phases[chunkLength];
    alignas (16) float values[chunkLength];

    for (int done = 0; done < numSamples; done += chunkLength)
    {
        const auto count = juce::jmin (chunkLength, numSamples - done);

        // The frequency steps before each phase increment: the phase k samples on is the start
        // plus k increments at the chunk's frequency plus the glide's k (k + 1) / 2 steps.
        const auto increment = frequencyStep != 0.0 ? currentFrequency * perHertz : phaseIncrement;
        chunkPhases (phase, increment, glide, phases);

        if constexpr (Kind == sine)
        {
            chunkSines (phases, values);
        }
        else
        {
            for (int k = 0; k < chunkLength; ++k)
            {
                if constexpr (Kind == saw)           values[k] = (float) (phases[k] / juce::MathConstants<double>::pi);
                else if constexpr (Kind == square)   values[k] = phases[k] < juce::MathConstants<double>::pi ? -1.0f : 1.0f;
                else if constexpr (Kind == none)     values[k] = 0.0f;
            }

            if constexpr (Kind == equation)
            {
                // Non-finite values are dropped by the evaluation.
                for (int k = 0; k < count; ++k)
                    values[k] = (float) equationParser.evaluate (phases[k]);
            }
        }

        const auto gain = startGain + gainStep * (float) done;
        auto* out = left + done;

        if (count == chunkLength)
            for (int k = 0; k < chunkLength; ++k)
                out[k] = (float) outputScale * values[k] * (gain + gainStep * (float) k);
        else
            for (int k = 0; k < count; ++k)
                out[k] = (float) outputScale * values[k] * (gain + gainStep * (float) k);

        // A value a float cannot hold (an equation's) is dropped, as every value that is not finite.
        if constexpr (Kind == equation)
            for (int k = 0; k < count; ++k)
                if (! std::isfinite (out[k]))
                    out[k] = 0.0f;

        if (right != nullptr)
            juce::FloatVectorOperations::copy (right + done, left + done, count);

        const auto c = (double) count;
        const auto end = phase + c * increment + glide * (c * (c + 1.0) * 0.5);
        phase = end - twoPi * std::floor (end / twoPi);

        if (frequencyStep != 0.0)
            currentFrequency += c * frequencyStep;
    }
}
