/*
 * Checks the sounds, waveform texts and language files that come with the program. The sounds are
 * opened through the shared asset manager, which must return null for a file that holds no audio.
 */
#include <gtest/gtest.h>

#include "document/AssetPath.h"
#include "document/ResourceFolders.h"
#include "support/Fixtures.h"

TEST (FactoryMaterial, EveryFactorySoundReadsAndAFileThatIsNoSoundIsRefused)
{
    auto manager = ZebAssetManager::getShared();
    EXPECT_EQ (manager->createReaderFor (AssetPath { fixtureFile ("NotAudio.wav").getFullPathName(), ZebAssetManager::absolutePath }), nullptr);

    // Every user sees the factory sounds in the side bar: each of them is a sound.
    const auto sounds = juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("DefaultSounds").findChildFiles (juce::File::findFiles, false, "*");
    // Without this, a missing or empty folder would let the loop below pass with nothing checked.
    ASSERT_GE (sounds.size(), 5) << getDefaultSoundsFolder().getFullPathName();

    int mono = 0, stereo = 0;
    for (const auto& file : sounds)
    {
        // Only the file name is passed on; the folder comes from the location, so this also checks
        // where factory sounds are looked up.
        auto reader = manager->createReaderFor (AssetPath { file.getFileName(), ZebAssetManager::factorySounds });
        ASSERT_NE (reader, nullptr) << file.getFileName();
        // Each sound must last longer than half a second, for example more than 22050 samples at
        // 44100 Hz.
        EXPECT_GT (reader->lengthInSamples, reader->sampleRate / 2) << file.getFileName();
        (reader->numChannels == 1 ? mono : stereo)++;
    }
    EXPECT_GT (mono, 0);
    EXPECT_GT (stereo, 0);
}

TEST (FactoryMaterial, BasicWaveformsAndLanguageFilesArePresent)
{
    // The path is given with a backslash and must still be found.
    for (auto name : { "Saw.txt", "Sine.txt", "Square.txt", "Expr.txt" })
        EXPECT_TRUE (AssetPath::existsAsFile ({ juce::String ("Basic\\") + name, ZebAssetManager::synthesis })) << name;

    EXPECT_EQ (getSynthesisFolder().getChildFile ("Basic/Expr.txt").loadFileAsString(), "sin(x)");

    for (auto name : { "fr.txt", "gr.txt" })
        EXPECT_TRUE (getLanguagesFolder().getChildFile (name).existsAsFile()) << name;
}
