/*
 * Builds the whole tone in memory as floats at half of full scale, the same in each channel, then
 * hands it to JUCE's WAV writer in one call.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

/** Writes a sine of `seconds` at `frequency` Hz as a 16-bit WAV file; returns false on failure. */
inline bool writeSineWav (const juce::File& file, double sampleRate, double seconds, double frequency, int channels = 1)
{
    file.getParentDirectory().createDirectory();
    /* An output stream on an existing file starts at its end, so old contents would stay in front. */
    file.deleteFile();

    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    /* The writer now owns the stream and deletes it; keeping it here too would free it twice. */
    stream.release();

    const auto numSamples = (int) std::lround (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}
