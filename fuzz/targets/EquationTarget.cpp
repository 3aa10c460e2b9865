/*
 * Turns the input into the equation of one voice and plays it at several pitches and gains,
 * checking each block. The voice is made anew for each input but kept across the settings, so what
 * it carries from one block meets the next pitch.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "document/TextBytes.h"
#include "engine/GestureAudioSource.h"

int fuzzing::fuzzEquation (const uint8_t* data, size_t size)
{
    // Read as an equation file is read.
    const auto text = TextBytes::toString (data, size);

    GestureAudioSource voice ("BasicOscillator", "Fuzzed.txt", text.toStdString());
    check (voice.getWaveformKind() == GestureAudioSource::equation, "a custom equation sound is not played as an equation");

    voice.prepareToPlay (512, 48000.0);
    voice.setCueLength (1.0);

    juce::AudioBuffer<float> block (2, 512);

    // Low, middle and high pitches, and a gain far above 1.
    for (const auto& [midics, amplitude] : { std::pair { 20.0, 1.0 }, { 69.0, 1.0 }, { 140.0, 1.0 }, { 69.0, 1000.0 } })
    {
        for (int i = 0; i < 3; ++i)
        {
            // The last argument goes 0.25, 0.35, 0.45, inside the cue length of 1.0 set above.
            voice.setHandOver (midics, amplitude, 0.25 + 0.1 * i);
            // Emptied first, so that a bad sample can only come from this block.
            block.clear();
            voice.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
            check (isFinite (block), "an equation voice played a sample that is not finite");
        }
    }

    return 0;
}
