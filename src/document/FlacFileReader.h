#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Reads a FLAC file with libFLAC, in place of the framework's FLAC reader.

    The framework's reader shifts negative samples left (undefined before C++20) and takes every
    decoded frame's channels as the stream header says: a frame of fewer channels, more bits or a
    larger block than the header announced would have it read past libFLAC's buffers. Here such a
    frame ends the sound (silence from there on), and samples are given as floats.

    Used by SoundFileCheck, which checks the stream header first. One thread at a time.
*/
class FlacFileReader : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream. Check `isValid` before use. */
    explicit FlacFileReader (juce::InputStream* stream);
    ~FlacFileReader() override;

    /** Whether the stream information was read and is usable. */
    bool isValid() const noexcept { return valid; }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlacFileReader)
};
