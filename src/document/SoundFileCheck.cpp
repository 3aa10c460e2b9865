/*
 * Tells the format from the stream's first 12 bytes and passes the stream to one parser, which
 * gives back either a reader or a refusal. The WAV and AIFF parsers step through the chunks until
 * the sound data, then write a fresh header from the values they checked and join it to the
 * original data with HeaderThenData. FLAC and Ogg Vorbis streams are checked, rewound and handed
 * on whole. The chunk walk goes forward once, so the format chunk has to come before the sound
 * data. Ownership of the stream moves along with it, from open to the parser to the reader.
 */
#include "document/SoundFileCheck.h"

#include "document/FlacFileReader.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Opened = SoundFileCheck::Opened;

// The null reader is what marks a refusal; openOggVorbis tests for it before touching the length.
Opened refuse (const juce::String& problem)
{
    return { nullptr, problem };
}

// A FLAC or Vorbis stream cannot hold more sample frames per byte than this, even of silence at
// the largest block sizes: a header claiming more is lying about the length.
constexpr juce::int64 maximumFramesPerCompressedByte = 8192;

// The rebuilt headers keep the formats' 32-bit sizes.
constexpr juce::int64 maximumDataBytes = std::numeric_limits<juce::uint32>::max() - 64;

//==============================================================================
/** The rebuilt header, followed by the original file's sound data: what the framework's reader
    reads instead of the file. */
class HeaderThenData : public juce::InputStream
{
public:
    // Takes over the source stream. Both callers write the same data length into the header as
    // they pass here, so the header and getTotalLength agree.
    HeaderThenData (juce::MemoryBlock headerToUse, std::unique_ptr<juce::InputStream> sourceStream,
                    juce::int64 dataStartInSource, juce::int64 dataLengthToUse)
        : header (std::move (headerToUse)), source (std::move (sourceStream)),
          dataStart (dataStartInSource), dataLength (dataLengthToUse)
    {
    }

    // A 44-byte header with 400 bytes of data gives 444, however long the source is, so chunks
    // that follow the data in the file stay out of reach.
    juce::int64 getTotalLength() override   { return (juce::int64) header.getSize() + dataLength; }
    bool isExhausted() override             { return position >= getTotalLength(); }
    juce::int64 getPosition() override      { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Clamped instead of refused: position stays between 0 and getTotalLength(), so the
        // remaining lengths computed in read cannot turn negative.
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
        return true;
    }

    // One call may cross from the header into the data. With a 44-byte header and position 40, a
    // request for 10 bytes copies 4 from the header and then 6 from dataStart in the source.
    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headerSize = (juce::int64) header.getSize();

        if (maxBytes > 0 && position < headerSize)
        {
            const auto count = (int) juce::jmin ((juce::int64) maxBytes, headerSize - position);
            std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) count);
            position += count;
            done += count;
        }

        if (done < maxBytes && position < getTotalLength())
        {
            const auto wanted = (int) juce::jmin ((juce::int64) (maxBytes - done), getTotalLength() - position);
            int got = 0;
            // The source is positioned anew for each read, as its own position is not tracked. A
            // failed seek leaves got at 0 and a negative read result counts as 0, so both end in
            // the zero fill below.
            if (source->setPosition (dataStart + position - headerSize))
                got = juce::jmax (0, source->read (out + done, wanted));

            // A file that shrank under the reader gives silence, never stale bytes.
            if (got < wanted)
                std::memset (out + done + got, 0, (size_t) (wanted - got));

            // Moves on by what was wanted, not by what was got: the zero-filled stretch counts as
            // read, and the stream keeps the length its header states.
            position += wanted;
            done += wanted;
        }

        return done;
    }

private:
    juce::MemoryBlock header;
    std::unique_ptr<juce::InputStream> source;
    const juce::int64 dataStart, dataLength;
    // Counts through header and data as one stream; the place in the source is derived from it.
    juce::int64 position = 0;
};

//==============================================================================
bool readAt (juce::InputStream& stream, juce::int64 position, void* destination, int numBytes)
{
    // A short read counts as failure, so after true all numBytes are usable; after false the
    // destination may be partly overwritten.
    return stream.setPosition (position) && stream.read (destination, numBytes) == numBytes;
}

// These four give the same number on any machine, whatever its own byte order.
juce::uint32 littleEndian32 (const uint8_t* p) { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 littleEndian16 (const uint8_t* p) { return juce::ByteOrder::littleEndianShort (p); }
juce::uint32 bigEndian32 (const uint8_t* p)    { return juce::ByteOrder::bigEndianInt (p); }
juce::uint16 bigEndian16 (const uint8_t* p)    { return juce::ByteOrder::bigEndianShort (p); }

// Needs four readable bytes at p. Case and padding count, as in "fmt " with its space.
bool isChunk (const uint8_t* p, const char* name) { return std::memcmp (p, name, 4) == 0; }

/** The checks common to every format; empty when the values are usable. */
juce::String describeBadFormat (const juce::String& format, juce::int64 channels, double rate)
{
    // The count comes in as 64 bits so that a negative AIFF count and a reader's unsigned count
    // are both compared correctly.
    if (channels < 1 || channels > SoundFileCheck::maximumChannels)
        return "is a " + format + " file with " + juce::String (channels) + " channels (this program reads 1 to "
               + juce::String (SoundFileCheck::maximumChannels) + ")";

    // A NaN would pass both comparisons, hence the finite test. The range also lets openAiff round
    // the rate into 32 bits.
    if (! std::isfinite (rate) || rate < 1.0 || rate > SoundFileCheck::maximumSampleRate)
        return "is a " + format + " file whose sample rate (" + juce::String (rate) + " Hz) is not one this program reads";

    return {};
}

Opened openWithFormat (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    // The stream is released into the call; the argument true makes the framework delete it when
    // it creates no reader, so it is freed either way.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return refuse ("is a damaged " + name + " file");

    // For Ogg Vorbis this is the only test against the channel and rate limits, since the link
    // check merely compares the links with each other.
    if (const auto bad = describeBadFormat (name, (juce::int64) reader->numChannels, reader->sampleRate); bad.isNotEmpty())
        return refuse (bad);

    reader->lengthInSamples = juce::jmax ((juce::int64) 0, reader->lengthInSamples);
    return { std::move (reader), {} };
}

//==============================================================================
void appendLittleEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    // Lowest byte first: 44100 (0xac44) in 4 bytes becomes 44 ac 00 00.
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

Opened openWav (std::unique_ptr<juce::InputStream> stream, juce::int64 fileSize, bool isRF64)
{
    const juce::String name ("WAV");
    // Reused for chunk headers and bodies alike; the longest read into it is 40 bytes of a format
    // chunk.
    uint8_t bytes[40];

    bool haveFormat = false;
    int formatTag = 0, channels = 0, bits = 0, blockAlign = 0;
    juce::uint32 rate = 0;
    juce::int64 ds64DataSize = -1;

    // Only the chunks that matter are read; the others are stepped over, however many there are.
    for (juce::int64 position = 12; position + 8 <= fileSize;)
    {
        if (! readAt (*stream, position, bytes, 8))
            break;

        // Taken out before the reads below overwrite the buffer, and kept in 64 bits so that
        // adding a 32-bit size to a position cannot wrap.
        const auto size = (juce::int64) littleEndian32 (bytes + 4);
        const auto body = position + 8;

        // The 64-bit data size lies at byte 8 of the chunk body, after the 64-bit RIFF size, low
        // half first.
        if (isChunk (bytes, "ds64") && size >= 28 && readAt (*stream, body, bytes, 24))
        {
            ds64DataSize = (juce::int64) (littleEndian32 (bytes + 8) | ((juce::uint64) littleEndian32 (bytes + 12) << 32));
        }
        else if (isChunk (bytes, "fmt "))
        {
            // The first 16 bytes are common to all format chunks; up to 40 are read because the
            // extensible form keeps its sub-format at byte 24.
            if (size < 16 || ! readAt (*stream, body, bytes, (int) juce::jmin ((juce::int64) 40, size)))
                return refuse ("is a WAV file whose format chunk is cut short");

            formatTag = littleEndian16 (bytes);
            channels = littleEndian16 (bytes + 2);
            rate = littleEndian32 (bytes + 4);
            blockAlign = littleEndian16 (bytes + 12);
            bits = littleEndian16 (bytes + 14);

            // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes say PCM (1) or float (3).
            if (formatTag == 0xfffe)
                formatTag = size >= 40 ? littleEndian16 (bytes + 24) : 0;

            haveFormat = true;
        }
        else if (isChunk (bytes, "data"))
        {
            if (! haveFormat)
                return refuse ("is a WAV file without a format before its sound data");

            if (formatTag != 1 && formatTag != 3)
                return refuse ("is a compressed WAV file (format " + juce::String (formatTag) + "), which this program does not read");

            if (const auto bad = describeBadFormat (name, channels, (double) rate); bad.isNotEmpty())
                return refuse (bad);

            const bool validBits = formatTag == 3 ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (! validBits)
                return refuse ("is a WAV file with " + juce::String (bits) + (formatTag == 3 ? "-bit floating-point" : "-bit")
                               + " samples, which this program does not read");

            // The bit check leaves only multiples of 8, so this is exact and at least 1, and the
            // remainder taken below never divides by zero. Two channels of 16 bits give 4.
            const auto frameSize = channels * bits / 8;
            if (blockAlign != frameSize)
                return refuse ("is a WAV file whose header contradicts itself (" + juce::String (blockAlign)
                               + " bytes per frame for " + juce::String (channels) + " channels of "
                               + juce::String (bits) + " bits)");

            // The length a header claims counts only as far as the file holds the data.
            auto claimed = size;
            // RF64 puts 0xffffffff in the 32-bit field and the real size in ds64. The test for 0
            // or more rules out both a missing ds64 chunk (-1) and a 64-bit size that turns
            // negative when signed.
            if (isRF64 && size == 0xffffffff && ds64DataSize >= 0)
                claimed = ds64DataSize;

            // The loop condition keeps body within the file, so this is not negative. If a chunk
            // claims 1000 bytes and the file holds 403, 4-byte frames leave 400: the broken last
            // frame is dropped.
            const auto held = juce::jmin (claimed, fileSize - body);
            const auto dataBytes = held - held % frameSize;

            // Tested before the casts below, which would otherwise cut the sizes to their low 32
            // bits.
            if (dataBytes > maximumDataBytes)
                return refuse ("holds more than 4 GB of sound data, which this program does not read");

            juce::MemoryOutputStream header;
            header.write ("RIFF", 4);
            // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and
            // 8 for the data chunk's header make 36.
            appendLittleEndian (header, (juce::uint32) (36 + dataBytes), 4);
            header.write ("WAVEfmt ", 8);
            appendLittleEndian (header, 16, 4);
            appendLittleEndian (header, (juce::uint32) formatTag, 2);
            appendLittleEndian (header, (juce::uint32) channels, 2);
            appendLittleEndian (header, rate, 4);
            // Bytes per second. At most 1000000 Hz times 256 bytes (64 channels of 32 bits), which
            // fits in 32 bits.
            appendLittleEndian (header, rate * (juce::uint32) frameSize, 4);
            appendLittleEndian (header, (juce::uint32) frameSize, 2);
            appendLittleEndian (header, (juce::uint32) bits, 2);
            header.write ("data", 4);
            appendLittleEndian (header, (juce::uint32) dataBytes, 4);

            juce::WavAudioFormat format;
            return openWithFormat (format, std::make_unique<HeaderThenData> (header.getMemoryBlock(), std::move (stream), body, dataBytes), name);
        }

        // Chunks are padded to an even length: a body at 44 with size 5 puts the next chunk at 50.
        // Each round moves on by at least 8 bytes, so the walk ends even when sizes are 0.
        position = body + size + (size & 1);
    }

    return refuse ("is a WAV file without sound data");
}

//==============================================================================
/** The 80-bit extended float of an AIFF sample rate. */
double readExtended (const uint8_t* p)
{
    // The lower 15 bits of the first two bytes are the exponent, biased by 16383; the 64-bit
    // mantissa holds its whole part in the top bit, hence the further 63. For 40 0e ac 44 and six
    // zero bytes, the exponent is 16398 and the mantissa 0xac44 shifted up by 48, so scaling by
    // 2^-48 gives 44100.
    const auto exponent = (int) (bigEndian16 (p) & 0x7fff);
    const auto mantissa = ((juce::uint64) bigEndian32 (p + 2) << 32) | bigEndian32 (p + 6);
    const auto value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

/** A whole number of hertz from 1 to below 2^30 as an 80-bit extended float. */
void writeExtended (juce::MemoryOutputStream& out, juce::uint32 rate)
{
    // Finds the highest set bit, 15 for 44100. A rate of 0 would also give 0 and be written
    // wrongly, which is why the rate must be at least 1.
    int exponent = 0;
    while ((rate >> (exponent + 1)) != 0)
        ++exponent;

    const auto field = (juce::uint32) (16383 + exponent);
    out.writeByte ((char) ((field >> 8) & 0x7f));
    out.writeByte ((char) (field & 0xff));

    // Brings the highest set bit to bit 63, as this format stores the leading 1 explicitly. 44100
    // shifted by 48 gives the bytes ac 44 and six zeros, the reverse of readExtended.
    const auto mantissa = (juce::uint64) rate << (63 - exponent);
    for (int shift = 56; shift >= 0; shift -= 8)
        out.writeByte ((char) ((mantissa >> shift) & 0xff));
}

void appendBigEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    // Highest byte first: 44100 in 4 bytes becomes 00 00 ac 44.
    for (int i = bytes; --i >= 0;)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

Opened openAiff (std::unique_ptr<juce::InputStream> stream, juce::int64 fileSize, bool isAifc)
{
    const juce::String name ("AIFF");
    uint8_t bytes[32];

    bool haveCommon = false;
    int channels = 0, bits = 0;
    juce::uint32 frames = 0;
    double rate = 0.0;
    // Stays "NONE" for plain AIFF, and for an AIFC format chunk too short to name a type; both are
    // then read as big-endian whole numbers.
    char compression[5] = "NONE";

    for (juce::int64 position = 12; position + 8 <= fileSize;)
    {
        if (! readAt (*stream, position, bytes, 8))
            break;

        const auto size = (juce::int64) bigEndian32 (bytes + 4);
        const auto body = position + 8;

        if (isChunk (bytes, "COMM"))
        {
            // 18 bytes hold channels, frames, bits and rate; an AIFC chunk adds the 4-byte
            // compression type.
            if (size < 18 || ! readAt (*stream, body, bytes, (int) juce::jmin ((juce::int64) 22, size)))
                return refuse ("is an AIFF file whose format chunk is cut short");

            channels = (int) (juce::int16) bigEndian16 (bytes);
            frames = bigEndian32 (bytes + 2);
            bits = (int) (juce::int16) bigEndian16 (bytes + 6);
            rate = readExtended (bytes + 8);

            if (isAifc && size >= 22)
                std::memcpy (compression, bytes + 18, 4);

            haveCommon = true;
        }
        else if (isChunk (bytes, "SSND"))
        {
            if (! haveCommon)
                return refuse ("is an AIFF file without a format before its sound data");

            const juce::String type (compression, 4);
            const bool isFloat = type == "fl32" || type == "FL32";
            const bool littleEndian = type == "sowt";

            if (! isFloat && ! littleEndian && type != "NONE" && type != "twos")
                return refuse ("is a compressed AIFF file (" + type + "), which this program does not read");

            if (const auto bad = describeBadFormat (name, channels, rate); bad.isNotEmpty())
                return refuse (bad);

            const bool validBits = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (! validBits)
                return refuse ("is an AIFF file with " + juce::String (bits) + " bits per sample, which this program does not read");

            // The chunk body opens with a 4-byte offset to the first sample and a 4-byte block
            // size, so samples start 8 bytes in at the earliest.
            if (size < 8 || ! readAt (*stream, body, bytes, 8))
                return refuse ("is an AIFF file whose sound data is cut short");

            // The length counts only as far as the chunk and the file hold the data.
            const auto frameSize = channels * bits / 8;
            const auto dataStart = body + 8 + (juce::int64) bigEndian32 (bytes);
            // An offset pointing past the end gives 0 instead of a negative length. With samples
            // starting at 62, a chunk ending at 4062 and a file of 3062 bytes, 3000 bytes are
            // held; at 4 bytes per frame that is 750 frames, even if the header says 1000.
            const auto held = juce::jmax ((juce::int64) 0, juce::jmin (body + size, fileSize) - dataStart);
            const auto heldFrames = juce::jmin ((juce::int64) frames, held / frameSize);
            const auto dataBytes = heldFrames * frameSize;

            if (dataBytes > maximumDataBytes)
                return refuse ("holds more than 4 GB of sound data, which this program does not read");

            // The framework reads whole hertz.
            const auto wholeRate = (juce::uint32) std::llround (rate);
            // Only AIFC can name a sample layout, so float and little-endian samples need it.
            // Big-endian whole numbers, marked "NONE" or "twos", go out as plain AIFF.
            const bool rebuiltAsAifc = isFloat || littleEndian;

            juce::MemoryOutputStream header;
            header.write ("FORM", 4);
            // The size after "FORM" covers the form type (4), the format chunk with its header,
            // the 16 bytes before the samples, and the samples. The AIFC format chunk has 24
            // bytes: the usual 18, 4 for the type and 2 for the empty name.
            appendBigEndian (header, (juce::uint32) (4 + (8 + (rebuiltAsAifc ? 24 : 18)) + (8 + 8) + dataBytes), 4);
            header.write (rebuiltAsAifc ? "AIFC" : "AIFF", 4);
            header.write ("COMM", 4);
            appendBigEndian (header, rebuiltAsAifc ? 24 : 18, 4);
            appendBigEndian (header, (juce::uint32) channels, 2);
            appendBigEndian (header, (juce::uint32) heldFrames, 4);
            appendBigEndian (header, (juce::uint32) bits, 2);
            writeExtended (header, wholeRate);

            if (rebuiltAsAifc)
            {
                header.write (isFloat ? "fl32" : "sowt", 4);
                appendBigEndian (header, 0, 2);   // an empty name, padded
            }

            header.write ("SSND", 4);
            // The 8 counts the offset and block size, both written as 0 because HeaderThenData
            // starts the data right at the first sample.
            appendBigEndian (header, (juce::uint32) (8 + dataBytes), 4);
            appendBigEndian (header, 0, 4);
            appendBigEndian (header, 0, 4);

            juce::AiffAudioFormat format;
            return openWithFormat (format, std::make_unique<HeaderThenData> (header.getMemoryBlock(), std::move (stream), dataStart, dataBytes), name);
        }

        // Odd-sized chunks are followed by a padding byte, as in WAV.
        position = body + size + (size & 1);
    }

    return refuse ("is an AIFF file without sound data");
}

//==============================================================================
Opened openFlac (std::unique_ptr<juce::InputStream> stream, juce::int64 fileSize)
{
    // The stream information block must come first: 34 bytes after its 4-byte header.
    uint8_t info[38];
    // Reading starts behind the 4-byte "fLaC" mark. The low seven bits are the block type, 0 for
    // stream information; the top bit only marks the last metadata block and is masked off.
    if (! readAt (*stream, 4, info, 38) || (info[0] & 0x7f) != 0)
        return refuse ("is a FLAC file without stream information");

    const auto* p = info + 4;
    const auto maxBlock = bigEndian16 (p + 2);
    // The rate is 20 bits wide and ends in the middle of p[12]. For 0a c4 and a high half of 4 the
    // parts are 0xa000, 0xc40 and 4, together 0xac44 or 44100.
    const auto rate = (juce::uint32) ((p[10] << 12) | (p[11] << 4) | (p[12] >> 4));
    const auto channels = ((p[12] >> 1) & 0x07) + 1;
    // Five bits across two bytes, stored as one less than the depth: 0 from p[12] and 15 from
    // p[13] mean 16 bits. The channel count above is stored one less in the same way, so it lies
    // between 1 and 8.
    const auto bits = (((p[12] & 0x01) << 4) | (p[13] >> 4)) + 1;

    if (const auto bad = describeBadFormat ("FLAC", channels, (double) rate); bad.isNotEmpty())
        return refuse (bad);

    // FLAC allows no sample depth below 4 bits and no block size below 16.
    if (bits < 4 || maxBlock < 16)
        return refuse ("is a damaged FLAC file");

    // The header check has moved the stream, so it goes back to the start before the reader takes
    // it over.
    stream->setPosition (0);
    auto reader = std::make_unique<FlacFileReader> (stream.release());

    if (! reader->isValid())
        return refuse ("is a damaged FLAC file");

    // A file of 1000 bytes can claim at most 8192000 frames; a negative length becomes 0.
    reader->lengthInSamples = juce::jlimit ((juce::int64) 0, fileSize * maximumFramesPerCompressedByte, reader->lengthInSamples);
    return { std::move (reader), {} };
}

//==============================================================================
// libvorbisfile reading a juce::InputStream.
size_t readOgg (void* destination, size_t size, size_t count, void* stream)
{
    // Works like fread: the result counts items, not bytes. Capping a request at 1 MiB keeps it
    // within an int, a failed read gives 0, and an item size of 0 does not divide by zero.
    const auto wanted = juce::jmin (size * count, (size_t) (1 << 20));
    return (size_t) juce::jmax (0, static_cast<juce::InputStream*> (stream)->read (destination, (int) wanted)) / juce::jmax ((size_t) 1, size);
}

int seekOgg (void* stream, ogg_int64_t offset, int whence)
{
    auto& input = *static_cast<juce::InputStream*> (stream);
    // For SEEK_END the offset is added to the total length, so callers pass 0 or a negative number
    // to land inside the stream.
    const auto base = whence == SEEK_CUR ? input.getPosition() : whence == SEEK_END ? input.getTotalLength() : 0;
    return input.setPosition (base + offset) ? 0 : -1;
}

long tellOgg (void* stream)
{
    return (long) static_cast<juce::InputStream*> (stream)->getPosition();
}

/** Empty when every link of the stream has the channels and rate of the first; a chained file
    whose links differ would have the framework's reader copy channels a later link lacks. */
juce::String describeBadOggLinks (juce::InputStream& stream)
{
    stream.setPosition (0);
    OggVorbis_File file {};
    // No close function is given, so ov_clear leaves the stream open for its owner, openOggVorbis,
    // which reads it again.
    const ov_callbacks callbacks { readOgg, seekOgg, nullptr, tellOgg };

    if (ov_open_callbacks (&stream, &file, nullptr, 0, callbacks) < 0)
        return "is a damaged Ogg Vorbis file";

    juce::String problem;
    const auto* first = ov_info (&file, 0);

    for (long link = 0; first != nullptr && link < ov_streams (&file) && problem.isEmpty(); ++link)
        if (const auto* info = ov_info (&file, (int) link); info == nullptr || info->channels != first->channels || info->rate != first->rate)
            problem = "is an Ogg Vorbis file whose parts differ in channels or rate, which this program does not read";

    if (first == nullptr)
        problem = "is a damaged Ogg Vorbis file";

    // Frees the decoder's state on each path after a successful open, which is why the checks
    // above set problem instead of returning.
    ov_clear (&file);
    return problem;
}

Opened openOggVorbis (std::unique_ptr<juce::InputStream> stream, juce::int64 fileSize)
{
    // Done while this function still owns the stream; it is then rewound, because the check leaves
    // it at an arbitrary place.
    if (const auto bad = describeBadOggLinks (*stream); bad.isNotEmpty())
        return refuse (bad);

    stream->setPosition (0);
    juce::OggVorbisAudioFormat format;
    auto opened = openWithFormat (format, std::move (stream), "Ogg Vorbis");

    if (opened.reader != nullptr)
        opened.reader->lengthInSamples = juce::jmin (opened.reader->lengthInSamples, fileSize * maximumFramesPerCompressedByte);

    return opened;
}
} // namespace

//==============================================================================
SoundFileCheck::Opened SoundFileCheck::open (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return refuse ("cannot be opened");

    // A stream of unknown length reports a negative total and is refused by the size test below.
    const auto fileSize = stream->getTotalLength();
    uint8_t start[12] = {};

    if (fileSize < 12 || ! readAt (*stream, 0, start, 12))
        return refuse ("is too short to be a sound file");

    // Bytes 4 to 7 hold the container's own size, which is not consulted; the lengths are bounded
    // by fileSize instead.
    if ((isChunk (start, "RIFF") || isChunk (start, "RF64")) && isChunk (start + 8, "WAVE"))
        return openWav (std::move (stream), fileSize, isChunk (start, "RF64"));

    if (isChunk (start, "FORM") && (isChunk (start + 8, "AIFF") || isChunk (start + 8, "AIFC")))
        return openAiff (std::move (stream), fileSize, isChunk (start + 8, "AIFC"));

    if (isChunk (start, "fLaC"))
        return openFlac (std::move (stream), fileSize);

    if (isChunk (start, "OggS"))
        return openOggVorbis (std::move (stream), fileSize);

    return refuse ("is not a sound file this program reads (WAV, AIFF, FLAC or Ogg Vorbis)");
}
