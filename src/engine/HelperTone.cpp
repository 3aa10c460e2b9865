/*
 * Renders a sine into the first channel and copies it to the others. Requests wait in atomics
 * until a block collects them through applyPendingCommands, which runs before the phase step is
 * derived and the envelope is advanced sample by sample. Preparing sets the envelope's rate and
 * clears phase and step, so the first block after it starts a new cycle.
 */
#include "engine/HelperTone.h"

#include <cmath>

namespace
{
    juce::ADSR::Parameters envelopeParameters (float attackSeconds)
    {
        // Attack, decay, sustain, release: with sustain at 1 the decay has no level to fall to.
        return { attackSeconds, 0.1f, 1.0f, 0.1f };
    }
}

HelperTone::HelperTone()
{
    envelope.setSampleRate (sampleRate);
    envelope.setParameters (envelopeParameters (0.1f));
}

HelperTone::~HelperTone() = default;

void HelperTone::start (double newFrequency, float newLevel) noexcept
{
    setLevel (newLevel);
    setFrequency (newFrequency);
    envelopeCommand.store (noteOn);
}

void HelperTone::stop() noexcept
{
    envelopeCommand.store (noteOff);
}

void HelperTone::setFrequency (double newFrequency) noexcept
{
    if (std::isfinite (newFrequency) && newFrequency >= 0.0)
    {
        targetFrequency.store ((float) newFrequency);
        // Raised after the value is stored, so a render that sees the flag loads this frequency or
        // a newer one.
        frequencyChanged.store (true);
    }
}

void HelperTone::setLevel (float newLevel) noexcept
{
    if (std::isfinite (newLevel))
        level.store (newLevel);
}

void HelperTone::prepareToPlay (int, double newSampleRate)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    envelope.setSampleRate (sampleRate);
    envelope.setParameters (envelopeParameters (0.15f));
    phase = 0.0;
    phaseIncrement = 0.0;
}

void HelperTone::applyPendingCommands() noexcept
{
    if (frequencyChanged.exchange (false))
    {
        frequency = targetFrequency.load();
        phaseIncrement = 0.0;
    }

    // One slot holds the latest command: a stop stored before the next block replaces a waiting
    // start.
    switch (envelopeCommand.exchange (noCommand))
    {
        case noteOn:   envelope.reset(); envelope.noteOn(); break;
        case noteOff:  envelope.noteOff(); break;
        default:       break;
    }
}

void HelperTone::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    applyPendingCommands();

    // At 44100 Hz a 441 Hz tone has 100 samples per cycle, a step of about 0.0628 radians.
    if (phaseIncrement == 0.0 && frequency > 0.0f)
        phaseIncrement = juce::MathConstants<double>::twoPi / (sampleRate / frequency);

    const auto gain = level.load();
    auto& buffer = *block.buffer;

    if (buffer.getNumChannels() == 0 || block.numSamples <= 0)
        return;

    auto* first = buffer.getWritePointer (0, block.startSample);

    for (int i = 0; i < block.numSamples; ++i)
    {
        first[i] = (float) std::sin (phase) * gain * envelope.getNextSample();

        // Wrapping keeps the phase precise over a long drawing session.
        phase += phaseIncrement;
        // One subtraction suffices while the step is below a full turn, that is, the frequency
        // below the sample rate.
        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }

    for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, block.startSample, buffer, 0, block.startSample, block.numSamples);
}
