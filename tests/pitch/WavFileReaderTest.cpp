/*
 * Builds WAV files byte by byte, writes them to temporary files and reads them back through
 * WavFileReader. put and encode produce raw fields and samples, chunk and formatChunk wrap them,
 * riff adds the outer header and WavFixture stores the result on disk. The accepted files cover
 * the sample formats and a data chunk whose stated size is too large; the refused ones each break
 * one part of the layout.
 */
#include "pitch/tools/WavFileReader.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    // Writes the low bytes first: 48000 is 0xbb80, so four bytes come out as 80 bb 00 00. Higher
    // bytes are dropped, which lets negative samples pass through in two's complement.
    void put (std::string& out, uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out += (char) ((value >> (8 * i)) & 0xff);
    }

    // The size field leaves out the padding byte: "odd" is written with size 3 but takes 12 bytes
    // in all. The id must have four characters.
    std::string chunk (const char* id, const std::string& body)
    {
        std::string out (id, 4);
        put (out, body.size(), 4);
        out += body;
        if (body.size() % 2 != 0)
            out += '\0';
        return out;
    }

    std::string encode (double value, int bits, bool isFloat)
    {
        std::string out;

        // Floating-point samples are copied in the machine's own byte order, which is the file's
        // order on a little-endian machine.
        if (isFloat && bits == 32)
        {
            const auto f = (float) value;
            out.assign ((const char*) &f, 4);
        }
        else if (isFloat)
        {
            out.assign ((const char*) &value, 8);
        }
        else if (bits == 8)
        {
            // 8-bit samples are unsigned around 128: -1.0 becomes 0, 0.0 becomes 128 and 0.5
            // becomes 192. Nothing is capped here, so values must stay below 127.5 / 128.
            put (out, (uint64_t) (int) std::lround (value * 128.0 + 128.0), 1);
        }
        else
        {
            const auto scale = (double) ((int64_t) 1 << (bits - 1));
            // At 16 bits the scale is 32768: -1.0 gives -32768, while 1.0 is capped at 32767
            // because 32768 would wrap to the negative end.
            put (out, (uint64_t) (int64_t) std::llround (std::min (value * scale, scale - 1.0)), bits / 8);
        }

        return out;
    }

    std::string formatChunk (unsigned tag, unsigned channels, unsigned bits, bool extensible)
    {
        std::string body;
        put (body, extensible ? 0xfffe : tag, 2);
        put (body, channels, 2);
        put (body, 48000, 4);
        put (body, 48000 * channels * bits / 8, 4);
        put (body, channels * bits / 8, 2);
        put (body, bits, 2);

        // The extensible form moves the real tag into the sub-format and grows the body from 16 to
        // 40 bytes; the 22 counts what follows that field.
        if (extensible)
        {
            put (body, 22, 2);
            put (body, bits, 2);
            put (body, 0, 4);
            put (body, tag, 2);
            body += std::string (14, '\x01');   // the rest of the sub-format's identifier
        }

        return chunk ("fmt ", body);
    }

    std::string riff (const std::string& chunks)
    {
        std::string out ("RIFF");
        // Counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and this field.
        put (out, 4 + chunks.size(), 4);
        return out + "WAVE" + chunks;
    }

    // The temporary file is deleted with the fixture, so it has to outlive the reading.
    struct WavFixture
    {
        explicit WavFixture (const std::string& bytes)
        {
            file.getFile().replaceWithData (bytes.data(), bytes.size());
        }

        std::string path() const   { return file.getFile().getFullPathName().toStdString(); }

        juce::TemporaryFile file { ".wav" };
    };

    // Five frames, so that reading two at a time ends with a partial block.
    const std::vector<double> leftChannel { 0.0, 0.5, -0.5, 0.25, -1.0 };
}

TEST (WavFileReader, ReadsEveryFormatAsMono)
{
    struct Case { unsigned tag, bits, channels; bool extensible; double tolerance; };

    for (const auto& c : { Case { 1, 8, 1, false, 1.0 / 64 },   Case { 1, 16, 2, false, 1.0e-4 }, Case { 1, 24, 1, true, 1.0e-6 },
                           Case { 1, 32, 3, false, 1.0e-8 },    Case { 3, 32, 2, false, 1.0e-7 }, Case { 3, 64, 1, true, 0.0 } })
    {
        SCOPED_TRACE (testing::Message() << "format " << c.tag << ", " << c.bits << " bits, " << c.channels << " channels");

        // Channel n holds the left samples divided by n + 1, so the mix is known.
        std::string data;
        // Two channels give (1 + 1/2) / 2 = 0.75, three give (1 + 1/2 + 1/3) / 3 = 0.611.
        double mixScale = 0.0;
        for (unsigned n = 0; n < c.channels; ++n)
            mixScale += 1.0 / (n + 1) / c.channels;

        for (auto value : leftChannel)
            for (unsigned n = 0; n < c.channels; ++n)
                data += encode (value / (n + 1), (int) c.bits, c.tag == 3);

        // An odd-sized chunk before the data checks the padding rule.
        const WavFixture wav (riff (formatChunk (c.tag, c.channels, c.bits, c.extensible) + chunk ("LIST", "odd") + chunk ("data", data)));
        WavFileReader reader;
        ASSERT_TRUE (reader.open (wav.path())) << reader.getError();
        EXPECT_EQ (reader.getSampleRate(), 48000);
        EXPECT_EQ (reader.getChannelCount(), c.channels);
        ASSERT_EQ (reader.getFrameCount(), leftChannel.size());

        std::vector<float> all, part;
        // Returns 2, 2, 1 and then 0. The whole of part is appended, so it must shrink to 1 on the
        // last read.
        while (reader.readMono (part, 2) > 0)
            all.insert (all.end(), part.begin(), part.end());

        ASSERT_EQ (all.size(), leftChannel.size());
        for (size_t i = 0; i < leftChannel.size(); ++i)
            EXPECT_NEAR (all[i], leftChannel[i] * mixScale, c.tolerance + 1.0e-7) << i;
    }
}

TEST (WavFileReader, DataRunningPastTheEndIsReadUpToTheEnd)
{
    std::string data;
    for (auto value : leftChannel)
        data += encode (value, 16, false);

    std::string header ("data");
    put (header, 0xffffffff, 4);   // as an unfinished recording leaves it
    // The ten sample bytes and the "x" make 11 bytes; at 2 bytes a frame the odd one is dropped
    // and 5 frames remain.
    const WavFixture wav (riff (formatChunk (1, 1, 16, false) + header + data + "x"));

    WavFileReader reader;
    ASSERT_TRUE (reader.open (wav.path())) << reader.getError();
    EXPECT_EQ (reader.getFrameCount(), leftChannel.size());
}

TEST (WavFileReader, RefusesWhatItCannotRead)
{
    const std::string someData = chunk ("data", std::string (8, '\0'));
    std::string shortFormat ("fmt ");
    put (shortFormat, 8, 4);
    shortFormat += std::string (8, '\0');
    auto badAlignment = formatChunk (1, 2, 16, false);
    // Past the 8-byte chunk header, offset 12 is the low byte of the block alignment, which should
    // be 2 * 16 / 8 = 4.
    badAlignment[8 + 12] = 3;

    struct Case { const char* name; std::string bytes; };

    for (const auto& c : { Case { "empty file", "" },
                           Case { "not RIFF", std::string ("RIFX") + std::string (40, '\0') },
                           Case { "format chunk too short", riff (shortFormat + someData) },
                           Case { "compressed samples", riff (formatChunk (2, 1, 4, false) + someData) },
                           Case { "12-bit samples", riff (formatChunk (1, 1, 12, false) + someData) },
                           Case { "no channels", riff (formatChunk (1, 0, 16, false) + someData) },
                           Case { "block alignment", riff (badAlignment + someData) },
                           Case { "data before format", riff (someData + formatChunk (1, 1, 16, false)) },
                           Case { "no data", riff (formatChunk (1, 1, 16, false)) } })
    {
        SCOPED_TRACE (c.name);
        const WavFixture wav (c.bytes);
        WavFileReader reader;
        EXPECT_FALSE (reader.open (wav.path()));
        EXPECT_FALSE (reader.getError().empty());

        // Filled beforehand to show that a read after a failed open empties the buffer.
        std::vector<float> out { 1.0f };
        EXPECT_EQ (reader.readMono (out, 100), 0u);
        EXPECT_TRUE (out.empty());
    }

    WavFileReader reader;
    EXPECT_FALSE (reader.open ("/nonexistent/folder/sound.wav"));
}
