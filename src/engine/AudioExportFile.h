#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** An audio file being exported: a writer for the format that the target's extension names
    (".wav", ".aif", ".ogg", compared without regard to case), 2 channels, 24 bits, no metadata,
    the format's first quality option, on a temporary file beside the target. Only finish()
    puts the file in place, and only when everything was written: a target that exists stays as
    it was until then, and after any failure.

    Message thread (or any one thread); reads the shared audio format manager.
*/
class AudioExportFile
{
public:
    AudioExportFile (const juce::File& target, double sampleRate);
    ~AudioExportFile();

    /** Failed when the extension names no format or no writer could be made. */
    juce::Result getStatus() const { return status; }

    /** Writes the first two channels of `buffer`; false once anything failed. */
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** Completes the file and moves it over the target. */
    juce::Result finish();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;   // outlives the writer, to check it last
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::Result status = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportFile)
};
