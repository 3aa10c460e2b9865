#include <gtest/gtest.h>

#include "engine/AllocationCounter.h"
#include "engine/AudioMeasures.h"
#include "engine/GestureAudioSource.h"
#include "engine/HelperTone.h"
#include "support/ScopedInstallFolder.h"
#include "tracks/AudioTrack.h"
#include "tracks/InternalPluginFormat.h"
#include "tracks/MixTableAudio.h"
#include "tracks/TrackGraphTestSupport.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> internalPlugin (InternalPluginFormat& format, const char* name)
{
    juce::PluginDescription description;
    description.name = name;
    juce::String error;
    return format.createInstanceFromDescription (description, 48000.0, 512, error);
}
} // namespace

TEST (RenderAllocations, NoneAfterWarmUpInAnyRender)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    {
        ScopedAllocationCount probe;
        juce::AudioBuffer<float> buffer (2, 64);
        auto boxed = std::make_unique<int> (1);
        ASSERT_GE (probe.get(), 2) << "the counter must see JUCE buffers and operator new";
    }
    {
        auto boxed = std::make_unique<int> (1);
        ScopedAllocationCount probe;
        boxed.reset();
        free (nullptr);
        ASSERT_EQ (probe.get(), 1) << "the counter must see memory given back, and only that";
    }

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Two tracks, one with every built-in processor in its chain, and voices of every kind.
    InternalPluginFormat format;
    MixTableAudio mix;
    AudioTrack plain, processed;
    wireTrack (plain);
    wireTrack (processed, internalPlugin (format, "Gain PlugIn"), internalPlugin (format, "Reverb"),
               internalPlugin (format, "NoiseGate"), internalPlugin (format, "Surround PlugIn"));
    mix.addInput (&plain);
    mix.addInput (&processed);
    mix.prepareToPlay (rate, blockSize);

    juce::OwnedArray<GestureAudioSource> voices;
    const char* files[] = { "Basic\\Sine.txt", "Basic\\Saw.txt", "Basic\\Square.txt", "Basic\\Expr.txt" };
    for (int i = 0; i < 64; ++i)
    {
        auto* voice = voices.add (new GestureAudioSource ("BasicOscillator", files[i % 4], i % 4 == 3 ? "sin(x)*0.5+sin(2*x)*0.25" : ""));
        voice->setCueLength (0.5 + 0.01 * i);
        (i % 2 == 0 ? plain : processed).addSource (voice);
    }

    HelperTone tone;
    tone.prepareToPlay (blockSize, rate);
    tone.start (440.0, 0.2f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto renderBlock = [&] (int index)
    {
        // Local times sweep through and past every span: onsets, glides, fades and tails.
        for (int v = 0; v < voices.size(); ++v)
            voices[v]->setHandOver (50.0 + (index + v) % 40, 0.5, std::fmod (index * 0.013 + v * 0.1, 1.6) - 0.3);

        if (index % 97 == 0)
            tone.setFrequency (300.0 + index % 500);

        mix.processBlock (block, midi);
        tone.getNextAudioBlock ({ &block, 0, blockSize });
    };

    for (int i = 0; i < 200; ++i)
        renderBlock (i);

    long allocations = 0;
    {
        ScopedAllocationCount counter;
        for (int i = 200; i < 3200; ++i)
            renderBlock (i);
        allocations = counter.get();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (audio_measures::allFinite (block));

    plain.removeAllSources();
    processed.removeAllSources();
}

TEST (RenderAllocations, NoneInTheFirstBlocksOfATrackAddedOrRebuiltWhilePlaying)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // A graph resizes its buffers in the first block that renders a new render sequence: a track
    // that joins a playing mix, or whose chain is built while it is in it, has them sized before
    // any block renders it.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    InternalPluginFormat format;
    MixTableAudio mix;
    AudioTrack playing;
    wireTrack (playing, internalPlugin (format, "Gain PlugIn"));
    mix.addInput (&playing);
    mix.prepareToPlay (rate, blockSize);

    GestureAudioSource voice ("BasicOscillator", "Basic\\Sine.txt", "");
    voice.setCueLength (10.0);
    playing.addSource (&voice);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int index = 0;
    const auto allocationsOfBlocks = [&] (int count)
    {
        ScopedAllocationCount counter;
        for (int i = 0; i < count; ++i, ++index)
        {
            voice.setHandOver (60.0, 0.5, 0.001 * index);
            mix.processBlock (block, midi);
        }
        return counter.get();
    };

    EXPECT_EQ (allocationsOfBlocks (1), 0);   // prepared before it played

    // A track added with its chain complete.
    AudioTrack added;
    wireTrack (added, internalPlugin (format, "Gain PlugIn"), internalPlugin (format, "Reverb"));
    mix.addInput (&added);
    EXPECT_EQ (allocationsOfBlocks (3), 0);

    // A track whose chain is built while it is in the mix: silent until it is complete.
    AudioTrack building;
    building.setChainBeingBuilt (true);
    mix.addInput (&building);
    GestureAudioSource voiceOnBuilding ("BasicOscillator", "Basic\\Sine.txt", "");
    voiceOnBuilding.setCueLength (10.0);
    building.addSource (&voiceOnBuilding);
    EXPECT_EQ (allocationsOfBlocks (2), 0);

    wireTrack (building, internalPlugin (format, "Gain PlugIn"));
    playing.removeSource (&voice);
    voiceOnBuilding.setHandOver (60.0, 0.5, 0.1);
    EXPECT_EQ (allocationsOfBlocks (2), 0);
    EXPECT_TRUE (block.hasBeenCleared() || block.getMagnitude (0, blockSize) == 0.0f) << "a chain being built is silent";

    building.setChainBeingBuilt (false);
    EXPECT_EQ (allocationsOfBlocks (3), 0);
    EXPECT_GT (block.getMagnitude (0, blockSize), 0.0f);

    // Taken out again: the blocks after allocate nothing either.
    mix.removeInput (&building);
    mix.removeInput (&added);
    EXPECT_EQ (allocationsOfBlocks (3), 0);

    building.removeAllSources();
    playing.removeAllSources();
}

TEST (RenderAllocations, NoneInTheBlocksAfterAPlayingTracksChainChanges)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // Every change of a chain gives the graph a new render sequence, whose buffers are sized in
    // the first block that renders it: a block added, moved or removed on a playing track has them
    // sized before the render's next block. (Built-in processors only: the factory plug-ins' own
    // wrapper allocates in every block.)
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    const ScopedInstallFolder withoutFactoryPlugins;
    graph_testing::PluginFormats formats;
    MixTableAudio mix;
    mix.prepareToPlay (rate, blockSize);

    graph_testing::BuiltGraph built (formats.manager, 0, 2);
    ASSERT_TRUE (built.ready);
    auto& graph = built.graph;
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return ! graph.getAudioTrack().isChainBeingBuilt(); }));
    mix.addInput (&graph.getAudioTrack());

    GestureAudioSource voice ("BasicOscillator", "Basic\\Sine.txt", "");
    voice.setCueLength (100.0);
    graph.getAudioTrack().addSource (&voice);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int index = 0;
    const auto allocationsOfBlocks = [&] (int count)
    {
        ScopedAllocationCount counter;
        for (int i = 0; i < count; ++i, ++index)
        {
            voice.setHandOver (60.0, 0.5, 0.0001 * index);
            mix.processBlock (block, midi);
        }
        return counter.get();
    };

    allocationsOfBlocks (3);
    ASSERT_EQ (allocationsOfBlocks (3), 0) << "playing before any change";

    // Each change, as the chain editor makes it, then whatever it left for the message loop.
    const auto afterChange = [&] (const char* change, int nodes)
    {
        EXPECT_TRUE (graph_testing::pumpUntil ([&] { return graph.getAudioTrack().getNumNodes() == nodes; })) << change;
        pumpMessages (30);
        EXPECT_EQ (allocationsOfBlocks (3), 0) << change;
        EXPECT_GT (block.getMagnitude (0, blockSize), 0.0f) << change << ": the track sounds through its chain";
    };

    graph.addPluginAt (graph_testing::internalType ("Reverb"), { 0.5, 0.5 });
    afterChange ("a reverb added", 3);
    graph.addPluginAt (graph_testing::internalType ("Gain PlugIn"), { 0.7, 0.5 });
    afterChange ("a gain added", 4);

    auto order = graph.getChainOrder();
    order.swap (1, 2);
    ASSERT_TRUE (graph.setChainOrder (order));
    afterChange ("the two moved", 4);

    graph.removePluginNode (order[1]);
    graph.rebuildChainConnections();
    afterChange ("one removed", 3);

    mix.removeInput (&graph.getAudioTrack());
    graph.getAudioTrack().removeAllSources();
}
