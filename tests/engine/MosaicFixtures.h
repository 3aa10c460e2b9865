#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/AudioMosaic.h"

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

/** Sounds made in code, readers over them, and analyses of them on a one-thread pool, for the
    tests of the analysed sample and its voice. */
namespace mosaic_fixtures
{
/** `seconds` of a signal at `rate`, the same in every channel: value (time in seconds). */
inline juce::AudioBuffer<float> makeSound (double rate, double seconds, const std::function<float (double)>& value,
                                           int channels = 1)
{
    const auto length = (int) std::lround (rate * seconds);
    juce::AudioBuffer<float> sound (channels, length);

    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            sound.setSample (c, i, value (i / rate));

    return sound;
}

inline std::function<float (double)> sine (double frequency, float amplitude = 0.5f)
{
    return [=] (double time) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * time); };
}

/** White noise from a fixed seed, so every run analyses the same sound. */
inline std::function<float (double)> noise (float amplitude = 0.5f, juce::int64 seed = 1)
{
    auto random = std::make_shared<juce::Random> (seed);
    return [=] (double) { return amplitude * (random->nextFloat() * 2.0f - 1.0f); };
}

inline std::function<float (double)> constant (float value)
{
    return [=] (double) { return value; };
}

/** The sounds one after another. */
inline juce::AudioBuffer<float> concatenate (std::initializer_list<juce::AudioBuffer<float>> parts)
{
    int length = 0, channels = 1;
    for (const auto& part : parts)
    {
        length += part.getNumSamples();
        channels = juce::jmax (channels, part.getNumChannels());
    }

    juce::AudioBuffer<float> whole (channels, length);
    whole.clear();
    int at = 0;
    for (const auto& part : parts)
    {
        for (int c = 0; c < part.getNumChannels(); ++c)
            whole.copyFrom (c, at, part, c, 0, part.getNumSamples());
        at += part.getNumSamples();
    }

    return whole;
}

/** A WAV file's bytes holding `sound`. */
inline juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& sound, double rate, int bits = 16)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream, rate, (unsigned int) sound.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            delete stream;
        else
            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }
    return bytes;
}

/** A reader of WAV bytes, as the hub makes for a file; null when they are not audio. */
inline std::unique_ptr<juce::AudioFormatReader> readerOf (const juce::MemoryBlock& bytes)
{
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (
        new juce::MemoryInputStream (bytes, true), true));
}

inline std::unique_ptr<juce::AudioFormatReader> readerOf (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

inline juce::File factorySound (const char* name)
{
    return juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("DefaultSounds").getChildFile (name);
}

/** Waits (without delivering messages) until the analysis has ended one way or the other. */
inline bool waitUntilSettled (const AudioMosaic& mosaic, int timeoutMs = 60000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto state = mosaic.getAnalysisState();
        if (state == AudioMosaic::Analysed || state == AudioMosaic::Failed)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}

/** Analyses sounds on a pool of its own, which outlives every holder it made. */
struct Analyser
{
    AudioMosaic::Ptr analyse (std::unique_ptr<juce::AudioFormatReader> reader, double analysisRate = 48000.0,
                              const juce::String& name = "sound.wav")
    {
        AudioMosaic::Ptr mosaic (new AudioMosaic (name, std::move (reader), pool, analysisRate));
        waitUntilSettled (*mosaic);
        made.add (mosaic);
        return mosaic;
    }

    AudioMosaic::Ptr analyse (const juce::AudioBuffer<float>& sound, double fileRate, double analysisRate = 48000.0)
    {
        return analyse (readerOf (wavBytes (sound, fileRate, 32)), analysisRate);
    }

    juce::ThreadPool pool { 1 };
    juce::ReferenceCountedArray<AudioMosaic> made;   // released before the pool
};

/** The regions' classes in order. */
inline std::vector<int> regionClasses (const AudioMosaic& mosaic)
{
    std::vector<int> classes;
    for (const auto* region : mosaic.getRegions())
        classes.push_back (region->regionClass);
    return classes;
}
} // namespace mosaic_fixtures
