// A window uncovered by another of the program's windows that closes outside the dispatch of the
// windowing system's events (as a file dialog, a menu or a combo box's list does) is drawn again
// at once, not only at the next move of the pointer.
#include <gtest/gtest.h>

#include "app/WindowEventCatchUp.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"

namespace
{
struct CountedWindow : juce::Component
{
    explicit CountedWindow (juce::Rectangle<int> area)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkslateblue);
    }

    int paints = 0;
};
} // namespace

TEST (WindowEventCatchUp, AWindowUncoveredByAWindowClosedFromAPostedCallbackIsDrawnAgain)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    CountedWindow below ({ 100, 100, 300, 300 });
    WindowEventCatchUp catchUp (below);

    // Closed as a dialog's or a list's window is: from a callback posted after the user's choice.
    for (const auto& cover : { juce::Rectangle<int> (150, 150, 200, 200), juce::Rectangle<int> (50, 50, 400, 400) })
    {
        auto above = std::make_unique<CountedWindow> (cover);
        above->toFront (false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return below.paints > 0 && above->paints > 0; }));
        // The drawing that showing the windows caused is over before the close.
        pumpMessages (200);

        const auto paintsBefore = below.paints;
        juce::MessageManager::callAsync ([&] { above.reset(); });

        EXPECT_TRUE (pumpMessagesUntil ([&] { return above == nullptr && below.paints > paintsBefore; }, 3000))
            << "a window of " << cover.toString() << " closed; the window below it was drawn " << below.paints - paintsBefore << " times since";
    }
}
