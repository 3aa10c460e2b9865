#include "engine/AudioExportFile.h"

#include "document/FileReplacement.h"
#include "document/ZebAssetManager.h"

#include <array>

namespace
{
    constexpr int streamBufferSize = 16384;
    constexpr int exportChannels = 2;
    constexpr int exportBitDepth = 24;

    /** Hands everything to a file stream the writer does not own: a writer deletes its stream,
        and the file stream's status must still be read after the writer has finished. A write
        that fails is flagged for the thread that queues the samples, which must not read the
        stream's status while the writing thread uses it. */
    class BorrowedStream : public juce::OutputStream
    {
    public:
        BorrowedStream (juce::OutputStream& s, std::atomic<bool>& failedFlag) : destination (s), failed (failedFlag) {}

        void flush() override                                { destination.flush(); }
        bool setPosition (juce::int64 position) override     { return destination.setPosition (position); }
        juce::int64 getPosition() override                   { return destination.getPosition(); }

        bool write (const void* data, size_t size) override
        {
            if (destination.write (data, size))
                return true;

            failed = true;
            return false;
        }

    private:
        juce::OutputStream& destination;
        std::atomic<bool>& failed;
    };

    // The writing thread looks for queued samples this often. It is never woken for a block: a
    // wake-up for each block of 512 costs the rendering thread more than the writing it hands over.
    constexpr int writingIntervalMs = 4;

    // How much the writing thread writes before it hands it to the disk (about 1.5 MB): the file
    // is synced before it replaces the target, and most of it is then on the disk already, so
    // that the last sync does not hold up the end of the export.
    constexpr int framesPerSync = 1 << 18;

    // The most the writing thread takes from the queue at once.
    constexpr int framesPerRead = 1 << 14;

    /** Where a scope of the queue lies in its buffer: two runs of (start, length), either empty. */
    template <typename Scope>
    std::array<std::pair<int, int>, 2> partsOf (const Scope& scope)
    {
        return { std::pair (scope.startIndex1, scope.blockSize1), std::pair (scope.startIndex2, scope.blockSize2) };
    }

    juce::String cannotWrite (const juce::File& target)
    {
        return TRANS ("Couldn't write to the file") + " " + target.getFullPathName();
    }
}

AudioExportFile::AudioExportFile (const juce::File& targetFile, double sampleRate, juce::AudioBuffer<float>* queueStorage)
    : target (targetFile), queued (queueStorage != nullptr ? *queueStorage : ownQueue)
{
    const auto formats = MyAudioFormatManager::getShared();
    auto* format = formats->findFormatForFileExtension (target.getFileExtension());

    if (format == nullptr || target.getFileExtension().isEmpty())
    {
        status = juce::Result::fail (TRANS ("No audio format is known for the extension of ") + target.getFileName());
        return;
    }

    temporary = FileReplacement::temporaryFor (target);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), streamBufferSize);

    if (stream->openedOk() && sampleRate > 0.0)
    {
        auto borrowed = std::make_unique<BorrowedStream> (*stream, streamFailed);
        writer.reset (format->createWriterFor (borrowed.get(), sampleRate, exportChannels, exportBitDepth, {}, 0));

        if (writer != nullptr)
            borrowed.release();   // the writer has taken it
    }

    if (writer == nullptr)
    {
        status = juce::Result::fail (cannotWrite (target));
        return;
    }

    // Touched now, so that the queue's first round costs the render no page faults.
    queued.setSize (exportChannels, queuedFrames, false, false, true);
    queued.clear();
    writingThread = std::thread ([this]
    {
        juce::Thread::setCurrentThreadName ("Export writer");
        writeQueued();
    });
}

AudioExportFile::~AudioExportFile()
{
    // An unfinished export leaves no file behind: the temporary file deletes itself after these.
    stopWriting();
    writer.reset();
    stream.reset();
}

bool AudioExportFile::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (writer == nullptr || status.failed())
        return false;

    const auto secondChannel = juce::jmin (1, buffer.getNumChannels() - 1);

    for (int done = 0; done < numSamples && ! streamFailed.load();)
    {
        const auto scope = queue.write (numSamples - done);

        // A full queue means the disk is slower than the render: wait for the writing thread.
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            juce::Thread::sleep (1);
            continue;
        }

        for (const auto& [start, size] : partsOf (scope))
        {
            queued.copyFrom (0, start, buffer, 0, done, size);
            queued.copyFrom (1, start, buffer, secondChannel, done, size);
            done += size;
        }
    }

    if (streamFailed.load())
        status = juce::Result::fail (cannotWrite (target));

    return status.wasOk();
}

void AudioExportFile::writeQueued()
{
    int framesUnsynced = 0;

    for (;;)
    {
        // Read before the queue: once the thread is told to stop, everything is queued.
        const auto stopping = stopRequested.load();
        int framesWritten = 0;

        {
            // Taken a piece at a time, each given back to the render as soon as it is written:
            // a render that finds the queue full waits for the writing of one piece, not of all
            // that was queued.
            const auto scope = queue.read (juce::jmin (queue.getNumReady(), framesPerRead));
            framesWritten = scope.blockSize1 + scope.blockSize2;

            // After a failure the samples are dropped: the export stops and leaves no file.
            if (! streamFailed.load())
                for (const auto& [start, size] : partsOf (scope))
                    if (size > 0 && ! writer->writeFromAudioSampleBuffer (queued, start, size))
                        streamFailed = true;
        }

        if (framesWritten == 0)
        {
            if (stopping)
                return;

            wakeWriter.wait (writingIntervalMs);
            continue;
        }

        framesUnsynced += framesWritten;

        // Synced with the queue given back, so that the render fills it meanwhile.
        if (framesUnsynced >= framesPerSync && ! stopping)
        {
            framesUnsynced = 0;
            stream->flush();

            if (stream->getStatus().failed())
                streamFailed = true;
        }
    }
}

void AudioExportFile::stopWriting()
{
    if (! writingThread.joinable())
        return;

    stopRequested = true;
    wakeWriter.signal();
    writingThread.join();
}

juce::Result AudioExportFile::finish()
{
    if (writer == nullptr || status.failed())
        return status;

    // The writing thread writes everything still queued before it ends; the writer completes
    // the file (its header, the codec's last pages) when it goes.
    stopWriting();

    if (streamFailed.load())
        status = juce::Result::fail (cannotWrite (target));

    if (status.failed())
        return status;

    writer.reset();
    stream->flush();
    const auto written = stream->getStatus().wasOk();
    stream.reset();

    if (! written || ! FileReplacement::moveIntoPlace (*temporary))
        status = juce::Result::fail (cannotWrite (target));

    return status;
}
