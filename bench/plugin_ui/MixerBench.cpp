// The mixer's costs: opening it with 16 tracks of 4 plug-ins each, and adding a plug-in to a
// track while the piece plays, with the longest block the render took meanwhile (the budget of
// a block of 512 at 48 kHz is 10.67 ms; the target is under half of it).
#include <benchmark/benchmark.h>

#include "../engine/BenchmarkPiece.h"
#include "plugin_ui/MixTableWindow.h"
#include "tracks/InternalPluginFormat.h"

#include <atomic>
#include <thread>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

template <typename Condition>
bool pumpUntil (Condition condition, int milliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pump (1);
    return condition();
}

juce::PluginDescription internalType (const char* name)
{
    InternalPluginFormat format;
    for (const auto& type : format.getAllTypes())
        if (type.name == name)
            return type;
    return {};
}

/** The ParamZoo test plug-in as a VST3 (a real plug-in to load), or the built-in reverb when the
    test plug-ins are not built. */
juce::PluginDescription plugInToAdd()
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("TestPlugins").getChildFile ("ParamZoo.vst3");
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    if (file.isDirectory())
        format.findAllTypesForFile (found, file.getFullPathName());
    return found.isEmpty() ? internalType ("Reverb") : *found.getFirst();
}

/** The mixer with 16 tracks, each with its default gain and pan and a reverb and a noise gate. */
MixTableWindow::Ptr openMixer (int tracks)
{
    MixTableWindow::Ptr mixer (new MixTableWindow (ScribtoneApp::getPluginFormatManager(), ScribtoneApp::getDeviceManager()));
    for (int i = 2; i < tracks; ++i)
        mixer->addTrack (i);

    for (int i = 0; i < tracks; ++i)
    {
        auto& graph = mixer->getTrackEditor (i)->getGraph();
        graph.addPluginAt (internalType ("Reverb"), { 0.5, 0.5 });
        graph.addPluginAt (internalType ("NoiseGate"), { 0.5, 0.5 });
    }

    pumpUntil ([&]
    {
        for (int i = 0; i < tracks; ++i)
            if (mixer->getTrackEditor (i)->getChainEditor().getNumBlocks() < 6)
                return false;
        return true;
    });

    mixer->setSize (1400, 700);
    return mixer;
}

void paint (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}
} // namespace

/** From nothing to a painted mixer: the window, 16 strips and their graphs, 64 plug-ins created
    and shown as blocks. The framework scans the system's fonts once, for the first text it
    measures: the running program has measured its main window's texts long before a mixer of 16
    tracks is built, so that scan (some 40 ms) is done before the first open here. */
static void BM_MixerOpenSixteenTracksOfFourPlugIns (benchmark::State& state)
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    BenchmarkApplication app;
    juce::Image image (juce::Image::ARGB, 1400, 700, true);
    benchmark::DoNotOptimize (juce::Font (13.0f, juce::Font::bold).getStringWidthFloat ("Audio Input"));

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto mixer = openMixer (16);
        paint (*mixer, image);
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);

        state.PauseTiming();
        for (int i = mixer->getNumTracks(); --i >= 0;)
            mixer->removeTrack (i);
        mixer = nullptr;
        pump (50);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_MixerOpenSixteenTracksOfFourPlugIns)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);

/** Showing the mixer once it exists: laying out and painting 16 strips of 6 blocks each. */
static void BM_MixerShowSixteenTracksOfFourPlugIns (benchmark::State& state)
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    BenchmarkApplication app;
    auto mixer = openMixer (16);
    juce::Image image (juce::Image::ARGB, 1400, 700, true);
    int size = 0;

    for (auto _ : state)
    {
        mixer->setSize (1400 - (size++ & 1), 700);   // a new layout every time
        paint (*mixer, image);
    }

    for (int i = mixer->getNumTracks(); --i >= 0;)
        mixer->removeTrack (i);
}
BENCHMARK (BM_MixerShowSixteenTracksOfFourPlugIns)->Unit (benchmark::kMillisecond);

/** The strips alone, built for 16 tracks whose graphs and plug-ins exist already (as after a
    project is opened), laid out and painted. */
static void BM_MixerStripsForSixteenExistingTracks (benchmark::State& state)
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    BenchmarkApplication app;
    auto mixer = openMixer (16);
    juce::Image image (juce::Image::ARGB, 1400, 700, true);

    for (auto _ : state)
    {
        juce::Component column;
        column.setSize (1400, 700);
        juce::OwnedArray<TrackEditor> strips;

        for (int i = 0; i < mixer->getNumTracks(); ++i)
        {
            auto* strip = strips.add (new TrackEditor (ScribtoneApp::getDeviceManager(), BenchmarkApplication::player().getKnownPluginList(),
                                                       mixer->getTrackEditor (i)->getGraph(), i));
            column.addAndMakeVisible (strip);
            strip->setBounds (0, i * 700 / 16, 1400, 700 / 16);
        }

        paint (column, image);
    }

    for (int i = mixer->getNumTracks(); --i >= 0;)
        mixer->removeTrack (i);
}
BENCHMARK (BM_MixerStripsForSixteenExistingTracks)->Unit (benchmark::kMillisecond);

/** A plug-in added to a track while the piece plays: the time from the request to the plug-in
    wired into the chain (manual time), and the longest device block rendered meanwhile by a
    render thread running at the device's pace. */
static void BM_AddPlugInToAPlayingTrack (benchmark::State& state)
{
    BenchmarkApplication app;
    auto& player = BenchmarkApplication::player();
    BenchmarkApplication::makeSixtySecondPiece();
    const auto description = plugInToAdd();
    auto& graph = *player.getTrackGraph (0);

    player.setPlayPosition (0);
    player.setPlayState (SoundsPlayer::playing);

    std::atomic<bool> running { true };
    std::atomic<double> longestBlockMs { 0.0 };
    std::atomic<bool> measuring { false };
    const auto budgetMs = 1000.0 * BenchmarkApplication::blockSize / BenchmarkApplication::rate;

    std::thread render ([&]
    {
        juce::AudioBuffer<float> block (2, BenchmarkApplication::blockSize);
        auto next = juce::Time::getMillisecondCounterHiRes();

        while (running)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            player.getNextAudioBlock ({ &block, 0, BenchmarkApplication::blockSize });
            const auto took = juce::Time::getMillisecondCounterHiRes() - start;

            if (measuring && took > longestBlockMs)
                longestBlockMs = took;

            next += budgetMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
            else
                next = juce::Time::getMillisecondCounterHiRes();
        }
    });

    double longestOverall = 0.0;

    for (auto _ : state)
    {
        const auto nodes = graph.getAudioTrack().getNumNodes();
        longestBlockMs = 0.0;
        measuring = true;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        graph.addPluginAt (description, { 0.5, 0.5 });
        pumpUntil ([&] { return graph.getAudioTrack().getNumNodes() > nodes
                                && graph.getAudioTrack().getConnections().size() == (size_t) 2 * (size_t) (graph.getChainOrder().size() - 1); });
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);

        // A few more blocks with the new chain in place.
        pump (60);
        measuring = false;
        longestOverall = juce::jmax (longestOverall, longestBlockMs.load());

        state.PauseTiming();
        graph.removePluginNode (graph.getChainOrder()[graph.getChainOrder().size() - 2]);
        graph.rebuildChainConnections();
        pump (20);
        state.ResumeTiming();
    }

    running = false;
    render.join();
    player.setPlayState (SoundsPlayer::stopped);

    state.counters["longest_block_ms"] = longestOverall;
    state.counters["block_budget_ratio"] = longestOverall / budgetMs;
    state.SetLabel (description.name.toStdString());
}
BENCHMARK (BM_AddPlugInToAPlayingTrack)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);
