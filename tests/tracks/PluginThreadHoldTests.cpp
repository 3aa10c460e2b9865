// The factory plug-ins' instances are created and ended with their binary's own message thread
// stopped, and the thread runs again afterwards; a plug-in taken out of a track still ends.
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "tracks/PluginThreadHold.h"
#include "tracks/TrackGraphTestSupport.h"

#include <unistd.h>

namespace
{
/** The plug-ins' own message threads in this process. The framework's name for them is longer
    than the system takes, so they keep the process's name: they are the threads other than the
    first that have it (no other thread in these tests is left unnamed). */
int pluginMessageThreads()
{
    const auto processName = juce::File ("/proc/self/comm").loadFileAsString();
    const auto first = juce::String (getpid());
    int count = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getFileName() != first && task.getChildFile ("comm").loadFileAsString() == processName)
            ++count;
    return count;
}

/** Whether the plug-ins' threads come to `count`: a thread that was told to stop ends a moment
    after the framework has let it go. */
bool pluginMessageThreadsBecome (int count)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (pluginMessageThreads() != count && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    return pluginMessageThreads() == count;
}

juce::File factoryPlugin (const char* name)
{
    return FilterGraphFormat::getPlatformPluginsFolder().getChildFile (name);
}
} // namespace

TEST (PluginThreadHold, TheFactoryPluginsRunWithoutTheirThreadWhileHeld)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    const auto threadsBefore = pluginMessageThreads();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> gain;
    {
        // Held before the binary is loaded: the scan and the new instance find no thread running.
        const ScopedPluginThreadHold hold (factoryPlugin ("GainPlugin.vst3"));
        ASSERT_TRUE (hold.isHolding());
        format.findAllTypesForFile (types, factoryPlugin ("GainPlugin.vst3").getFullPathName());
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        gain = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (gain, nullptr) << error;
        EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore));

        // A hold within a hold, as a graph's restore makes them, changes nothing.
        const ScopedPluginThreadHold inner (*types[0]);
        EXPECT_TRUE (inner.isHolding());
    }

    EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore + 1)) << "the instance's binary runs its thread again";

    // The instance works as it did: half the gain halves the block.
    gain->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    graph_testing::findParameter (*gain, "Gain")->setValueNotifyingHost (0.25f);
    for (int i = 0; i < 3; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 1.0f, 512);
        gain->processBlock (block, midi);
    }
    EXPECT_NEAR (block.getSample (0, 511), 0.5f, 1.0e-4f);

    {
        const ScopedPluginThreadHold hold (gain->getPluginDescription());
        EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore));
        gain.reset();
    }

    // The last instance ended: its binary has no thread any more.
    EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore));

    // Built-in processors and files that offer no hold are left alone.
    EXPECT_FALSE (ScopedPluginThreadHold (graph_testing::internalType ("Reverb")).isHolding());
    EXPECT_FALSE (ScopedPluginThreadHold (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("none.vst3")).isHolding());
}

TEST (PluginThreadHold, APluginTakenOutOfAPlayingTrackEnds)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    const auto threadsBefore = pluginMessageThreads();
    graph_testing::PluginFormats formats;
    {
        graph_testing::BuiltGraph built (formats.manager);
        ASSERT_TRUE (built.ready);
        auto& track = built.graph.getAudioTrack();
        ASSERT_TRUE (graph_testing::pumpUntil ([&] { return ! track.isChainBeingBuilt(); }));
        EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore + 2)) << "the gain's and the pan's";

        // Rendered, so that the graph's render sequences hold the nodes as well.
        track.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        track.processBlock (block, midi);

        const auto gain = built.graph.getChainOrder()[1];
        ASSERT_EQ (built.graph.removePluginNode (gain), 1);
        built.graph.rebuildChainConnections();
        track.processBlock (block, midi);

        // The gain's binary has no instance left once it has ended.
        EXPECT_TRUE (graph_testing::pumpUntil ([&] { return pluginMessageThreads() == threadsBefore + 1; }));
        EXPECT_EQ (graph_testing::nodeNamesInChainOrder (built.graph), juce::StringArray ({ "Audio Input", "PanPlugin", "Audio Output" }));
    }

    // The graph gone, so is every plug-in it had.
    EXPECT_TRUE (pluginMessageThreadsBecome (threadsBefore));
}
