#include "engine/GestureAudioSource.h"

#include "document/AssetPath.h"
#include "document/DocumentNames.h"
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
                static_assert (chunkLength <= EquationParser::blockLength);
                alignas (16) double evaluated[chunkLength];
                equationParser.evaluateBlock (phases, evaluated, count);
                for (int k = 0; k < count; ++k)
                    values[k] = (float) evaluated[k];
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
