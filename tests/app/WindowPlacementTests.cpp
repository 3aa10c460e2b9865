// Where the program's windows go: wholly on the screen's user area, the window manager's
// decorations included, at the size they ask for wherever that fits.
#include <gtest/gtest.h>

#include "app/SettingsGUI.h"
#include "app/WindowPlacement.h"

namespace
{
struct Screen
{
    const char* name;
    juce::Rectangle<int> userArea;
};

struct Frame
{
    const char* name;
    juce::BorderSize<int> border;
};

struct Window
{
    const char* name;
    juce::Rectangle<int> wanted;   // only the size counts when centred
    bool centred;
};
} // namespace

TEST (WindowPlacement, EveryWindowLiesOnTheUserAreaWithItsDecorationsAndKeepsItsSizeWhereItFits)
{
    const Screen screens[] {
        { "1280x1024", { 0, 0, 1280, 1024 } },
        { "1024x768", { 0, 0, 1024, 768 } },
        { "1024x768 with a 30-pixel panel at the top", { 0, 30, 1024, 738 } },
        { "a second screen right of the first", { 1280, 0, 1024, 768 } },
    };
    const Frame frames[] {
        { "no window manager", {} },
        { "a title bar and thin borders", { 20, 1, 5, 1 } },
        { "a tall title bar and thick borders", { 40, 8, 8, 8 } },
    };
    const Window windows[] {
        // The content takes the user area on a first start; the window adds the menu bar.
        { "main window, first start", { 0, 0, 1280, 1024 + 24 }, true },
        { "main window, size saved on a larger screen", { 0, 0, 1920, 1200 }, true },
        { "Plugin Tracks", { 40, 162, 1400, 200 }, false },
        { "Settings", { 60, 60, SettingsGUIWindow::defaultWidth, SettingsGUIWindow::defaultHeight }, false },
        { "Settings, closed at the bottom right of a larger screen", { 1500, 1100, 480, 640 }, false },
        { "Language Settings", { 0, 0, 300, 200 }, true },
        { "Automaton Settings", { 0, 0, 400, 400 }, true },
        { "a plug-in window at a random place", { 499, 499, 400, 300 }, false },
        { "a plug-in window with a large editor", { 120, 80, 1100, 900 }, false },
        { "Available Plugins", { 60, 60, 400, 600 }, false },
        { "Select plugin parameter", { 0, 0, 800, 300 }, true },
        { "the reveal dialog at the screen's bottom right corner", { 1270, 1010, 200, 50 }, false },
        { "a window left of and above the screen", { -300, -200, 400, 300 }, false },
    };

    for (const auto& screen : screens)
        for (const auto& frame : frames)
            for (const auto& window : windows)
            {
                const auto bounds = WindowPlacement::place (screen.userArea, frame.border, window.wanted, window.centred);
                const auto withFrame = frame.border.addedTo (bounds);
                SCOPED_TRACE (juce::String (window.name) + " on " + screen.name + " with " + frame.name + ": "
                              + bounds.toString());

                EXPECT_TRUE (screen.userArea.contains (withFrame)) << withFrame.toString();

                const auto room = frame.border.subtractedFrom (screen.userArea);
                EXPECT_EQ (bounds.getWidth(), juce::jmin (window.wanted.getWidth(), room.getWidth()));
                EXPECT_EQ (bounds.getHeight(), juce::jmin (window.wanted.getHeight(), room.getHeight()));

                // A place that fits is kept; a centred window is in the middle.
                if (window.centred)
                {
                    EXPECT_LE (std::abs (bounds.getCentreX() - room.getCentreX()) + std::abs (bounds.getCentreY() - room.getCentreY()), 2);
                }
                else if (room.contains (window.wanted))
                {
                    EXPECT_EQ (bounds, window.wanted);
                }
            }
}

TEST (WindowPlacement, AWindowMovesOnlyAsFarAsItMust)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);
    const juce::BorderSize<int> frame (20, 1, 5, 1);

    // The mixer, 1400 wide, loses what the screen lacks and starts at its left edge.
    EXPECT_EQ (WindowPlacement::place (screen, frame, { 40, 162, 1400, 200 }, false), juce::Rectangle<int> (1, 162, 1278, 200));
    // A window past the bottom right corner comes back just inside it.
    EXPECT_EQ (WindowPlacement::place (screen, frame, { 1270, 1010, 200, 50 }, false), juce::Rectangle<int> (1079, 969, 200, 50));
    // The main window of a first start: the title bar above it, the bottom border below.
    EXPECT_EQ (WindowPlacement::place (screen, frame, { 0, 0, 1280, 1024 }, true), juce::Rectangle<int> (1, 20, 1278, 999));
}

TEST (WindowPlacement, AWindowKeptBelowTheToolBarLiesBelowItWhereTheScreenHasRoom)
{
    const juce::Rectangle<int> screen (0, 0, 1024, 768);
    const juce::BorderSize<int> none, frame (20, 1, 5, 1);

    struct Case { const char* name; juce::BorderSize<int> frame; juce::Rectangle<int> wanted; int top; juce::Rectangle<int> placed; };
    const Case cases[] = {
        // The mixer centred by its own rule stands over the tool bar of a small screen: it moves
        // down below it, its decorations included.
        { "over the tool bar", none, { 0, 34, 1024, 200 }, 91, { 0, 91, 1024, 200 } },
        { "over the tool bar, decorated", frame, { 1, 34, 1022, 200 }, 135, { 1, 155, 1022, 200 } },
        // Already below: it stays.
        { "below already", frame, { 1, 400, 1022, 200 }, 135, { 1, 400, 1022, 200 } },
        // No room below: rather over the tool bar than squeezed.
        { "no room below", none, { 0, 34, 1024, 200 }, 700, { 0, 34, 1024, 200 } },
        // A tool bar off the screen's top counts from the screen's top.
        { "above the screen", none, { 0, -50, 1024, 200 }, -100, { 0, 0, 1024, 200 } },
    };

    for (const auto& c : cases)
    {
        const auto area = WindowPlacement::areaBelow (screen, c.frame, c.wanted.getHeight(), c.top);
        EXPECT_EQ (WindowPlacement::place (area, c.frame, c.wanted, false), c.placed) << c.name;
    }
}
