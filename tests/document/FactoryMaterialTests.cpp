#include <gtest/gtest.h>

#include "document/AssetPath.h"
#include "document/ResourceFolders.h"

TEST (FactoryMaterial, SoundsReadAndTheNonAudioFileIsRefused)
{
    auto manager = ZebAssetManager::getShared();
    const auto sounds = getDefaultSoundsFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_GE (sounds.size(), 5) << getDefaultSoundsFolder().getFullPathName();

    int mono = 0, stereo = 0;
    for (const auto& file : sounds)
    {
        auto reader = manager->createReaderFor (AssetPath { file.getFileName(), ZebAssetManager::factorySounds });
        if (file.getFileName() == "NotAudio.wav")
        {
            EXPECT_EQ (reader, nullptr);
            continue;
        }

        ASSERT_NE (reader, nullptr) << file.getFileName();
        EXPECT_GT (reader->lengthInSamples, reader->sampleRate / 2) << file.getFileName();
        (reader->numChannels == 1 ? mono : stereo)++;
    }
    EXPECT_GT (mono, 0);
    EXPECT_GT (stereo, 0);
}

TEST (FactoryMaterial, BasicWaveformsAndLanguageFilesArePresent)
{
    for (auto name : { "Saw.txt", "Sine.txt", "Square.txt", "Expr.txt" })
        EXPECT_TRUE (AssetPath::existsAsFile ({ juce::String ("Basic\\") + name, ZebAssetManager::synthesis })) << name;

    EXPECT_EQ (getSynthesisFolder().getChildFile ("Basic/Expr.txt").loadFileAsString(), "sin(x)");

    for (auto name : { "fr.txt", "gr.txt" })
        EXPECT_TRUE (getLanguagesFolder().getChildFile (name).existsAsFile()) << name;
}
