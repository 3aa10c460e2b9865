// Launching the automata from their window: the gestures the core's numbers ask for, in one new
// group and one undo step, and nothing at all when the automata refuse.
#include "app/MainContentComponent.h"
#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "support/MessageBoxes.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace
{
// Drives launches through the real window and its button, then judges them by the gestures, the
// undo history and the problem text the window reports.
struct AutomataLaunchFromView : ::testing::Test
{
    void SetUp() override
    {
        // TearDown still runs after a skip, with content and view unset, so it must not touch
        // them.
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        closeMessageBoxes();
        content = std::make_unique<MainContentComponent> (ScribtoneApp::getDeviceManager(), &hub);
        view = content->getAutomataSettingsView();
        hub.getGesturesTree();
        hub.setSelectedSound ({ "Basic/Sine.txt", ZebAssetManager::synthesis });
        // Whatever the preparation recorded is dropped, so that the undo steps the tests count
        // come from launches alone.
        undo.clearUndoHistory();
    }

    void TearDown() override
    {
        // The boxes that said why a launch made nothing.
        closeMessageBoxes();
    }

    /** Clicks "launch automata" and waits for the launch to finish. */
    void launch (const AutomataSettingsDefaults& settings)
    {
        view->setSettings (settings);
        pumpMessages();
        // triggerClick posts the click instead of performing it: the messages must be pumped
        // before isGenerating can tell anything.
        view->launchButton.triggerClick();
        pumpMessages();
        // Bounded to 400 rounds, so a launch that never finishes fails the check below and does
        // not hang the run.
        for (int waited = 0; waited < 400 && view->isGenerating(); ++waited)
            pumpMessages (25);
        // A failed ASSERT leaves this helper only; the calling test carries on with its own
        // checks.
        ASSERT_FALSE (view->isGenerating());
    }

    // The whole tree as text: a change to any stored property shows up in a comparison, not just a
    // change in the number of gestures.
    juce::String gesturesText() { return hub.getGesturesTree().toXmlString(); }

    // Declared first because hub and undo are fetched from ScribtoneApp while the members are
    // initialised. Members are destroyed in reverse, so content goes before app.
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    juce::UndoManager& undo = hub.getUndoManager();
    std::unique_ptr<MainContentComponent> content;
    AutomataSettingsView* view = nullptr;
};

// Start 0, pitch 60 and 0.5 per event are the base from which the tests derive their expected
// values; fields not set here keep their defaults.
AutomataSettingsDefaults constantFinite (const char* suite)
{
    AutomataSettingsDefaults settings;
    settings.suite = suite;
    settings.chosenLine = 0;
    settings.startingNoteMidics = 60.0f;
    settings.eventDuration = 0.5f;
    settings.startTime = 0.0f;
    return settings;
}
}

TEST_F (AutomataLaunchFromView, MakesTheGesturesTheNumbersAskForInOneNewGroupAndOneUndoStep)
{
    launch (constantFinite ("2 2 2"));

    // Held by reference, since the size checks further down expect this same list to follow later
    // launches and undos.
    const auto& gestures = hub.getGestureComponents();
    // Each number of the suite is a step between two notes, so three numbers give four gestures:
    // pitches 60, 62, 64 and 66 at times 0, 0.5, 1 and 1.5, each lasting 99% of its 0.5.
    ASSERT_EQ (gestures.size(), 4);

    const auto* layer = content->getDisplayArea()->getDisplayGestures();
    for (int i = 0; i < gestures.size(); ++i)
    {
        const auto* gesture = gestures[i];
        EXPECT_NEAR (gesture->getCueTime(), 0.5 * i, 1e-6);
        EXPECT_NEAR (gesture->getCueLength(), 0.495, 1e-6);
        // Equal pitch at both ends shows that the gesture is flat and does not glide towards the
        // next note.
        EXPECT_NEAR (gesture->getPitchAt (0.0), 60.0 + 2 * i, 1e-3);
        EXPECT_NEAR (gesture->getPitchAt (1.0), 60.0 + 2 * i, 1e-3);
        EXPECT_EQ (gesture->getGroup(), 1);
        // Being in the list is not enough: the gesture must also sit, visible, on the layer that
        // displays it.
        EXPECT_EQ (gesture->getParentComponent(), layer);
        EXPECT_TRUE (gesture->isVisible());
    }
    EXPECT_TRUE (view->getLastProblem().isEmpty());
    EXPECT_EQ (view->getGeneratedSuite(), (std::vector<int> { 2, 2, 2 }));

    // A second launch takes the next free group.
    launch (constantFinite ("1"));
    // A suite of one number adds two gestures, at indices 4 and 5.
    ASSERT_EQ (gestures.size(), 6);
    EXPECT_EQ (gestures[5]->getGroup(), 2);

    // One undo step per launch.
    undo.undo();
    EXPECT_EQ (gestures.size(), 4);
    undo.undo();
    EXPECT_EQ (gestures.size(), 0);
    // Nothing is left after two undos, so neither launch recorded a further step.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (AutomataLaunchFromView, WhatTheAutomataRefuseIsSaidInTheirWindowAndChangesNothing)
{
    // An accepted launch comes first, so that there are gestures and an undo step which a refused
    // launch could damage.
    launch (constantFinite ("1 2"));
    ASSERT_EQ (hub.getGestureComponents().size(), 3);
    const auto before = gesturesText();
    // Counted apart from the tree, because a refused launch could leave an empty undo step that
    // the text would not show.
    const auto undoSteps = undo.getUndoDescriptions().size();

    struct Case { const char* what; std::function<void (AutomataSettingsDefaults&)> change; };
    // Each case spoils settings that were accepted just above, so the refusal can be put down to
    // its change.
    const Case cases[] = {
        { "letters in the suite", [] (auto& s) { s.suite = "1 3 x"; } },
        { "an empty suite", [] (auto& s) { s.suite = ""; } },
        { "a finite line too far up", [] (auto& s) { s.chosenLine = -2; } },
        { "too much work", [] (auto& s) { s.suiteType = "PERIODIC"; s.chosenLine = 1000; s.howManyElements = 10000; } },
        { "too many events", [] (auto& s) { s.suiteType = "PERIODIC"; s.howManyElements = 5000; s.eventDuration = 0.01f; } },
        { "limits reversed", [] (auto& s) { s.lowestPitchOutput = 90.0f; s.highestPitchOutput = 30.0f; } },
    };

    for (const auto& c : cases)
    {
        auto settings = constantFinite ("1 2");
        c.change (settings);
        launch (settings);

        EXPECT_TRUE (view->getLastProblem().isNotEmpty()) << c.what;
        EXPECT_EQ (gesturesText(), before) << c.what;
        EXPECT_EQ (undo.getUndoDescriptions().size(), undoSteps) << c.what;
    }

    // Without a sound to draw with, the user is told instead of seeing nothing happen.
    hub.setSelectedSound ({ "Basic/Missing.txt", ZebAssetManager::synthesis });
    // These settings were accepted earlier, which leaves the missing sound as the cause. It comes
    // last because the cases above need a sound that exists.
    launch (constantFinite ("1 2"));
    EXPECT_TRUE (view->getLastProblem().startsWith ("The selected sound cannot be found")) << view->getLastProblem();
    EXPECT_EQ (hub.getGestureComponents().size(), 3);
}
