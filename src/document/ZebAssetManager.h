#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct AssetPath;

/** The shared audio format manager that reads sounds by their location, with JUCE's basic
    formats registered (for their names and extensions). One instance lives while anyone holds it
    (see getShared).
*/
class ZebAssetManager : public juce::AudioFormatManager
{
public:
    /** The resource folder a portable sound path is relative to. */
    enum Location
    {
        absolutePath = 0,
        factorySounds = 1,
        userSounds = 2,
        recordedSounds = 3,
        projectFiles = 4,
        documentation = 5,
        synthesis = 6,
        customEquations = 7,
        compiledPlugins = 8
    };

    ZebAssetManager();

    /** An audio reader for the sound, or null when the file is missing or no format reads it
        (`problem`, when given, then says why, completing "The sound ..."). The format is told by
        the file's content and its header checked first (SoundFileCheck). The caller owns the
        reader.
    */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (const AssetPath& asset, juce::String* problem = nullptr);

    /** The same for a file, and for a stream that knows its length and can seek; these hide the
        framework's own, which offer any file to every format unchecked. */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (const juce::File& file, juce::String* problem = nullptr);
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (std::unique_ptr<juce::InputStream> stream, juce::String* problem = nullptr);

    /** The process-wide instance, built on first request and destroyed with its last holder.
        May be called from any thread.
    */
    static std::shared_ptr<ZebAssetManager> getShared();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZebAssetManager)
};

/** The shared audio format manager that writes recordings and exports, with JUCE's basic
    formats; shared like ZebAssetManager.
*/
class MyAudioFormatManager : public juce::AudioFormatManager
{
public:
    MyAudioFormatManager();

    static std::shared_ptr<MyAudioFormatManager> getShared();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAudioFormatManager)
};
