/*
 * Gives the framework the sound of a FLAC stream as floats, decoding one frame at a time. The
 * constructor opens the libFLAC decoder, whose metadata callback fills in the reader's format
 * fields, and the reader is valid only if that succeeds. After that, readSamples copies out of a
 * reservoir holding the last decoded frame and, when the wanted sample is not in it, asks for the
 * next frame or a seek. Both make libFLAC call back for bytes and then hand a frame to takeFrame,
 * which refills the reservoir.
 */
#include "document/FlacFileReader.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>
#include <limits>

// The libFLAC state and the one frame it last delivered. The callbacks are static because libFLAC
// is a C library: the `this` given at initialisation comes back to them as `data`.
struct FlacFileReader::Decoder
{
    explicit Decoder (FlacFileReader& ownerToUse) : owner (ownerToUse) {}

    ~Decoder()
    {
        if (flac != nullptr)
            FLAC__stream_decoder_delete (flac);
    }

    bool open()
    {
        flac = FLAC__stream_decoder_new();
        if (flac == nullptr)
            return false;

        if (FLAC__stream_decoder_init_stream (flac, readBytes, seekBytes, tellBytes, streamLength, atEnd,
                                              takeFrame, takeMetadata, noteError, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;

        // Metadata can end normally without a usable stream header. takeMetadata sets `channels`
        // only when it accepts one, so a count of 0 means there is no format to read by.
        return FLAC__stream_decoder_process_until_end_of_metadata (flac) && channels > 0;
    }

    /** Decodes the next frame into the reservoir; false at the end or on damage. */
    bool decodeNext()
    {
        // Moves the empty range to where the next frame is due, so that after a failed decode
        // readSamples still sees the right place to continue from. takeFrame replaces it with the
        // frame's own position.
        reservoirStart += reservoirLength;
        reservoirLength = 0;

        if (stopped || ! FLAC__stream_decoder_process_single (flac))
            return false;

        // libFLAC also reports success when it reaches the end of the stream without a frame, so
        // what counts is whether takeFrame filled the reservoir.
        return reservoirLength > 0;
    }

    /** Moves to a sample; false when the stream cannot go there. */
    bool seek (juce::int64 sample)
    {
        // Emptied first, so that the frame from before the seek cannot pass for its result.
        reservoirLength = 0;

        if (stopped || ! FLAC__stream_decoder_seek_absolute (flac, (FLAC__uint64) sample))
        {
            // A failed seek leaves the decoder unusable until it is flushed.
            FLAC__stream_decoder_flush (flac);
            return false;
        }

        // During the seek libFLAC already hands takeFrame the sound from the wanted sample on, so
        // no further decoding call is needed here.
        return reservoirLength > 0;
    }

    //==============================================================================
    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        auto& input = *static_cast<Decoder*> (data)->owner.input;
        // At most 1 MiB a call, which keeps the size within an int; libFLAC asks again for the
        // rest.
        const auto got = input.read (buffer, (int) juce::jmin (*bytes, (size_t) (1 << 20)));
        *bytes = (size_t) juce::jmax (0, got);
        // A failed read (a negative count) is reported as the end of the stream, like a count of
        // 0.
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        auto& input = *static_cast<Decoder*> (data)->owner.input;
        // Compared while still unsigned: an offset from a damaged file may not fit the signed type
        // it is then cast to.
        return offset <= (FLAC__uint64) input.getTotalLength() && input.setPosition ((juce::int64) offset)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = (FLAC__uint64) static_cast<Decoder*> (data)->owner.input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus streamLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
    {
        *length = (FLAC__uint64) static_cast<Decoder*> (data)->owner.input->getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* data)
    {
        return static_cast<Decoder*> (data)->owner.input->isExhausted();
    }

    static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
    {
        auto& self = *static_cast<Decoder*> (data);
        // The first accepted header counts. A later one would resize the reservoir and change the
        // format under a reader already in use.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || self.channels > 0)
            return;

        const auto& info = metadata->data.stream_info;
        if (info.channels < 1 || info.bits_per_sample < 4 || info.bits_per_sample > 32 || info.sample_rate == 0
            || info.max_blocksize < 16)
            return;

        self.channels = (int) info.channels;
        self.bits = (int) info.bits_per_sample;
        // Maps the full integer range to -1 ... 1: at 16 bits the scale is 2^-15, so -32768
        // becomes -1.0 and 16384 becomes 0.5.
        self.scale = (float) std::ldexp (1.0, 1 - self.bits);
        // Sized once for the largest block announced; takeFrame refuses a larger one, as it would
        // write past this buffer.
        self.reservoir.setSize (self.channels, (int) info.max_blocksize);

        auto& owner = self.owner;
        owner.sampleRate = (double) info.sample_rate;
        owner.numChannels = (unsigned int) info.channels;
        owner.bitsPerSample = info.bits_per_sample;
        owner.lengthInSamples = (juce::int64) juce::jmin (info.total_samples, (FLAC__uint64) std::numeric_limits<juce::int64>::max());
        // Tells callers that the int buffers readSamples fills in fact hold floats.
        owner.usesFloatingPointData = true;
    }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* data)
    {
        auto& self = *static_cast<Decoder*> (data);
        const auto& header = frame->header;

        // Only frames the stream header announced: anything else is damage, and the sound ends.
        if ((int) header.channels != self.channels || (int) header.bits_per_sample > self.bits
            || (int) header.blocksize > self.reservoir.getNumSamples())
        {
            // Nothing sets this back: from here on decodeNext and seek both fail, and readSamples
            // gives silence for whatever the reservoir does not hold.
            self.stopped = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // The position comes from the frame itself, not from what was asked for, so readSamples
        // notices a gap and seeks. A frame number counts blocks: frame 3 of 4096 samples starts at
        // 12288.
        self.reservoirStart = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                ? (juce::int64) header.number.sample_number
                                : (juce::int64) header.number.frame_number * (juce::int64) header.blocksize;
        self.reservoirLength = (int) header.blocksize;

        for (int c = 0; c < self.channels; ++c)
        {
            auto* out = self.reservoir.getWritePointer (c);
            for (int i = 0; i < self.reservoirLength; ++i)
                out[i] = (float) buffer[c][i] * self.scale;
        }

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
    {
        // libFLAC skips to the next frame it can decode.
    }

    //==============================================================================
    FlacFileReader& owner;
    FLAC__StreamDecoder* flac = nullptr;
    int channels = 0, bits = 0;
    float scale = 1.0f;
    juce::AudioBuffer<float> reservoir;
    juce::int64 reservoirStart = 0;
    int reservoirLength = 0;
    bool stopped = false;
};

//==============================================================================
FlacFileReader::FlacFileReader (juce::InputStream* stream)
    : juce::AudioFormatReader (stream, "FLAC file"),
      decoder (std::make_unique<Decoder> (*this))
{
    valid = decoder->open();
}

FlacFileReader::~FlacFileReader()
{
    // The decoder goes first, while the input stream its callbacks use, which the base class owns,
    // still exists.
    decoder.reset();
}

bool FlacFileReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    // With samples 0 to 4095 in the reservoir, a request for 100 samples from 4050 copies 46,
    // finds 4096 equal to the reservoir's end, decodes the next frame and copies the remaining 54.
    auto& d = *decoder;

    // Frames whose numbers contradict each other cannot make this loop for ever.
    int attemptsWithoutProgress = 0;

    while (numSamples > 0)
    {
        const auto reservoirEnd = d.reservoirStart + d.reservoirLength;

        if (startSampleInFile >= d.reservoirStart && startSampleInFile < reservoirEnd)
        {
            const auto offset = (int) (startSampleInFile - d.reservoirStart);
            const auto count = juce::jmin (numSamples, d.reservoirLength - offset);

            // Destinations beyond the file's channels repeat its last one, so a mono file fills
            // both sides of a stereo buffer. A null destination is one the caller does not want.
            for (int c = 0; c < numDestChannels; ++c)
                if (destSamples[c] != nullptr)
                    std::memcpy (reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer,
                                 d.reservoir.getReadPointer (juce::jmin (c, d.channels - 1), offset), (size_t) count * sizeof (float));

            startOffsetInDestBuffer += count;
            startSampleInFile += count;
            numSamples -= count;
            attemptsWithoutProgress = 0;
            continue;
        }

        // The order matters: a position past the end never reaches the decoder, and the ninth
        // attempt in a row that yields no sample gives up. Continuing at the reservoir's end
        // decodes onward, which spares a seek in ordinary playback.
        const bool decoded = startSampleInFile >= lengthInSamples || ++attemptsWithoutProgress > 8 ? false
                           : startSampleInFile == reservoirEnd     ? d.decodeNext()
                                                                   : d.seek (startSampleInFile);

        // Past the end, or where the stream cannot be decoded: silence.
        if (! decoded)
        {
            for (int c = 0; c < numDestChannels; ++c)
                if (destSamples[c] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer, numSamples);
            break;
        }
    }

    // True even after damage: the caller's buffer has been filled, with silence where there was no
    // sound.
    return true;
}
