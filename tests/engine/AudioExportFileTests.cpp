// The export's file on its own: the samples handed to it, in blocks of any size (some longer than
// the writing thread's queue, so that the queue fills and wraps), come out exactly as the format's
// writer writes them when called directly; a mono block sounds on both sides; an export that is
// not finished leaves the old target as it was and no file beside it.
#include "engine/AudioExportFile.h"

#include "document/ZebAssetManager.h"
#include "support/RenderSettings.h"

#include <gtest/gtest.h>

namespace
{
/** Noise at up to 0.9 in both channels, different in each, the same in every run. */
juce::AudioBuffer<float> noise (int channels, int frames)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, 0.9f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** The file that the format's writer makes of `samples` when it is called directly, in one go. */
juce::MemoryBlock writtenDirectly (const juce::String& extension, const juce::AudioBuffer<float>& samples)
{
    juce::MemoryBlock data;
    const auto formats = MyAudioFormatManager::getShared();
    auto* format = formats->findFormatForFileExtension (extension);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::MemoryOutputStream (data, false), renderRate, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset();
    return data;
}

struct ExportFile : ::testing::Test
{
    ExportFile()  { folder.createDirectory(); }
    ~ExportFile() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("export-file");
};
} // namespace

TEST_F (ExportFile, WritesExactlyWhatTheFormatsWriterWritesWhateverTheBlocks)
{
    // Longer than the queue: single blocks of more than the queue hold, and many small ones.
    constexpr int frames = (1 << 18) * 2 + 12345;
    const auto samples = noise (2, frames);
    const int blockSizes[] = { 512, 1, 300000, 4096, 777, 1 << 18, 1 << 19 };

    // The second export finds the first one's samples in the queue it is given.
    juce::AudioBuffer<float> keptQueue;

    for (const auto* extension : { ".wav", ".aif" })
    {
        const auto target = folder.getChildFile (juce::String ("piece") + extension);
        AudioExportFile file (target, renderRate, &keptQueue);
        ASSERT_TRUE (file.getStatus().wasOk());

        for (int done = 0, i = 0; done < frames; ++i)
        {
            const auto count = juce::jmin (blockSizes[(size_t) i % std::size (blockSizes)], frames - done);
            juce::AudioBuffer<float> block (2, count);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, samples, c, done, count);

            ASSERT_TRUE (file.write (block, count));
            done += count;
        }

        ASSERT_TRUE (file.finish().wasOk());

        juce::MemoryBlock written;
        ASSERT_TRUE (target.loadFileAsData (written));
        EXPECT_TRUE (written == writtenDirectly (extension, samples)) << extension;
    }
}

TEST_F (ExportFile, AMonoBlockSoundsOnBothSides)
{
    const auto mono = noise (1, 5000);
    juce::AudioBuffer<float> stereo (2, 5000);
    stereo.copyFrom (0, 0, mono, 0, 0, 5000);
    stereo.copyFrom (1, 0, mono, 0, 0, 5000);

    const auto target = folder.getChildFile ("mono.wav");
    AudioExportFile file (target, renderRate);
    ASSERT_TRUE (file.write (mono, 5000));
    ASSERT_TRUE (file.finish().wasOk());

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_TRUE (written == writtenDirectly (".wav", stereo));
}

TEST_F (ExportFile, AnExportThatIsNotFinishedKeepsTheOldTargetAndLeavesNoFile)
{
    const auto target = folder.getChildFile ("song.wav");
    target.replaceWithText ("precious");

    {
        AudioExportFile file (target, renderRate);
        const auto samples = noise (2, 100000);
        ASSERT_TRUE (file.write (samples, 100000));
    }

    EXPECT_EQ (target.loadFileAsString(), "precious");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}
