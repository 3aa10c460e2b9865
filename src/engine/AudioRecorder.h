#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** Records the audio input into a 16-bit WAV file while it is registered as a callback of the
    audio device manager.

    The device thread only copies each block of input into a FIFO prepared before the take starts
    (it allocates nothing and touches no file); the writer thread "Audio Recorder Thread" drains the
    FIFO into the file and feeds the thumbnail. A block that finds the FIFO full, or a device that
    does not deliver the input channels recorded, is counted as lost rather than written.

    start and stop run on the message thread; the device callbacks on the device thread. The
    writer lock guards only the swap of the writer: a take is flushed and closed after it has been
    taken out, never while the device thread could wait for it.
*/
class AudioRecorder : public juce::AudioIODeviceCallback
{
public:
    /** The thumbnail (a `juce::AudioThumbnail`; may be null) is drawn from the take as it is
        written; `channelCount` input channels are recorded, from the first. Starts the writer
        thread. */
    using Thumbnail = juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver;
    AudioRecorder (Thumbnail* thumbnail, int channelCount);
    ~AudioRecorder() override;

    /** Ends any take, then starts writing a new one into `file` (replacing it) at the running
        device's rate. Fails, writing nothing, when no device runs or the file cannot be written. */
    juce::Result startRecording (const juce::File& file);

    /** Ends the take: what remains in the FIFO is written and the file closed. */
    void stop();

    bool isRecording() const;

    /** The running device's rate; 0 while no device runs. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Samples of input handed to the writer since the take started. */
    juce::int64 getSamplesRecorded() const noexcept { return nextSample.load(); }

    /** Samples of input that could not be handed over (the FIFO was full, or the input missing). */
    juce::int64 getSamplesLost() const noexcept { return samplesLost.load(); }

    /** The FIFO between the device thread and the writer thread, in samples: almost 3 s at
        48 kHz, so that a disk or a writer thread held up for a moment loses nothing. */
    static constexpr int fifoSize = 131072;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    Thumbnail* thumbnail;
    juce::TimeSliceThread writerThread { "Audio Recorder Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    std::atomic<double> sampleRate { 0.0 };
    const int channelCount;
    std::atomic<juce::int64> nextSample { 0 };
    std::atomic<juce::int64> samplesLost { 0 };
    juce::CriticalSection writerLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};

//==============================================================================
/** The part of a take kept by trimming, in samples of the take, with the lengths of its fades. */
struct TrimmedSpan
{
    juce::int64 start = 0, end = 0;
    int fadeIn = 0, fadeOut = 0;

    juce::int64 getLength() const noexcept { return end - start; }

    /** The gain of sample k of the kept span: rising over the fade-in, falling over the fade-out. */
    float gainAt (juce::int64 k) const noexcept;
};

/** Finds where the sound of a take starts and ends. Windows of `windowSeconds` are measured on
    the first channel (RMS); the start is the first window, at steps of 2000 samples, louder than
    `threshold`; the end lies two windows after the last such window, searched backwards from
    `maximumSeconds` (a later sound does not extend it). Without a loud window the take is kept
    from its start, or to its end. The fades are 2000 samples in and 8000 out, shortened to fit a
    short span; a span that would lie outside the take, or be empty, keeps the whole take.
*/
TrimmedSpan findTrimmedSpan (juce::AudioFormatReader& reader, float threshold, int sampleRate,
                             float maximumSeconds, float windowSeconds);

/** Reads the trimmed take into `out` (the reader's channels; only the first is filled, the
    others stay silent), faded in and out. Returns where the kept span starts, in seconds. */
float trimRecording (float threshold, int sampleRate, float maximumSeconds, float windowSeconds,
                     juce::AudioFormatReader& reader, juce::AudioBuffer<float>& out);

/** Stores a take: the raw recording `rawTake`, which should hold `samplesRecorded` samples, is
    trimmed (threshold 0.05, windows of 0.1 s, the end searched from 18 s) and written as a 16-bit
    WAV at its own rate to a temporary file that then becomes `take`. The raw recording is deleted
    afterwards.

    Nothing partial ever becomes the take: a raw recording that is empty, unreadable or shorter
    than was recorded (the disk filled up) stores nothing; when the trimmed file cannot be
    written, the complete raw recording becomes the take untrimmed.
*/
struct StoredTake
{
    bool stored = false;       // the take file holds the recording
    juce::String message;      // what the user should be told; empty when all went well
};

StoredTake storeRecordedTake (const juce::File& rawTake, const juce::File& take, juce::int64 samplesRecorded);

/** Where a take is recorded before it is trimmed: a hidden file beside the take. */
juce::File rawTakeFileFor (const juce::File& take);
