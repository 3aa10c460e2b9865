// A timer that watches the mouse runs only while the mouse is in use: tooltips still show on hover,
// and nothing polls while the mouse rests. The pointer is moved by X input events (xdotool), as a
// user moves it.
#include <gtest/gtest.h>

#include "app/MouseActivityTimer.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"

namespace
{
/** A window at the screen's top left holding one label with a tooltip. */
struct LabelWindow
{
    LabelWindow()
    {
        label.setTooltip ("What this is");
        window.setContentNonOwned (&label, false);
        window.setBounds (0, 0, 300, 200);
        window.setVisible (true);
        pumpMessagesUntil ([this] { return label.isShowing(); });
    }

    void moveMouseOver (juce::Component& target, int nudge = 0) const
    {
        const auto at = target.getScreenBounds().getCentre() + juce::Point<int> (nudge, 0);
        commandOutput ("xdotool mousemove " + juce::String (at.x) + " " + juce::String (at.y));
    }

    juce::Label label;
    juce::DocumentWindow window { "Tips", juce::Colours::grey, 0, true };
};

struct Ticks : juce::Timer
{
    void timerCallback() override { ++count; }
    int count = 0;
};
} // namespace

TEST (MouseActivityTimer, RunsFromAMouseMoveUntilTheMouseRests)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    LabelWindow place;
    Ticks ticks;
    MouseActivityTimer activity (ticks, 20, 300);
    EXPECT_TRUE (ticks.isTimerRunning()) << "it starts running";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! ticks.isTimerRunning(); })) << "and stops once the mouse has rested";

    // A move: the timer runs and ticks, then stops again with the mouse at rest.
    for (int attempt = 0; attempt < 5 && ! ticks.isTimerRunning(); ++attempt)
    {
        place.moveMouseOver (place.label, attempt % 2);
        pumpMessagesUntil ([&] { return ticks.isTimerRunning(); }, 500);
    }
    ASSERT_TRUE (ticks.isTimerRunning());
    const auto before = ticks.count;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ticks.count > before; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! ticks.isTimerRunning(); }));
}

TEST (MouseActivityTimer, ATooltipShowsOnHoverAndStaysWhileItsWindowStopsLooking)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    LabelWindow place;
    juce::TooltipWindow tips (nullptr, 100);
    auto& tipsTimer = MouseActivityTimer::timerOf (tips);
    MouseActivityTimer activity (tipsTimer, tipsTimer.getTimerInterval(), 600);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! tipsTimer.isTimerRunning(); })) << "nothing looks while the mouse rests";

    // Hovered, the label's tip shows after the window's delay.
    for (int attempt = 0; attempt < 5 && ! tips.isVisible(); ++attempt)
    {
        place.moveMouseOver (place.label, attempt % 2);
        pumpMessagesUntil ([&] { return tips.isVisible(); }, 1000);
    }
    ASSERT_TRUE (tips.isVisible());

    // The mouse rests: the tip stays up while nothing polls.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tipsTimer.isTimerRunning(); }));
    EXPECT_TRUE (tips.isVisible());

    // Moved off every window of the program, the tip goes.
    commandOutput ("xdotool mousemove 900 900");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tips.isVisible(); }));
}
