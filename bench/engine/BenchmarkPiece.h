#pragma once

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/FilterGraphFormat.h"

/** The program's services without a window, the engine prepared at 48 kHz in blocks of 512 and
    holding tracks 0 and 1 with their default chains (input, factory gain and pan, output; the
    benchmark runner's build places the plug-ins, and without them the chain is input to output). */
class BenchmarkApplication
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    BenchmarkApplication()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        application = std::make_unique<ScribtoneApp>();
        application->createServices();

        player().prepareToPlay (blockSize, rate);
        for (int number : { 0, 1 })
            waitForChain (*player().addTrack (number));
    }

    ~BenchmarkApplication() { application->destroyServices(); }

    static SoundsPlayer& player()   { return *ScribtoneApp::getSoundsPlayer(); }
    static AudioMediator& hub()     { return *ScribtoneApp::getAudioMediator(); }

    /** Lets the graph's plug-in creations arrive: the input and output nodes and one node for
        each factory plug-in that is installed (a chain never waits for a plug-in that is not). */
    static void waitForChain (AudioTrackGraph& graph)
    {
        int expected = 2;
        for (auto name : { "GainPlugin.vst3", "PanPlugin.vst3" })
            expected += FilterGraphFormat::getPlatformPluginsFolder().getChildFile (name).isDirectory() ? 1 : 0;

        for (int i = 0; i < 400 && graph.getAudioTrack().getNumNodes() < expected; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    /** Lets the engine build its schedule of the gestures, as the running program does soon after
        every change. */
    static void settle()
    {
        player().updateSchedule();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    /** The piece the playback benchmarks render: 16 gestures of every oscillator kind, all
        overlapping in the middle, alternately on tracks 0 and 1, ending at 60 s. */
    static void makeSixtySecondPiece()
    {
        const char* sounds[] = { "Basic/Sine.txt", "Basic/Saw.txt", "Basic/Square.txt", "Basic/Expr.txt" };

        for (int i = 0; i < 16; ++i)
        {
            const auto start = 0.5f * (float) i, end = 60.0f - 0.5f * (float) i;
            auto* gesture = hub().createGesture ({ sounds[i % 4], ZebAssetManager::synthesis },
                                                 juce::Array<juce::Point<float>> (juce::Point<float> (start, 55.0f + (float) i),
                                                                                  juce::Point<float> (end, 60.0f + (float) i)));
            gesture->assignTrack (i % 2, false);
        }

        player().setPolyphony (16);
        settle();
    }

private:
    std::unique_ptr<ScribtoneApp> application;
};
