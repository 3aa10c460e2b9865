// The gesture list beside the program's own canvas, in its main window on the X display: a press
// brings the gesture into the canvas's view, and rows dragged with the real pointer (X input
// events) are copied where they are dropped on the canvas's parameter strip.
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "app/ScribtoneApp.h"
#include "canvas/DisplayArea.h"
#include "canvas/GestureList.h"
#include "canvas/SyntheticMouse.h"
#include "document/AudioMediator.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"

namespace
{
/** The whole program started in this process, main window included. */
struct ProgramWithList : ::testing::Test
{
    void SetUp() override
    {
        if (! isDisplayAvailable())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        app = std::make_unique<ScribtoneApp>();
        app->initialise ({});
        hub = ScribtoneApp::getAudioMediator();
        canvas = ScribtoneApp::getDisplayArea();
        ASSERT_NE (canvas, nullptr);

        // The list where the side bar shows it: at the left of the main content.
        content = ScribtoneApp::getMainWindow()->getMainContent();
        list = std::make_unique<GestureList> (*hub);
        content->addAndMakeVisible (*list);
        list->setBounds (0, 0, 260, 400);
        list->toFront (false);
        pumpMessages (200);
    }

    void TearDown() override
    {
        list.reset();
        if (app != nullptr)
            app->shutdown();
        app.reset();
    }

    Gesture* draw (float start, float length, float low, float high)
    {
        const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
        auto* gesture = hub->createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (start, low),
                                                                                   juce::Point<float> (start + length, high)));
        pumpMessages();
        return gesture;
    }

    GestureList::GestureListModel::ListItem* row (int number)
    {
        pumpMessages();
        return dynamic_cast<GestureList::GestureListModel::ListItem*> (list->getListBox().getComponentForRowNumber (number));
    }

    /** Moves the real pointer (X input events) and lets the program see it. */
    static void pointer (const juce::String& action)
    {
        juce::ChildProcess xdotool;
        ASSERT_TRUE (xdotool.start ("xdotool " + action));
        xdotool.waitForProcessToFinish (5000);
        pumpMessages (60);
    }

    std::unique_ptr<ScribtoneApp> app;
    AudioMediator* hub = nullptr;
    DisplayArea* canvas = nullptr;
    MainContentComponent* content = nullptr;
    std::unique_ptr<GestureList> list;
};
} // namespace

TEST_F (ProgramWithList, APressOnAGestureOutOfSightBringsItIntoTheCanvas)
{
    auto* gesture = draw (100.0f, 2.0f, 60.0f, 64.0f);
    ASSERT_NE (gesture, nullptr);
    auto* gestures = canvas->getDisplayGestures();
    gestures->setVisibleArea ({ 0.0f, 40.0f, 25.0f, 40.0f });
    hub->setCurrentGesture (nullptr);

    ASSERT_NE (row (0), nullptr);
    SyntheticMouse mouse (*row (0));
    mouse.press ({ 240.0f, 13.0f });
    mouse.release ({ 240.0f, 13.0f });

    EXPECT_EQ (hub->getCurrentGesture(), gesture);
    EXPECT_EQ (gestures->getVisibleArea(), juce::Rectangle<float> (98.0f, 56.0f, 6.0f, 12.0f));

    // in sight already: the view stays
    mouse.press ({ 240.0f, 13.0f });
    mouse.release ({ 240.0f, 13.0f });
    EXPECT_EQ (gestures->getVisibleArea(), juce::Rectangle<float> (98.0f, 56.0f, 6.0f, 12.0f));
}

TEST_F (ProgramWithList, TheStripFollowsTheCanvasToAGesturePressedInTheList)
{
    ASSERT_NE (draw (100.0f, 2.0f, 60.0f, 64.0f), nullptr);
    auto* gestures = canvas->getDisplayGestures();
    auto* strip = canvas->getDisplayPluginParam();
    gestures->setVisibleArea ({ 0.0f, 40.0f, 25.0f, 40.0f });

    ASSERT_NE (row (0), nullptr);
    SyntheticMouse mouse (*row (0));
    mouse.press ({ 240.0f, 13.0f });
    mouse.release ({ 240.0f, 13.0f });
    pumpMessages();

    const auto shown = gestures->getVisibleArea();
    ASSERT_EQ (shown.getX(), 98.0f);
    EXPECT_EQ (strip->getVisibleArea().getX(), shown.getX());
    EXPECT_EQ (strip->getVisibleArea().getWidth(), shown.getWidth());
}

TEST_F (ProgramWithList, RowsDraggedWithThePointerAreCopiedOnTheStrip)
{
    if (commandOutput ("command -v xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool";

    auto* gesture = draw (1.0f, 1.0f, 60.0f, 64.0f);
    draw (3.0f, 1.0f, 70.0f, 72.0f)->setGroup (2);
    pumpMessages();
    auto* strip = canvas->getDisplayPluginParam();
    strip->setVisibleArea ({ 0.0f, 0.0f, 10.0f, 1.0f });
    pumpMessages (100);

    // rows: "Group #2", then the ungrouped gesture
    ASSERT_NE (row (1), nullptr);
    ASSERT_EQ (row (1)->getGesture(), gesture);

    const auto rowPoint = [&] (int number) { return row (number)->getScreenBounds().getCentre().withX (row (number)->getScreenX() + 230); };
    const auto stripPoint = [&] (float seconds) { return strip->getScreenPosition() + juce::Point<int> ((int) (seconds / 10.0f * (float) strip->getWidth()), 100); };
    const auto dragFromTo = [&] (juce::Point<int> from, juce::Point<int> to)
    {
        // Other tests' windows come and go on a shared display: the program's is raised first.
        if (auto* peer = content->getTopLevelComponent()->getPeer())
            pointer ("windowraise " + juce::String ((juce::pointer_sized_int) peer->getNativeHandle()));
        pointer ("mousemove " + juce::String (from.x) + " " + juce::String (from.y));
        pointer ("mousedown 1");
        for (int step = 1; step <= 10; ++step)
        {
            const auto p = from + (to - from) * step / 10;
            pointer ("mousemove " + juce::String (p.x) + " " + juce::String (p.y));
        }
        pointer ("mouseup 1");
        pumpMessages (200);
    };

    const auto gesturesBefore = hub->getGestureComponents().size();
    // A drag that another test's window took on the way is tried once more.
    const auto dragCopying = [&] (juce::Point<int> from, juce::Point<int> to)
    {
        const auto before = hub->getGestureComponents().size();
        dragFromTo (from, to);
        if (hub->getGestureComponents().size() == before)
            dragFromTo (from, to);
    };
    dragCopying (rowPoint (1), stripPoint (6.0f));
    ASSERT_EQ (hub->getGestureComponents().size(), gesturesBefore + 1);
    auto* copy = hub->getGestureComponents().getLast();
    EXPECT_NEAR (copy->getCueTime(), 6.0, 0.05);
    EXPECT_DOUBLE_EQ (copy->getCentreMidics(), gesture->getCentreMidics());

    dragCopying (rowPoint (0), stripPoint (8.0f));
    ASSERT_EQ (hub->getGestureComponents().size(), gesturesBefore + 2);
    auto* groupCopy = hub->getGestureComponents().getLast();
    EXPECT_NEAR (groupCopy->getCueTime(), 8.0, 0.05);
    EXPECT_DOUBLE_EQ (groupCopy->getCentreMidics(), 71.0);
    EXPECT_GT (groupCopy->getGroup(), 0);
    EXPECT_NE (groupCopy->getGroup(), 2);
}
