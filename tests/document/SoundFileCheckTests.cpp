// Sound files opened by content after their header is checked: faithful for real files, and a
// clear refusal, or a length bounded by the data held, for damaged or crafted ones.
#include "document/SoundFileCheck.h"
#include "document/ZebAssetManager.h"

#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace
{
SoundFileCheck::Opened openBytes (const juce::MemoryBlock& bytes)
{
    return SoundFileCheck::open (std::make_unique<juce::MemoryInputStream> (bytes, true));
}

SoundFileCheck::Opened openBytes (const std::string& bytes)
{
    return openBytes (juce::MemoryBlock (bytes.data(), bytes.size()));
}

std::string le (juce::uint32 value, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += (char) ((value >> (8 * i)) & 0xff);
    return s;
}

std::string be (juce::uint32 value, int bytes)
{
    std::string s;
    for (int i = bytes; --i >= 0;)
        s += (char) ((value >> (8 * i)) & 0xff);
    return s;
}

/** A WAV file: a format chunk with the given fields, then a data chunk claiming `claimed` bytes
    and holding `held` zero bytes. */
std::string wav (int format, int channels, juce::uint32 rate, int blockAlign, int bits, juce::uint32 claimed, size_t held)
{
    const auto fmt = le ((juce::uint32) format, 2) + le ((juce::uint32) channels, 2) + le (rate, 4)
                   + le (rate * (juce::uint32) blockAlign, 4) + le ((juce::uint32) blockAlign, 2) + le ((juce::uint32) bits, 2);
    const auto body = "WAVEfmt " + le (16, 4) + fmt + "data" + le (claimed, 4) + std::string (held, '\0');
    return "RIFF" + le ((juce::uint32) body.size(), 4) + body;
}

/** An AIFF or AIFC file with the given common chunk and `held` zero bytes of sound data. */
std::string aiff (const char* form, int channels, juce::uint32 frames, int bits, const std::string& compression, size_t held,
                  juce::uint32 dataOffset = 0)
{
    // 8000 Hz as an 80-bit extended float.
    const std::string rate ("\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00", 10);
    auto comm = be ((juce::uint32) channels, 2) + be (frames, 4) + be ((juce::uint32) bits, 2) + rate;
    if (! compression.empty())
        comm += compression + std::string (2, '\0');
    const auto ssnd = be (dataOffset, 4) + be (0, 4) + std::string (held, '\0');
    const auto body = std::string (form) + "COMM" + be ((juce::uint32) comm.size(), 4) + comm + "SSND" + be ((juce::uint32) ssnd.size(), 4) + ssnd;
    return "FORM" + be ((juce::uint32) body.size(), 4) + body;
}
} // namespace

TEST (SoundFileCheck, RealFilesReadTheSameSamplesAsTheFrameworksReaders)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int compared = 0;

    for (const auto& file : hostileFiles ("sound_file"))
    {
        if (! file.getFileName().startsWith ("tone-"))
            continue;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto opened = openBytes (bytes);
        ASSERT_NE (opened.reader, nullptr) << file.getFileName() << ": " << opened.problem;

        // Offered to every format, as a stream: a file would be offered by its extension only.
        std::unique_ptr<juce::AudioFormatReader> reference (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));
        ASSERT_NE (reference, nullptr) << file.getFileName();
        EXPECT_EQ (opened.reader->numChannels, reference->numChannels) << file.getFileName();
        EXPECT_EQ (opened.reader->sampleRate, reference->sampleRate) << file.getFileName();
        EXPECT_EQ (opened.reader->lengthInSamples, reference->lengthInSamples) << file.getFileName();

        const auto length = (int) reference->lengthInSamples;
        juce::AudioBuffer<float> ours ((int) reference->numChannels, length), theirs ((int) reference->numChannels, length);
        opened.reader->read (&ours, 0, length, 0, true, true);
        reference->read (&theirs, 0, length, 0, true, true);

        for (int c = 0; c < ours.getNumChannels(); ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (ours.getSample (c, i), theirs.getSample (c, i)) << file.getFileName() << " channel " << c << " sample " << i;
        ++compared;
    }

    EXPECT_EQ (compared, 12) << "WAV 8, 16, 24 and float, extensible and RF64; AIFF 16 and 24, AIFC sowt and fl32; FLAC; Ogg";
}

TEST (SoundFileCheck, HeadersThatWouldMisleadTheReadersAreRefusedWithTheReason)
{
    const struct { const char* what; std::string bytes; const char* reason; } cases[] {
        { "WAV without channels", wav (1, 0, 8000, 0, 16, 4, 4), "0 channels" },
        { "WAV of 12 bits", wav (1, 1, 8000, 2, 12, 4, 4), "12-bit samples" },
        { "WAV of 64-bit floats", wav (3, 1, 8000, 8, 64, 8, 8), "64-bit floating-point" },
        { "WAV compressed", wav (2, 1, 8000, 256, 4, 4, 4), "compressed WAV" },
        { "WAV whose frame size contradicts it", wav (1, 2, 8000, 3, 16, 4, 4), "contradicts itself" },
        { "WAV at 0 Hz", wav (1, 1, 0, 2, 16, 4, 4), "sample rate" },
        { "WAV without data", "RIFF" + le (4, 4) + "WAVE", "without sound data" },
        { "AIFF of 0 bits", aiff ("AIFF", 1, 16, 0, "", 0), "0 bits" },
        { "AIFF with -1 channels", aiff ("AIFF", 0xffff, 16, 16, "", 4), "-1 channels" },
        { "AIFC compressed", aiff ("AIFC", 1, 16, 16, "ima4", 32), "compressed AIFF file (ima4)" },
        { "AIFC of 16-bit floats", aiff ("AIFC", 1, 16, 16, "fl32", 32), "16 bits" },
        { "text", "this is only a text file, not a sound", "not a sound file" },
        { "nothing", "", "too short" },
    };

    for (const auto& c : cases)
    {
        const auto opened = openBytes (c.bytes);
        EXPECT_EQ (opened.reader, nullptr) << c.what;
        EXPECT_TRUE (opened.problem.contains (c.reason)) << c.what << ": " << opened.problem;
    }

    // The AIFF reproducer that made the framework divide by zero on the analysis thread.
    const auto zeroBits = ZebAssetManager::getShared()->createReaderFor (hostileFile ("sound_file", "aiff-without-sound-data-zero-bits-sigfpe.aif"));
    EXPECT_EQ (zeroBits, nullptr);
}

TEST (SoundFileCheck, LengthsCountOnlyTheDataTheFileHolds)
{
    // Headers claiming about 2 GB in files of a few bytes: the 48-byte reproducer asked for 4 GB.
    const auto claims = ZebAssetManager::getShared()->createReaderFor (hostileFile ("sound_file", "header-claims-2GB-data.wav"));
    ASSERT_NE (claims, nullptr);
    EXPECT_EQ (claims->lengthInSamples, 2);

    const struct { const char* what; std::string bytes; juce::int64 frames; } cases[] {
        { "WAV claiming more", wav (1, 2, 8000, 4, 16, 0x7ffffff0, 402), 100 },
        { "WAV claiming less", wav (1, 1, 8000, 2, 16, 20, 400), 10 },
        { "AIFF claiming more frames", aiff ("AIFF", 1, 0xfffffff0, 16, "", 64), 32 },
        { "AIFF whose data starts past its chunk", aiff ("AIFF", 1, 100, 16, "", 64, 1000), 0 },
        { "AIFC little-endian", aiff ("AIFC", 2, 8, 24, "sowt", 48), 8 },
    };

    for (const auto& c : cases)
    {
        const auto opened = openBytes (c.bytes);
        ASSERT_NE (opened.reader, nullptr) << c.what << ": " << opened.problem;
        EXPECT_EQ (opened.reader->lengthInSamples, c.frames) << c.what;

        juce::AudioBuffer<float> buffer ((int) opened.reader->numChannels, 64);
        EXPECT_TRUE (opened.reader->read (&buffer, 0, 64, 0, true, true)) << c.what;
    }
}

TEST (SoundFileCheck, TheFormatIsToldByContentNotByName)
{
    const auto folder = juce::File::createTempFile ("soundcheck");
    folder.createDirectory();

    const auto wavNamedOgg = folder.getChildFile ("sound.ogg");
    ASSERT_TRUE (hostileFile ("sound_file", "tone-16bit-mono-8k.wav").copyFileTo (wavNamedOgg));
    const auto reader = ZebAssetManager::getShared()->createReaderFor (wavNamedOgg);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "WAV file");

    juce::String problem;
    EXPECT_EQ (ZebAssetManager::getShared()->createReaderFor (folder, &problem), nullptr);
    EXPECT_TRUE (problem.isNotEmpty());
    folder.deleteRecursively();
}

TEST (SoundFileCheck, CompressedStreamsWhoseFramesContradictTheirHeaderAreNeverReadPastTheirData)
{
    // The mono 16-bit tone with a stream header claiming two channels, or 8 bits: the framework's
    // FLAC reader would copy a second channel the frames lack, or shift samples past their range.
    for (const auto* name : { "flac-header-stereo-frames-mono.flac", "flac-header-8bit-frames-16bit.flac" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (hostileFile ("sound_file", name).loadFileAsData (bytes));
        const auto opened = openBytes (bytes);
        ASSERT_NE (opened.reader, nullptr) << name << ": " << opened.problem;

        const auto length = (int) opened.reader->lengthInSamples;
        juce::AudioBuffer<float> buffer ((int) opened.reader->numChannels, length);
        buffer.applyGain (0.0f);
        ASSERT_TRUE (opened.reader->read (&buffer, 0, length, 0, true, true)) << name;

        // The first contradicting frame ends the sound: what follows is silence.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            EXPECT_EQ (buffer.getMagnitude (c, 0, length), 0.0f) << name << " channel " << c;
    }

    // Two Ogg Vorbis streams chained in one file, mono then stereo: refused, where the framework's
    // reader would take every part as having the channels of the first.
    juce::MemoryBlock chained;
    for (const auto channels : { 1, 2 })
    {
        juce::OggVorbisAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (chained, true), 8000.0, (unsigned int) channels, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (channels, 4000);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, 0.5f * std::sin (0.1f * (float) i));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    const auto opened = openBytes (chained);
    EXPECT_EQ (opened.reader, nullptr);
    EXPECT_TRUE (opened.problem.contains ("differ in channels or rate")) << opened.problem;
}
