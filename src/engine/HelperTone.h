#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The sine tone that sounds the pitch under the pen while the user draws.

    It writes the same sine, shaped by an attack-sustain-release envelope (0.15 s attack, 0.1 s
    release once prepared) and scaled by its level, into every channel of the block, replacing
    what the block held.

    Threads: start, stop, setFrequency and setLevel are for the message thread; they only store
    atomics that the render applies at the start of its next block, so a frequency change takes
    effect at a block boundary without a jump in phase. The render never allocates or locks.
*/
class HelperTone : public juce::ToneGeneratorAudioSource
{
public:
    HelperTone();
    ~HelperTone() override;

    /** Sets the level and frequency and restarts the envelope from 0 at its attack. */
    void start (double frequency, float level) noexcept;

    /** Releases the envelope: the tone falls to silence over the release time. */
    void stop() noexcept;

    /** The frequency in Hz from the next block on. */
    void setFrequency (double frequency) noexcept;

    /** The output gain from the next block on. */
    void setLevel (float level) noexcept;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

private:
    enum EnvelopeCommand { noCommand, noteOn, noteOff };

    void applyPendingCommands() noexcept;

    std::atomic<float> targetFrequency { 0.0f };
    std::atomic<bool> frequencyChanged { false };
    std::atomic<float> level { 0.05f };
    std::atomic<int> envelopeCommand { noCommand };

    // Owned by the render once prepared.
    juce::ADSR envelope;
    double sampleRate = 44100.0;
    float frequency = 0.0f;
    double phase = 0.0;
    double phaseIncrement = 0.0;  // 0: recompute from the frequency before the next block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelperTone)
};
