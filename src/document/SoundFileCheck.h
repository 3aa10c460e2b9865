#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens sound files by their content, after checking their header here.

    The framework's readers trust what a header says: a WAV or AIFF header can make them divide by
    zero (0 bits per sample), index past their buffers or size buffers by a length the file does
    not hold, and the framework offers a file to every format whatever its name. Here the format is
    told from the file's first bytes, and:
    - a WAV or AIFF file is read through a header rebuilt from the values checked here (channels,
      rate, sample format, and a length bounded by the sound data the file holds), so the
      framework's reader never sees the original header or its other chunks;
    - a FLAC file is read by FlacFileReader over libFLAC, an Ogg Vorbis file by the framework's
      reader over libvorbis once every part of it is known to have the same channels and rate;
      both have their stream headers checked and their lengths bounded by what their bytes could
      hold at the formats' best compression.
    Anything else is refused with a sentence saying why.
*/
namespace SoundFileCheck
{
    /** Refused beyond these: no sound this program plays has more. */
    constexpr int maximumChannels = 64;
    constexpr double maximumSampleRate = 1.0e6;

    /** What opening gave: a reader, or a sentence that completes "The sound ... ". */
    struct Opened
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::String problem;
    };

    /** Opens the sound in the stream (which must know its length and be able to seek). */
    Opened open (std::unique_ptr<juce::InputStream> stream);
}
