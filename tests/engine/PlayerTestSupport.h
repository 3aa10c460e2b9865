#pragma once

#include "document/GestureTestSupport.h"
#include "engine/AudioMeasures.h"
#include "engine/SoundsPlayer.h"
#include "tracks/TrackGraphTestSupport.h"

/** A running application whose engine is prepared at 48 kHz in blocks of 512 and holds tracks 0
    and 1, each with its default chain (input, factory gain and pan, output) in place. */
struct PlayingDocument : GestureDocument
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    PlayingDocument()
    {
        player.prepareToPlay (blockSize, rate);
        for (int number : { 0, 1 })
            chainsReady = graph_testing::waitForDefaultChain (*player.addTrack (number)) && chainsReady;
    }

    /** Renders `blocks` device blocks in a row into one buffer. */
    juce::AudioBuffer<float> render (int blocks, int length = blockSize)
    {
        juce::AudioBuffer<float> output (2, blocks * length);
        juce::AudioBuffer<float> block (2, length);

        for (int i = 0; i < blocks; ++i)
        {
            player.getNextAudioBlock ({ &block, 0, length });
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, i * length, block, channel, 0, length);
        }
        return output;
    }

    /** The factory plug-in of that name on a track (the gain is node 3, the pan node 4). */
    juce::AudioProcessor* plugin (int trackNumber, const juce::String& name)
    {
        return graph_testing::processorNamed (*player.getTrackGraph (trackNumber), name);
    }

    /** Sets a factory plug-in's parameter by its normalised value. */
    void setPluginParameter (int trackNumber, const juce::String& pluginName, const juce::String& parameterName, float value)
    {
        auto* processor = plugin (trackNumber, pluginName);
        ASSERT_NE (processor, nullptr) << pluginName;
        auto* parameter = graph_testing::findParameter (*processor, parameterName);
        ASSERT_NE (parameter, nullptr) << parameterName;
        parameter->setValueNotifyingHost (value);
    }

    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    bool chainsReady = true;
};
