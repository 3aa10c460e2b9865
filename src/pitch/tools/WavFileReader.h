#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

/**
    A minimal reader of RIFF/WAVE files for the command-line tools: 8, 16, 24 and 32-bit integer
    PCM and 32 and 64-bit float, plain or in the extensible format, any channel count, read as
    mono (channels averaged) in chunks. A data chunk whose declared size runs past the end of the
    file (as an unfinished recording leaves it) is read up to the end of the file.

    Header-only so the test runner can check it without linking the tools.
*/
class WavFileReader
{
public:
    /** Opens and checks the file; on failure returns false and getError() says why. */
    bool open (const std::string& path)
    {
        file = std::ifstream (path, std::ios::binary);

        if (! file)
            return fail ("cannot open " + path);

        file.seekg (0, std::ios::end);
        const auto fileSize = (uint64_t) file.tellg();
        file.seekg (0);

        char riff[12];
        if (! readBytes (riff, 12) || std::memcmp (riff, "RIFF", 4) != 0 || std::memcmp (riff + 8, "WAVE", 4) != 0)
            return fail ("not a RIFF/WAVE file");

        bool haveFormat = false;
        uint64_t position = 12;

        while (position + 8 <= fileSize)
        {
            char header[8];
            file.seekg ((std::streamoff) position);

            if (! readBytes (header, 8))
                break;

            const auto chunkSize = (uint64_t) littleEndian (header + 4, 4);
            const auto body = position + 8;

            if (std::memcmp (header, "fmt ", 4) == 0)
            {
                if (! readFormat (chunkSize))
                    return false;

                haveFormat = true;
            }
            else if (std::memcmp (header, "data", 4) == 0)
            {
                if (! haveFormat)
                    return fail ("the data chunk comes before the format chunk");

                dataStart = body;
                frameCount = std::min (chunkSize, fileSize - body) / bytesPerFrame;
                framesRead = 0;
                file.seekg ((std::streamoff) dataStart);
                return true;
            }

            position = body + chunkSize + (chunkSize & 1);   // chunks are padded to even sizes
        }

        return fail (haveFormat ? "no data chunk" : "no format chunk");
    }

    /** Reads up to maxFrames frames as mono samples into out (resized to what was read);
        returns the number read, 0 at the end. */
    size_t readMono (std::vector<float>& out, size_t maxFrames)
    {
        const auto count = (size_t) std::min<uint64_t> (maxFrames, frameCount - framesRead);
        raw.resize (count * bytesPerFrame);
        out.assign (count, 0.0f);

        if (count == 0 || ! readBytes (raw.data(), raw.size()))
        {
            out.clear();
            return 0;
        }

        const auto bytesPerSample = bitsPerSample / 8;

        for (size_t frame = 0; frame < count; ++frame)
        {
            double sum = 0.0;

            for (unsigned channel = 0; channel < channelCount; ++channel)
                sum += sampleValue (raw.data() + frame * bytesPerFrame + channel * bytesPerSample);

            out[frame] = (float) (sum / channelCount);
        }

        framesRead += count;
        return count;
    }

    int getSampleRate() const noexcept              { return (int) sampleRate; }
    unsigned getChannelCount() const noexcept       { return channelCount; }
    uint64_t getFrameCount() const noexcept         { return frameCount; }
    const std::string& getError() const noexcept    { return error; }

private:
    enum class Encoding { integer, floatingPoint };

    std::ifstream file;
    std::string error;
    Encoding encoding = Encoding::integer;
    unsigned channelCount = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0;
    uint64_t bytesPerFrame = 0, dataStart = 0, frameCount = 0, framesRead = 0;
    std::vector<char> raw;

    bool fail (std::string why)
    {
        error = std::move (why);
        frameCount = framesRead = 0;
        return false;
    }

    bool readBytes (char* destination, size_t count)
    {
        file.read (destination, (std::streamsize) count);
        return (size_t) file.gcount() == count;
    }

    static uint64_t littleEndian (const char* bytes, int count)
    {
        uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | (uint8_t) bytes[i];
        return value;
    }

    bool readFormat (uint64_t chunkSize)
    {
        if (chunkSize < 16 || chunkSize > 1024)
            return fail ("malformed format chunk");

        std::vector<char> format ((size_t) chunkSize);

        if (! readBytes (format.data(), format.size()))
            return fail ("truncated format chunk");

        auto tag = (unsigned) littleEndian (format.data(), 2);
        channelCount = (unsigned) littleEndian (format.data() + 2, 2);
        sampleRate = (uint32_t) littleEndian (format.data() + 4, 4);
        const auto blockAlign = (unsigned) littleEndian (format.data() + 12, 2);
        bitsPerSample = (unsigned) littleEndian (format.data() + 14, 2);

        constexpr unsigned pcm = 1, ieeeFloat = 3, extensible = 0xfffe;

        if (tag == extensible)
        {
            if (chunkSize < 40)
                return fail ("malformed extensible format chunk");

            tag = (unsigned) littleEndian (format.data() + 24, 2);   // the sub-format's leading code
        }

        if (tag == pcm && (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32))
            encoding = Encoding::integer;
        else if (tag == ieeeFloat && (bitsPerSample == 32 || bitsPerSample == 64))
            encoding = Encoding::floatingPoint;
        else
            return fail ("unsupported sample format (format " + std::to_string (tag) + ", "
                         + std::to_string (bitsPerSample) + " bits)");

        if (channelCount == 0 || sampleRate == 0)
            return fail ("no channels or no sample rate");

        bytesPerFrame = (uint64_t) channelCount * (bitsPerSample / 8);

        if (blockAlign != bytesPerFrame)
            return fail ("the block alignment does not match the sample format");

        return true;
    }

    double sampleValue (const char* bytes) const
    {
        if (encoding == Encoding::floatingPoint)
        {
            if (bitsPerSample == 32)
            {
                float value;
                std::memcpy (&value, bytes, 4);
                return value;
            }

            double value;
            std::memcpy (&value, bytes, 8);
            return value;
        }

        if (bitsPerSample == 8)   // unsigned, centred on 128
            return ((double) (uint8_t) bytes[0] - 128.0) / 128.0;

        // Sign-extend the little-endian integer from its top byte.
        const auto bytesPerSample = (int) bitsPerSample / 8;
        auto value = (int64_t) littleEndian (bytes, bytesPerSample);
        const auto signBit = (int64_t) 1 << (bitsPerSample - 1);
        value = (value ^ signBit) - signBit;
        return (double) value / (double) signBit;
    }
};
