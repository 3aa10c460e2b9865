// The default plug-ins of every track are real VST3 plug-ins, hosted through JUCE's VST3 format.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "document/ResourceFolders.h"

namespace
{
std::unique_ptr<juce::AudioPluginInstance> createDefaultPlugin (const juce::String& bundleName)
{
    const auto bundle = getCompiledPluginsFolder().getChildFile ("LINUX").getChildFile (bundleName);
    if (! bundle.isDirectory())
        return {};

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // The host adds a bypass parameter of its own, so parameters are found by name.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

/** Processes blocks of constant 1.0 in both channels and returns the last block. */
juce::AudioBuffer<float> processOnes (juce::AudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);
        processor.processBlock (buffer, midi);
    }
    return buffer;
}
} // namespace

TEST (DefaultTrackPlugins, GainScalesBothChannels)
{
    auto gain = createDefaultPlugin ("GainPlugin.vst3");
    ASSERT_NE (gain, nullptr) << "the build places GainPlugin.vst3 in CompiledPlugins/LINUX";
    gain->setPlayConfigDetails (2, 2, 48000.0, 512);
    gain->prepareToPlay (48000.0, 512);

    EXPECT_FLOAT_EQ (processOnes (*gain, 1).getSample (1, 511), 1.0f); // unity by default

    auto* parameter = findParameter (*gain, "Gain");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (0.25f); // 0.5 on its 0..2 range
    const auto out = processOnes (*gain, 3);
    EXPECT_NEAR (out.getSample (0, 100), 0.5f, 1e-5f);
    EXPECT_NEAR (out.getSample (1, 100), 0.5f, 1e-5f);
    gain->releaseResources();
}

TEST (DefaultTrackPlugins, PanFadesTheOtherSide)
{
    auto pan = createDefaultPlugin ("PanPlugin.vst3");
    ASSERT_NE (pan, nullptr);
    pan->setPlayConfigDetails (2, 2, 48000.0, 512);
    pan->prepareToPlay (48000.0, 512);

    const auto centre = processOnes (*pan, 1);
    EXPECT_FLOAT_EQ (centre.getSample (0, 10), 1.0f);
    EXPECT_FLOAT_EQ (centre.getSample (1, 10), 1.0f);

    auto* parameter = findParameter (*pan, "Pan");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (0.0f); // hard left
    const auto left = processOnes (*pan, 3);
    EXPECT_NEAR (left.getSample (0, 100), 1.0f, 1e-5f);
    EXPECT_NEAR (left.getSample (1, 100), 0.0f, 1e-5f);
    pan->releaseResources();
}
