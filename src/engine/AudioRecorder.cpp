#include "engine/AudioRecorder.h"

#include "document/FileReplacement.h"
#include "document/ResourceFolders.h"
#include "document/ZebAssetManager.h"

#include <cmath>

namespace
{
    constexpr int writeBufferBytes = 32768;
    constexpr int wavBits = 16;

    // The grid of the trim's search, and the fades of a kept span, in samples.
    constexpr int scanStep = 2000;
    constexpr int fullFadeIn = 2000;
    constexpr int fullFadeOut = 8000;

    // The trim of a stored take.
    constexpr float trimThreshold = 0.05f;
    constexpr float trimMaximumSeconds = 18.0f;
    constexpr float trimWindowSeconds = 0.1f;

    constexpr int blockSize = 65536;

    /** The RMS of `length` samples of the reader's first channel from `position`. */
    float rmsOfWindow (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& window, juce::int64 position, int length)
    {
        if (length < 1)
            return 0.0f;

        window.setSize (1, length, false, false, true);
        reader.read (&window, 0, length, position, true, false);

        double sum = 0.0;
        for (auto* sample = window.getReadPointer (0), *end = sample + length; sample != end; ++sample)
            sum += static_cast<double> (*sample) * *sample;

        return static_cast<float> (std::sqrt (sum / length));
    }

    /** `numSamples` samples of the kept span from `offset` into `block`: the first channel read and
        faded, the others silent. */
    void readTrimmedBlock (juce::AudioFormatReader& reader, const TrimmedSpan& span, juce::int64 offset,
                           juce::AudioBuffer<float>& block, int numSamples)
    {
        block.clear (0, numSamples);

        juce::AudioBuffer<float> first (block.getArrayOfWritePointers(), 1, numSamples);
        reader.read (&first, 0, numSamples, span.start + offset, true, false);

        auto* samples = block.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= span.gainAt (offset + i);
    }

    /** Writes the kept span as a 16-bit WAV at the take's rate to a file beside `take` that then
        replaces it; false, leaving `take` as it was, when anything fails. */
    bool writeTrimmedTake (juce::AudioFormatReader& reader, const TrimmedSpan& span, const juce::File& take)
    {
        const auto temporaryFile = FileReplacement::temporaryFor (take);
        auto& temporary = *temporaryFile;
        const auto channels = static_cast<int> (juce::jmax (1u, reader.numChannels));

        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), writeBufferBytes);
            if (! stream->openedOk())
                return false;

            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                stream.get(), reader.sampleRate, static_cast<unsigned int> (channels), wavBits, {}, 0));
            if (writer == nullptr)
                return false;
            stream.release();   // the writer owns it now

            juce::AudioBuffer<float> block (channels, blockSize);
            for (juce::int64 done = 0; done < span.getLength();)
            {
                const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, span.getLength() - done));
                readTrimmedBlock (reader, span, done, block, count);
                if (! writer->writeFromAudioSampleBuffer (block, 0, count))
                    return false;
                done += count;
            }
        }

        // The last bytes and the header are written as the writer closes, where a full disk goes
        // unreported: read the file back before it becomes the take.
        std::unique_ptr<juce::AudioFormatReader> check (juce::WavAudioFormat().createReaderFor (
            new juce::FileInputStream (temporary.getFile()), true));
        if (check == nullptr || check->lengthInSamples != span.getLength())
            return false;
        check.reset();

        return FileReplacement::moveIntoPlace (temporary);
    }
}

//==============================================================================
AudioRecorder::AudioRecorder (Thumbnail* thumbnailToFeed, int channelsToRecord)
    : thumbnail (thumbnailToFeed), channelCount (juce::jmax (1, channelsToRecord))
{
    writerThread.startThread();
}

AudioRecorder::~AudioRecorder()
{
    stop();
    writerThread.stopThread (2000);
}

juce::Result AudioRecorder::startRecording (const juce::File& file)
{
    stop();

    const auto rate = sampleRate.load();
    if (rate <= 0.0)
        return juce::Result::fail (TRANS ("No audio device is running."));

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, writeBufferBytes);
    if (! stream->openedOk())
        return juce::Result::fail (TRANS ("Couldn't write the recording file") + " " + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), rate, juce::AudioChannelSet::canonicalChannelSet (channelCount), wavBits, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return juce::Result::fail (TRANS ("Couldn't write the recording file") + " " + file.getFullPathName());
    }
    stream.release();   // the writer owns it now

    // Everything the device thread will use is made here, before the take starts.
    auto newWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), writerThread, fifoSize);
    if (thumbnail != nullptr)
        newWriter->setDataReceiver (thumbnail);   // the writer thread draws the take as it writes it

    nextSample = 0;
    samplesLost = 0;

    const juce::ScopedLock lock (writerLock);
    threadedWriter = std::move (newWriter);
    return juce::Result::ok();
}

void AudioRecorder::stop()
{
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> finished;
    {
        const juce::ScopedLock lock (writerLock);
        finished = std::move (threadedWriter);
    }

    // Flushes what is left in the FIFO and closes the file, with the lock let go.
    finished.reset();
}

bool AudioRecorder::isRecording() const
{
    const juce::ScopedLock lock (writerLock);
    return threadedWriter != nullptr;
}

void AudioRecorder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void AudioRecorder::audioDeviceStopped()
{
    sampleRate = 0.0;
}

void AudioRecorder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                      float* const* outputChannelData, int numOutputChannels,
                                                      int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    {
        const juce::ScopedLock lock (writerLock);

        if (threadedWriter != nullptr)
        {
            // Only channels the device delivers are read.
            bool inputPresent = inputChannelData != nullptr && numInputChannels >= channelCount;
            for (int channel = 0; inputPresent && channel < channelCount; ++channel)
                inputPresent = inputChannelData[channel] != nullptr;

            if (inputPresent && threadedWriter->write (inputChannelData, numSamples))
                nextSample += numSamples;
            else
                samplesLost += numSamples;
        }
    }

    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);
}

//==============================================================================
float TrimmedSpan::gainAt (juce::int64 k) const noexcept
{
    if (k < fadeIn)
        return static_cast<float> (k) / static_cast<float> (fadeIn);

    const auto fadeOutStart = getLength() - fadeOut;
    if (k >= fadeOutStart)
        return 1.0f - static_cast<float> (k - fadeOutStart) / static_cast<float> (fadeOut);

    return 1.0f;
}

TrimmedSpan findTrimmedSpan (juce::AudioFormatReader& reader, float threshold, int sampleRate,
                             float maximumSeconds, float windowSeconds)
{
    const auto window = static_cast<int> (static_cast<float> (sampleRate) * windowSeconds);
    const auto maximum = static_cast<juce::int64> (static_cast<float> (sampleRate) * maximumSeconds);
    const auto length = reader.lengthInSamples;

    juce::AudioBuffer<float> buffer;
    const auto isLoud = [&] (juce::int64 position)
    {
        return window >= 1 && length > 0 && rmsOfWindow (reader, buffer, position, window) > threshold;
    };

    TrimmedSpan span;
    span.end = length;

    for (juce::int64 position = 0; position < length - window; position += scanStep)
    {
        if (isLoud (position))
        {
            span.start = position;
            break;
        }
    }

    for (auto position = juce::jmin (length - 1, maximum) - window; position >= window; position -= scanStep)
    {
        if (isLoud (position))
        {
            span.end = position + 2 * window;
            break;
        }
    }

    // Two windows after the last loud one may lie past the take, and the two searches step on
    // different grids, so the start may come after the end: keep what the take holds.
    span.end = juce::jmin (span.end, length);
    if (span.start >= span.end)
    {
        span.start = 0;
        span.end = length;
    }

    const auto kept = span.getLength();
    span.fadeIn = static_cast<int> (juce::jmin<juce::int64> (fullFadeIn, kept / 2));
    span.fadeOut = static_cast<int> (juce::jmin<juce::int64> (fullFadeOut, kept - span.fadeIn));
    return span;
}

float trimRecording (float threshold, int sampleRate, float maximumSeconds, float windowSeconds,
                     juce::AudioFormatReader& reader, juce::AudioBuffer<float>& out)
{
    const auto span = findTrimmedSpan (reader, threshold, sampleRate, maximumSeconds, windowSeconds);
    const auto channels = static_cast<int> (juce::jmax (1u, reader.numChannels));

    out.setSize (channels, static_cast<int> (span.getLength()));
    out.clear();

    for (juce::int64 done = 0; done < span.getLength();)
    {
        const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, span.getLength() - done));
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), channels, static_cast<int> (done), count);
        readTrimmedBlock (reader, span, done, part, count);
        done += count;
    }

    return sampleRate > 0 ? static_cast<float> (span.start) / static_cast<float> (sampleRate) : 0.0f;
}

juce::File rawTakeFileFor (const juce::File& take)
{
    return take.getSiblingFile ("." + take.getFileNameWithoutExtension() + ".recording.wav");
}

StoredTake storeRecordedTake (const juce::File& rawTake, const juce::File& take, juce::int64 samplesRecorded)
{
    StoredTake result;
    const auto formats = MyAudioFormatManager::getShared();
    std::unique_ptr<juce::AudioFormatReader> reader (isRegularFile (rawTake) ? formats->createReaderFor (rawTake) : nullptr);

    if (reader == nullptr || reader->lengthInSamples < samplesRecorded)
    {
        // Less on the disk than was recorded: the disk filled up, or the file could not be
        // written. A partial take is not kept.
        reader.reset();
        rawTake.deleteFile();
        result.message = samplesRecorded > 0
            ? TRANS ("The recording could not be written completely (the disk may be full), so it was not stored.")
            : TRANS ("Nothing was recorded: no sound came from the audio input.");
        return result;
    }

    if (reader->lengthInSamples == 0)
    {
        reader.reset();
        rawTake.deleteFile();
        result.message = TRANS ("Nothing was recorded: no sound came from the audio input.");
        return result;
    }

    const auto span = findTrimmedSpan (*reader, trimThreshold, static_cast<int> (reader->sampleRate),
                                       trimMaximumSeconds, trimWindowSeconds);
    result.stored = writeTrimmedTake (*reader, span, take);
    reader.reset();

    if (result.stored)
    {
        rawTake.deleteFile();
        return result;
    }

    // The complete recording is still there: it becomes the take as it was recorded.
    result.stored = rawTake.moveFileTo (take);
    result.message = result.stored
        ? TRANS ("The trimmed recording could not be written (the disk may be full): the take was kept untrimmed.")
        : TRANS ("The recording could not be stored in") + " " + take.getParentDirectory().getFullPathName();
    return result;
}
