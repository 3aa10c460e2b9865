#pragma once

#include <gtest/gtest.h>

#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "support/MessageLoop.h"
#include "support/TestApplication.h"
#include "support/TestSignals.h"

#include <atomic>
#include <utility>
#include <vector>

/** A running application (hub and engine, headless) whose document has an empty "Gestures" tree
    and no undo history, for tests that make gestures.
*/
struct GestureDocument : ::testing::Test
{
    GestureDocument()
    {
        hub.getGesturesTree();
        undo.clearUndoHistory();
    }

    ~GestureDocument() override { tempFolder.deleteRecursively(); }

    /** A sine sound as the synthesis library names it. */
    static AssetPath sine() { return { "Basic/Sine.txt", ZebAssetManager::synthesis }; }

    Gesture* draw (const AssetPath& sound, std::initializer_list<juce::Point<float>> points)
    {
        return hub.createGesture (sound, juce::Array<juce::Point<float>> (points));
    }

    /** Appends a tree to "Gestures" through the undo manager and returns the gesture built for it. */
    Gesture* add (const juce::ValueTree& tree)
    {
        hub.getGesturesTree().appendChild (tree, &undo);
        return hub.findGesture (juce::Uuid (Gesture::getGestureTreeUuid (tree)));
    }

    /** The whole document as text, to compare states tree for tree. */
    juce::String documentText() const { return hub.getDocumentTree().toXmlString(); }

    /** A 2 s sample at 44.1 kHz outside the resource folders, as a location-0 portable path. */
    juce::String writeSample (const juce::String& name = "tone.wav")
    {
        const auto file = tempFolder.getChildFile (name);
        writeSineWav (file, 44100.0, 2.0, 220.0);
        return "%*%/" + file.getFullPathName();
    }

    /** Keeps every thread of the hub's pool busy until it is let go, so that an analysis asked
        for meanwhile waits in the queue: the sample is certainly still being analysed, however
        fast the machine would have analysed it. */
    class PoolHold
    {
    public:
        explicit PoolHold (juce::ThreadPool& poolToHold) : pool (poolToHold)
        {
            const auto threads = pool.getNumThreads();
            for (int i = 0; i < threads; ++i)
                pool.addJob ([this] { ++holding; released.wait(); ++left; });

            for (int waited = 0; waited < 20000 && holding.load() < threads; ++waited)
                juce::Thread::sleep (1);
        }

        ~PoolHold()
        {
            // The jobs touch this object until they have left it.
            letGo();
            for (int waited = 0; waited < 20000 && left.load() < holding.load(); ++waited)
                juce::Thread::sleep (1);
        }

        void letGo() { released.signal(); }

    private:
        juce::ThreadPool& pool;
        std::atomic<int> holding { 0 }, left { 0 };
        juce::WaitableEvent released { true };
    };

    /** Gives a sample an analysis curve of (position, frequency) points and marks it analysed. */
    static void finishAnalysis (AudioMosaic& sample, std::initializer_list<std::pair<int, double>> curve, bool announce = true)
    {
        // The sample's own analysis runs in the background: let it end, then put this curve in
        // place of what it found.
        for (int waited = 0; waited < 60000 && sample.getAnalysisState() != AudioMosaic::Analysed
                             && sample.getAnalysisState() != AudioMosaic::Failed; ++waited)
            juce::Thread::sleep (1);

        sample.getPitchCurve().setPoints ({ curve.begin(), curve.end() });
        sample.setAnalysisState (AudioMosaic::Analysed);
        if (announce)
            sample.sendChangeMessage();
    }

    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    juce::UndoManager& undo = hub.getUndoManager();
    juce::File tempFolder = juce::File::createTempFile ("gestures");
};

inline std::vector<std::pair<double, double>> pointsOf (const Envelope<double, double>& curve)
{
    return curve.getPoints();
}

/** The (time, value) points stored in a curve child ("Pitch", "Amplitude"). */
inline std::vector<std::pair<double, double>> storedPoints (const juce::ValueTree& curveChild)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& point : curveChild)
        points.emplace_back ((double) point.getProperty (IDs::time), (double) point.getProperty (IDs::value));
    return points;
}

inline void expectPointsNear (const std::vector<std::pair<double, double>>& actual,
                              const std::vector<std::pair<double, double>>& expected, double tolerance = 1e-6)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR (actual[i].first, expected[i].first, tolerance) << "point " << i;
        EXPECT_NEAR (actual[i].second, expected[i].second, tolerance) << "point " << i;
    }
}
