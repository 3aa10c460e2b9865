#include "engine/AudioExportFile.h"

#include "document/ZebAssetManager.h"

namespace
{
    constexpr int streamBufferSize = 16384;
    constexpr int exportChannels = 2;
    constexpr int exportBitDepth = 24;

    /** Hands everything to a file stream the writer does not own: a writer deletes its stream,
        and the file stream's status must still be read after the writer has finished. */
    class BorrowedStream : public juce::OutputStream
    {
    public:
        explicit BorrowedStream (juce::OutputStream& s) : destination (s) {}

        void flush() override                                { destination.flush(); }
        bool setPosition (juce::int64 position) override     { return destination.setPosition (position); }
        juce::int64 getPosition() override                   { return destination.getPosition(); }
        bool write (const void* data, size_t size) override { return destination.write (data, size); }

    private:
        juce::OutputStream& destination;
    };

    juce::String cannotWrite (const juce::File& target)
    {
        return TRANS ("Couldn't write to the file") + " " + target.getFullPathName();
    }
}

AudioExportFile::AudioExportFile (const juce::File& targetFile, double sampleRate)
    : target (targetFile)
{
    const auto formats = MyAudioFormatManager::getShared();
    auto* format = formats->findFormatForFileExtension (target.getFileExtension());

    if (format == nullptr || target.getFileExtension().isEmpty())
    {
        status = juce::Result::fail (TRANS ("No audio format is known for the extension of ") + target.getFileName());
        return;
    }

    temporary = std::make_unique<juce::TemporaryFile> (target);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), streamBufferSize);

    if (stream->openedOk() && sampleRate > 0.0)
    {
        auto borrowed = std::make_unique<BorrowedStream> (*stream);
        writer.reset (format->createWriterFor (borrowed.get(), sampleRate, exportChannels, exportBitDepth, {}, 0));

        if (writer != nullptr)
            borrowed.release();   // the writer has taken it
    }

    if (writer == nullptr)
        status = juce::Result::fail (cannotWrite (target));
}

AudioExportFile::~AudioExportFile()
{
    // An unfinished export leaves no file behind: the temporary file deletes itself after these.
    writer.reset();
    stream.reset();
}

bool AudioExportFile::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (writer == nullptr || status.failed())
        return false;

    const float* channels[] = { buffer.getReadPointer (0), buffer.getReadPointer (juce::jmin (1, buffer.getNumChannels() - 1)) };

    if (! writer->writeFromFloatArrays (channels, exportChannels, numSamples) || stream->getStatus().failed())
        status = juce::Result::fail (cannotWrite (target));

    return status.wasOk();
}

juce::Result AudioExportFile::finish()
{
    if (writer == nullptr || status.failed())
        return status;

    // The writer completes the file (its header, the codec's last pages) when it goes.
    writer.reset();
    stream->flush();
    const auto written = stream->getStatus().wasOk();
    stream.reset();

    if (! written || ! temporary->overwriteTargetFileWithTemporary())
        status = juce::Result::fail (cannotWrite (target));

    return status;
}
