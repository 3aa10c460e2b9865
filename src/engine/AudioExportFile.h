#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <thread>

/** An audio file being exported: a writer for the format that the target's extension names
    (".wav", ".aif", ".ogg", compared without regard to case), 2 channels, 24 bits, no metadata,
    the format's first quality option, on a temporary file beside the target. Only finish()
    puts the file in place, and only when everything was written: a target that exists stays as
    it was until then, and after any failure.

    The samples are converted and written by a thread of the file's own while the caller renders
    the next blocks: write() only queues them (and waits when the disk falls behind).

    Message thread (or any one thread); reads the shared audio format manager.
*/
class AudioExportFile
{
public:
    /** `queueStorage`, when given, holds the queue of samples waiting to be written. A caller
        that exports again and again keeps it between exports: a new queue's 2 MB would cost
        every export a page fault for each 4 kB of it. It must not be used elsewhere while this
        file exists. */
    AudioExportFile (const juce::File& target, double sampleRate, juce::AudioBuffer<float>* queueStorage = nullptr);
    ~AudioExportFile();

    /** Failed when the extension names no format or no writer could be made. */
    juce::Result getStatus() const { return status; }

    /** Queues the first two channels of `buffer` for writing; false once anything failed (a
        failure of the disk is seen a few blocks after it happened). */
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** Completes the file and moves it over the target. */
    juce::Result finish();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;   // outlives the writer, to check it last
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::Result status = juce::Result::ok();

    // Filled by write(), emptied by the writing thread.
    static constexpr int queuedFrames = 1 << 18;
    juce::AbstractFifo queue { queuedFrames };
    juce::AudioBuffer<float> ownQueue;
    juce::AudioBuffer<float>& queued;
    std::atomic<bool> streamFailed { false };   // set by the writing thread

    // The writing thread, told to stop and woken through these. It is joined, not polled: the
    // end of every export waits for it.
    std::atomic<bool> stopRequested { false };
    juce::WaitableEvent wakeWriter;
    std::thread writingThread;

    void writeQueued();
    void stopWriting();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportFile)
};
