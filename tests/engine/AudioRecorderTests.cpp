// The recorder headless: takes written from blocks handed to its device callback, trimmed of
// their quiet ends, and stored so that nothing partial or empty ever becomes a take.
#include "engine/AudioRecorder.h"

#include "support/StandInAudioDevice.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A take: silence with a 440 Hz sine of amplitude 0.5 from `toneStart` to `toneEnd` seconds. */
juce::AudioBuffer<float> take (double sampleRate, double seconds, double toneStart, double toneEnd, int channels = 1)
{
    juce::AudioBuffer<float> buffer (channels, (int) std::lround (sampleRate * seconds));
    buffer.clear();
    const auto first = (int) std::lround (sampleRate * toneStart), last = (int) std::lround (sampleRate * toneEnd);
    for (int i = first; i < juce::jmin (last, buffer.getNumSamples()); ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (twoPi * 440.0 * (i - first) / sampleRate));
    return buffer;
}

/** A reader over the samples exactly as given (32-bit float WAV in memory). */
std::unique_ptr<juce::AudioFormatReader> readerOf (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::MemoryBlock data;
    {
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (data, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (data, true), true));
}

juce::AudioBuffer<float> readAll (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> buffer;
    if (reader != nullptr)
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    }
    return buffer;
}

/** Checks a trimmed take against its source: faded in over `fadeIn`, out over `fadeOut`, equal
    in between. */
void expectTrimmedFrom (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& source, int start, int fadeIn, int fadeOut)
{
    const int length = out.getNumSamples();
    for (int k = 0; k < length; ++k)
    {
        float gain = 1.0f;
        if (k < fadeIn)
            gain = (float) k / (float) fadeIn;
        else if (k >= length - fadeOut)
            gain = 1.0f - (float) (k - (length - fadeOut)) / (float) fadeOut;

        ASSERT_NEAR (out.getSample (0, k), source.getSample (0, start + k) * gain, 1e-6f) << "sample " << k;
    }
}

/** Hands `input` to the recorder block by block, as the device thread does. */
void play (AudioRecorder& recorder, const juce::AudioBuffer<float>& input, int blockSize = 512)
{
    float out[512];
    float* outputs[] = { out };
    for (int done = 0; done < input.getNumSamples(); done += blockSize)
    {
        const int count = juce::jmin (blockSize, input.getNumSamples() - done);
        const float* inputs[] = { input.getReadPointer (0, done) };
        recorder.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, count, {});
        juce::Thread::sleep (1);   // a device gives the writer time between blocks
    }
}

struct RecordedTake : ::testing::Test
{
    ~RecordedTake() override { folder.deleteRecursively(); }

    juce::File folder = [] { auto f = juce::File::createTempFile ("takes"); f.createDirectory(); return f; }();
    juce::File takeFile = folder.getChildFile ("Snd.wav");
    juce::File raw = rawTakeFileFor (takeFile);
};

/** Limits the size of files this process may write, as a full disk would, for its lifetime. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);   // a write past the limit then fails instead
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST (TrimRecording, KeepsFromTheFirstLoudStepToTwoWindowsAfterTheLastWithFades)
{
    // 1 s of silence, 1 s of tone, 2 s of silence at 44.1 kHz.
    const auto source = take (44100.0, 4.0, 1.0, 2.0);
    auto reader = readerOf (source, 44100.0);

    juce::AudioBuffer<float> out;
    const auto startSeconds = trimRecording (0.05f, 44100, 18.0f, 0.1f, *reader, out);

    EXPECT_NEAR (startSeconds, 40000.0 / 44100.0, 1e-6);
    ASSERT_EQ (out.getNumSamples(), 96809 - 40000);   // the last loud window at 87989, plus two windows
    expectTrimmedFrom (out, source, 40000, 2000, 8000);
}

TEST (TrimRecording, SilenceKeepsItsWholeLengthAndSoundAfterTheScanStartDoesNotExtendIt)
{
    const auto silence = take (44100.0, 3.0, 0.0, 0.0);
    auto reader = readerOf (silence, 44100.0);
    juce::AudioBuffer<float> out;
    EXPECT_EQ (trimRecording (0.05f, 44100, 18.0f, 0.1f, *reader, out), 0.0f);
    EXPECT_EQ (out.getNumSamples(), 132300);

    // Sound only from 19 s to 20 s: the end search starts at 18 s and finds nothing.
    const auto late = take (44100.0, 20.0, 19.0, 20.0);
    reader = readerOf (late, 44100.0);
    trimRecording (0.05f, 44100, 18.0f, 0.1f, *reader, out);
    EXPECT_EQ (out.getNumSamples(), 882000 - 834000);
    expectTrimmedFrom (out, late, 834000, 2000, 8000);
}

TEST (TrimRecording, ShortSpansStayInsideTheTakeWithFadesThatFit)
{
    struct Case { double seconds, toneStart, toneEnd; int expectedStart, expectedLength, fadeIn, fadeOut; };
    const Case cases[] = {
        { 6000.0 / 44100, 0.0, 1.0, 0, 6000, 2000, 4000 },      // shorter than both fades together
        { 12000.0 / 44100, 0.0, 1.0, 0, 12000, 2000, 8000 },    // two windows after the last loud one lie past the end
        { 100.0 / 44100, 0.0, 1.0, 0, 100, 50, 50 },            // shorter than a window
        { 0.0, 0.0, 0.0, 0, 0, 0, 0 },                           // empty
    };

    for (const auto& c : cases)
    {
        const auto source = take (44100.0, c.seconds, c.toneStart, c.toneEnd, 2);
        auto reader = readerOf (source, 44100.0);
        const auto span = findTrimmedSpan (*reader, 0.05f, 44100, 18.0f, 0.1f);
        EXPECT_EQ (span.start, c.expectedStart) << c.seconds;
        EXPECT_EQ (span.getLength(), c.expectedLength) << c.seconds;
        EXPECT_EQ (span.fadeIn, c.fadeIn) << c.seconds;
        EXPECT_EQ (span.fadeOut, c.fadeOut) << c.seconds;

        juce::AudioBuffer<float> out;
        trimRecording (0.05f, 44100, 18.0f, 0.1f, *reader, out);
        ASSERT_EQ (out.getNumSamples(), c.expectedLength);
        ASSERT_EQ (out.getNumChannels(), 2);
        if (c.expectedLength > 0)
        {
            expectTrimmedFrom (out, source, c.expectedStart, c.fadeIn, c.fadeOut);
            EXPECT_EQ (out.getMagnitude (1, 0, out.getNumSamples()), 0.0f) << "the second channel stays silent";
        }
    }
}

TEST_F (RecordedTake, TheRecorderWritesExactlyTheInputItWasGivenAndSkipsMissingChannels)
{
    juce::AudioThumbnailCache cache (1);
    juce::AudioFormatManager formats;
    juce::AudioThumbnail thumbnail (512, formats, cache);
    AudioRecorder recorder (&thumbnail, 1);

    EXPECT_TRUE (recorder.startRecording (raw).failed()) << "no device runs yet";
    EXPECT_FALSE (raw.exists());

    StandInAudioDevice device (48000.0);
    recorder.audioDeviceAboutToStart (&device);
    ASSERT_TRUE (recorder.startRecording (raw).wasOk());

    // Less than the FIFO holds: the writer thread may be slow on a busy machine.
    const auto input = take (48000.0, 2.0, 0.5, 1.5);
    ASSERT_LT (input.getNumSamples(), AudioRecorder::fifoSize);
    play (recorder, input);

    // A device without input, or with its channel switched off: counted as lost, never read.
    float out[64] = { 1.0f };
    float* outputs[] = { out };
    const float* missing[] = { nullptr };
    recorder.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 1, 64, {});
    recorder.audioDeviceIOCallbackWithContext (missing, 1, outputs, 1, 64, {});
    EXPECT_EQ (out[0], 0.0f) << "the recorder adds silence to the output";

    recorder.stop();
    EXPECT_EQ (recorder.getSamplesRecorded(), input.getNumSamples());
    EXPECT_EQ (recorder.getSamplesLost(), 128);
    EXPECT_NEAR (thumbnail.getTotalLength(), 2.0, 0.02);

    const auto written = readAll (raw);
    ASSERT_EQ (written.getNumSamples(), input.getNumSamples());
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (written.getSample (0, i), input.getSample (0, i), 1.0f / 32768) << i;
}

TEST_F (RecordedTake, AStoredTakeIsTrimmedAndNeverEmptyOrPartial)
{
    // A take of zero length: nothing is stored and the user is told.
    {
        StandInAudioDevice device (48000.0);
        AudioRecorder recorder (nullptr, 1);
        recorder.audioDeviceAboutToStart (&device);
        ASSERT_TRUE (recorder.startRecording (raw).wasOk());
        recorder.stop();

        const auto stored = storeRecordedTake (raw, takeFile, recorder.getSamplesRecorded());
        EXPECT_FALSE (stored.stored);
        EXPECT_TRUE (stored.message.startsWith ("Nothing was recorded")) << stored.message;
        EXPECT_FALSE (takeFile.exists());
        EXPECT_FALSE (raw.exists());
    }

    // A raw take shorter than what was recorded (the disk filled up): not stored.
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (raw.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        const auto half = take (48000.0, 0.5, 0.2, 0.8);
        writer->writeFromAudioSampleBuffer (half, 0, half.getNumSamples());
    }
    auto stored = storeRecordedTake (raw, takeFile, 48000);
    EXPECT_FALSE (stored.stored);
    EXPECT_TRUE (stored.message.contains ("disk")) << stored.message;
    EXPECT_FALSE (takeFile.exists());

    // A complete take: trimmed at its own rate, stored under the take's name, the raw one gone.
    const auto full = take (48000.0, 3.0, 1.0, 2.0);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (raw.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (full, 0, full.getNumSamples());
    }
    stored = storeRecordedTake (raw, takeFile, full.getNumSamples());
    EXPECT_TRUE (stored.stored);
    EXPECT_TRUE (stored.message.isEmpty()) << stored.message;
    EXPECT_FALSE (raw.exists());

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (takeFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    const auto window = 4800;
    EXPECT_GT (reader->lengthInSamples, 48000);
    EXPECT_LE (reader->lengthInSamples, 48000 + 2000 + 2 * window + window);
}

TEST_F (RecordedTake, AFullDiskDuringATakeOrItsTrimLosesNothingThatWasComplete)
{
    // During the take: the raw file stops growing; the partial take is not stored.
    {
        StandInAudioDevice device (48000.0);
        AudioRecorder recorder (nullptr, 1);
        recorder.audioDeviceAboutToStart (&device);
        ASSERT_TRUE (recorder.startRecording (raw).wasOk());
        {
            const ScopedFileSizeLimit diskFull (64 * 1024);
            play (recorder, take (48000.0, 2.0, 0.0, 2.0));
            recorder.stop();
        }

        EXPECT_EQ (recorder.getSamplesRecorded(), 96000);
        const auto stored = storeRecordedTake (raw, takeFile, recorder.getSamplesRecorded());
        EXPECT_FALSE (stored.stored);
        EXPECT_TRUE (stored.message.contains ("disk")) << stored.message;
        EXPECT_FALSE (takeFile.exists());
        EXPECT_FALSE (raw.exists()) << "the partial file is removed, giving the space back";
    }

    // During the trim: the complete raw take becomes the take, untrimmed.
    const auto full = take (48000.0, 3.0, 1.0, 2.0);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (raw.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (full, 0, full.getNumSamples());
    }
    const auto rawSize = raw.getSize();

    StoredTake stored;
    {
        const ScopedFileSizeLimit diskFull (16 * 1024);
        stored = storeRecordedTake (raw, takeFile, 144000);
    }
    EXPECT_TRUE (stored.stored);
    EXPECT_TRUE (stored.message.contains ("untrimmed")) << stored.message;
    EXPECT_EQ (takeFile.getSize(), rawSize);
    EXPECT_EQ (readAll (takeFile).getNumSamples(), 144000);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
}
