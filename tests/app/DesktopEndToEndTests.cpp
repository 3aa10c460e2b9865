// The real program on a desktop, driven from outside with X input events and signals, on a
// screen of its own with a window manager (openbox) and without one: a help page closes and
// uncovers the canvas (as the screen shows it, not as the components think), the program's keys
// work while one is shown, a signal ends the program with every process it started and gives
// the JACK server back its client, and every window lies on the screen.
#include <gtest/gtest.h>

#include "app/ScreenSampler.h"
#include "app/SettingsGUI.h"
#include "canvas/CanvasTestSupport.h"
#include "engine/JackTestSupport.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"
#include "support/ThreadTimes.h"

#include <atomic>
#include <iostream>
#include <map>
#include <thread>

namespace
{
/** The program started on a screen of its own, in a throw-away home. */
class DrivenProgram
{
public:
    explicit DrivenProgram (Desktop desktopToUse, const juce::String& screenSize = "1280x1024", const std::vector<int>& signalsToIgnore = {})
        : display (PrivateDisplay::endsWithThisObject, screenSize), desktop (desktopToUse)
    {
        if (! display.isRunning())
        {
            notStarted = "no X server could be started";
            return;
        }
        if (desktop == Desktop::withWindowManager && ! display.startWindowManager())
        {
            notStarted = "the window manager did not take the screen within a minute";
            return;
        }

        // No audio device unless the test runs a JACK server of its own.
        auto environment = sandbox.environmentOn (display.getName());
        if (const char* jack = std::getenv ("JACK_DEFAULT_SERVER"))
            environment["JACK_DEFAULT_SERVER"] = jack;
        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), environment,
                                                std::vector<std::string>(), signalsToIgnore);

        mainWindow = display.waitForMainWindowOf (program->getPid());
        // Placed where the window manager leaves it.
        if (mainWindow.isNotEmpty() && desktop == Desktop::withWindowManager)
            waitUntil (60000, [&] { const auto id = mainWindowNow(); return display.windowFrame (id) != display.windowArea (id); });
    }

    /** The main window as the screen shows it now, or the one found at start while none is. */
    juce::String mainWindowNow() const { return display.mainWindowOf (program->getPid(), mainWindow); }

    bool isUp() const { return program != nullptr && mainWindow.isNotEmpty(); }
    juce::String failure() const { return program != nullptr ? program->standardError() : "the program was not started: " + notStarted; }

    /** The main window's own area, and in it the content's (below the 24-pixel menu bar). */
    juce::Rectangle<int> mainArea() const { return display.windowArea (mainWindowNow()); }
    juce::Rectangle<int> contentArea() const { return mainArea().withTrimmedTop (24); }

    /** A strip of the canvas at its right edge, below the tool bar: right of any side bar and
        any settings window, and where a help page has only its white margin. */
    juce::Rectangle<int> canvasSample() const
    {
        const auto content = contentArea();
        const int toolbar = content.getHeight() / 11;
        return { content.getX() + content.getWidth() * 88 / 100, content.getY() + toolbar + 40,
                 content.getWidth() * 10 / 100, content.getHeight() / 2 };
    }

    /** The share of the screen's pixels in `area` that are near white, as a page is. */
    double whiteShare (juce::Rectangle<int> area) const
    {
        const auto screen = display.screenshot();
        if (! screen.isValid())
            return -1.0;

        int white = 0, all = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 4)
            for (int x = area.getX(); x < area.getRight(); x += 4, ++all)
                if (screen.getPixelAt (x, y).getPerceivedBrightness() > 0.9f)
                    ++white;
        return all > 0 ? (double) white / all : -1.0;
    }

    bool showsPage() const   { return whiteShare (canvasSample()) > 0.9; }

    /** The help page's helper process (the program started again for its web view), if any. */
    pid_t webViewHelper() const
    {
        for (auto child : descendantsOf (program->getPid()))
            if (commandLineOf (child).contains ("--juce-gtkwebkitfork-child"))
                return child;
        return 0;
    }

    /** True while the web page's own window is on the screen (not only the program's view of
        it, which shows that the page is loading until it has arrived; nor the page's window
        where it waits out of sight). */
    bool showsPageWindow() const
    {
        const auto helper = webViewHelper();
        if (helper == 0)
            return false;

        const auto screen = display.windowArea ("-root");
        for (const auto& window : display.shownWindowsOf (helper))
            if (screen.contains (display.windowArea (window).getCentre()))
                return true;
        return false;
    }
    bool showsCanvas() const { const auto share = whiteShare (canvasSample()); return share >= 0.0 && share < 0.05; }

    /** Chooses an item of the menu bar with the keyboard, as a user may. */
    template <typename Condition>
    bool chooseMenuItem (int menuIndex, int itemIndex, Condition chosen)
    {
        return display.chooseMenuItem (mainArea(), menuIndex, itemIndex, chosen);
    }

    /** Clicks the tool-bar button at `slot` (0 is SWITCH, at the left end), `across` of the way
        from its left edge to its right: the settings window, open for want of an audio device,
        covers part of the bar. */
    void clickToolbarButton (int slot, float across = 0.5f) const
    {
        const auto content = contentArea();
        const int size = content.getHeight() / 11;
        display.clickAt (content.getX() + slot * size + juce::roundToInt ((float) size * across), content.getY() + size / 2);
    }

    void clickSwitch() const { clickToolbarButton (switchButton, 0.25f); }

    /** The id of the program's shown window with that exact name; empty when none is shown. */
    juce::String shownWindow (const juce::String& name) const
    {
        for (const auto& id : display.shownWindowsOf (program->getPid()))
            if (display.run ("xdotool getwindowname " + id).trim() == name)
                return id;
        return {};
    }

    /** True when a window of the program with that exact name is on the screen. */
    bool showsWindow (const juce::String& name) const { return shownWindow (name).isNotEmpty(); }

    /** The front one of the program's shown windows (the list also holds hidden ones), passing
        over those named in `passedOver`. */
    juce::String frontWindow (const juce::StringArray& passedOver = {}) const
    {
        for (const auto& name : display.windowsFrontToBack())
            if (! passedOver.contains (name) && showsWindow (name))
                return name;
        return {};
    }

    juce::String focusedWindow() const { return display.run ("xdotool getwindowfocus getwindowname").trim(); }

    /** Raises the main window and gives it the focus: by a click where a window manager raises
        what is clicked, by the X server's own requests where none does. */
    bool focusMainWindow()
    {
        const auto canvas = canvasSample();
        // In front as well, below the windows kept on top: the keyboard may already be with it
        // while another window covers it (without a window manager the program's start leaves it so).
        const auto frontAndFocused = [&]
        {
            return frontWindow ({ "Automaton Settings", "Language Settings" }) == "Scribtone3" && focusedWindow() == "Scribtone3";
        };
        for (int attempt = 0; attempt < 3 && ! frontAndFocused(); ++attempt)
        {
            display.run ("xdotool key Escape");
            display.clickAt (canvas.getCentreX(), canvas.getCentreY());
            if (! waitUntil (10000, frontAndFocused))
            {
                const auto id = mainWindowNow();
                display.run ("xdotool windowraise " + id + " windowfocus " + id);
            }
            waitUntil (10000, frontAndFocused);
        }
        return frontAndFocused();
    }

    static constexpr int fileMenu = 0, saveAsItem = 3, helpMenu = 4, aboutItem = 0, manualItem = 1;
    static constexpr int settingsMenu = 5, pluginsMenu = 6, pluginListItem = 1, automataMenu = 7;
    // The edit group's buttons, which show at start; SWITCH swaps in the file group.
    static constexpr int switchButton = 0, resetButton = 7, languageButton = 9;

    /** Opens a help page from the Help menu and waits until the page itself is on the screen;
        says on the error stream which step did not come. The page's helper starts the web
        view's own processes: seconds on a quiet machine, far longer on a loaded one. */
    bool showHelpPage (int item)
    {
        if (! chooseMenuItem (helpMenu, item, [&] { return showsPage(); }))
        {
            std::cerr << "The Help menu's item showed no page" << std::endl;
            return false;
        }
        if (! waitUntil (60000, [&] { return showsPageWindow() && showsPage(); }))
        {
            std::cerr << "The page's own window was not on the screen a minute after the page was asked for"
                      << (webViewHelper() == 0 ? " (no helper process runs)" : "") << std::endl;
            return false;
        }
        return true;
    }

    /** The program's children that have ended and that nobody has waited for. */
    juce::StringArray zombieChildren() const
    {
        juce::StringArray zombies;
        for (auto child : descendantsOf (program->getPid()))
            if (const auto [state, parent] = processStateAndParent (child); state == 'Z' && parent == program->getPid())
                zombies.add (juce::String (child) + " " + juce::String (procFile (child, "comm")).trim());
        return zombies;
    }

    /** The program's threads that kept a core busy over two seconds: they ran and never once
        waited. A thread at rest waits for its next piece of work; one that polls without
        waiting never does. (A thread the busy machine did not run at all is not counted.) */
    juce::StringArray busyThreads() const
    {
        struct Use { double cpuSeconds; juce::int64 waits; };
        const auto sample = [pid = program->getPid()]
        {
            std::map<juce::String, Use> threads;
            for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            {
                const auto stat = ThreadTimes::parseStat (task.getChildFile ("stat").loadFileAsString().toStdString());
                const auto status = juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString());
                for (const auto& line : status)
                    if (stat && line.startsWith ("voluntary_ctxt_switches:"))
                        threads[task.getFileName() + " " + stat->name] = { stat->cpuSeconds, line.fromFirstOccurrenceOf (":", false, false).getLargeIntValue() };
            }
            return threads;
        };

        const auto before = sample();
        juce::Thread::sleep (2000);
        juce::StringArray busy;
        for (const auto& [thread, after] : sample())
            if (const auto start = before.find (thread); start != before.end())
                if (after.cpuSeconds - start->second.cpuSeconds >= 0.02 && after.waits == start->second.waits)
                    busy.add (thread + juce::String::formatted (" (%.2f s of processor time)", after.cpuSeconds - start->second.cpuSeconds));
        return busy;
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    Desktop desktop;
    std::unique_ptr<ProgramRun> program;
    juce::String mainWindow;
    juce::String notStarted;   // why the program was not started, when it was not
};

class OnEachDesktop : public ::testing::TestWithParam<Desktop>
{
protected:
    void SetUp() override
    {
        if (! canDrive (GetParam()))
            GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";
    }
};

std::string desktopName (const ::testing::TestParamInfo<Desktop>& info)
{
    return info.param == Desktop::bare ? "WithoutAWindowManager" : "WithOpenbox";
}
} // namespace

//==============================================================================
using CommandWindowsEndToEnd = OnEachDesktop;

TEST_P (CommandWindowsEndToEnd, AWindowACommandShowsComesToTheFrontWithTheFocus)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;

    const auto focused = [&] { return program.focusedWindow(); };
    const auto frontAndFocused = [&] (const juce::String& name) { return program.frontWindow() == name && focused() == name; };

    // Each window is shown from the main window, which has the focus and is raised first.
    // (The automata and language windows are kept on top: they come last.)
    const auto fromTheMainWindow = [&] { return program.focusMainWindow(); };

    struct Case { const char* window; std::function<void()> show; };
    const Case cases[] = {
        { "Settings", [&] { program.chooseMenuItem (DrivenProgram::settingsMenu, 0, [&] { return program.showsWindow ("Settings"); }); } },
        { "Plugin Tracks", [&] { program.chooseMenuItem (DrivenProgram::pluginsMenu, 0, [&] { return program.showsWindow ("Plugin Tracks"); }); } },
        { "Available Plugins", [&] { program.chooseMenuItem (DrivenProgram::pluginsMenu, DrivenProgram::pluginListItem,
                                                             [&] { return program.showsWindow ("Available Plugins"); }); } },
        { "Automaton Settings", [&] { program.chooseMenuItem (DrivenProgram::automataMenu, 0, [&] { return program.showsWindow ("Automaton Settings"); }); } },
        { "Language Settings", [&] { program.clickToolbarButton (DrivenProgram::languageButton, 0.8f); } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (fromTheMainWindow()) << c.window << ": " << display.windowsFrontToBack().joinIntoString (", ") << "; focus on " << focused();
        c.show();
        EXPECT_TRUE (waitUntil (60000, [&] { return frontAndFocused (c.window); }))
            << c.window << ": " << display.windowsFrontToBack().joinIntoString (", ") << "; focus on " << focused();
    }
}

// A click on the tool bar (SETTINGS excepted) brings the open settings window forward, and the
// keyboard stays with the main window the user clicked in.
TEST_P (CommandWindowsEndToEnd, AToolBarClickBringsTheSettingsForwardWithoutTheFocus)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;
    const auto order = [&] { return display.windowsFrontToBack().joinIntoString (", ") + "; focus on " + program.focusedWindow(); };
    const auto inFrontOf = [&] (const char* front, const char* back)
    {
        const auto windows = display.windowsFrontToBack();
        return windows.contains (front) && windows.indexOf (front) < windows.indexOf (back);
    };

    // No audio device: the settings are open. The main window is raised over them and clicked.
    ASSERT_TRUE (waitUntil (60000, [&] { return program.showsWindow ("Settings"); })) << order();
    ASSERT_TRUE (program.focusMainWindow()) << order();
    ASSERT_TRUE (waitUntil (60000, [&] { return inFrontOf ("Scribtone3", "Settings"); })) << order();

    program.clickSwitch();
    ASSERT_TRUE (waitUntil (60000, [&] { return inFrontOf ("Settings", "Scribtone3"); })) << order();
    EXPECT_EQ (program.focusedWindow(), "Scribtone3") << order();
}

// The first click after a rest draws its window anew (the menu bar's highlight): the menu that
// click opens stays open however long the window manager takes to answer the drawing, and its
// item is chosen with the keys.
TEST_P (CommandWindowsEndToEnd, AMenuOpenedByTheFirstClickAfterARestStaysOpen)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;
    ASSERT_TRUE (program.focusMainWindow());

    for (int rest = 0; rest < 2; ++rest)
    {
        // A user's rest, longer than the three seconds after which the framework lets go of an
        // undrawn window's picture.
        juce::Thread::sleep (5000);
        const auto main = program.mainArea();
        display.clickAt (main.getX() + 20, main.getY() + 10);
        const auto menu = display.waitForMenu ({});
        ASSERT_TRUE (menu.isNotEmpty()) << "rest " << rest << ": the File menu opens";

        // Read a while, as a user does, then left with Escape.
        juce::Thread::sleep (1500);
        EXPECT_TRUE (display.isShown (menu)) << "rest " << rest << ": the File menu stays open";
        display.pressKey ("Escape");
        ASSERT_TRUE (waitUntil (30000, [&] { return ! display.isShown (menu); }));
    }

    // A menu item chosen with the keys after a rest does its work.
    juce::Thread::sleep (5000);
    EXPECT_TRUE (program.chooseMenuItem (DrivenProgram::automataMenu, 0, [&] { return program.showsWindow ("Automaton Settings"); }));
}

INSTANTIATE_TEST_SUITE_P (Desktops, CommandWindowsEndToEnd, ::testing::Values (Desktop::bare, Desktop::withWindowManager), desktopName);

//==============================================================================
using ClosedWindowsEndToEnd = OnEachDesktop;

// Without a compositor, the windows below a closed window draw what it uncovered; a window
// drawn by the program whose closing the program missed goes on showing the closed one.
TEST_P (ClosedWindowsEndToEnd, WhatAClosedFileDialogOrListUncoveredIsDrawnAgainAtOnce)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;

    const auto picture = [&] (juce::Rectangle<int> area) { return display.screenshot().getClippedImage (area); };
    const auto differing = [] (const juce::Image& a, const juce::Image& b) { return shareOfDifferingPixels (a, b, 8); };
    // A window's picture once its drawing is over: two pictures in a row alike.
    const auto settledPicture = [&] (juce::Rectangle<int> area)
    {
        auto last = picture (area);
        waitUntil (60000, [&] { auto now = picture (area); return differing (std::exchange (last, now), now) == 0.0; });
        return last;
    };
    // Drawn again as it was (the pointer is not in the pictures; a caret may blink).
    const auto drawnAgain = [&] (juce::Rectangle<int> area, const juce::Image& before)
    {
        return waitUntil (60000, [&] { return differing (picture (area), before) < 0.01; });
    };

    // Save As over the automata window, cancelled with Escape (the dialog has put the keyboard
    // into its name field).
    ASSERT_TRUE (program.focusMainWindow());
    ASSERT_TRUE (program.chooseMenuItem (DrivenProgram::automataMenu, 0, [&] { return program.showsWindow ("Automaton Settings"); }));
    const auto automata = display.windowArea (program.shownWindow ("Automaton Settings"));
    const auto automataBefore = settledPicture (automata);

    const juce::String dialogName ("Save Scribtone Project...");
    ASSERT_TRUE (program.chooseMenuItem (DrivenProgram::fileMenu, DrivenProgram::saveAsItem, [&] { return program.showsWindow (dialogName); }));
    ASSERT_TRUE (display.windowArea (program.shownWindow (dialogName)).intersects (automata));
    ASSERT_TRUE (waitUntil (60000, [&] { return differing (picture (automata), automataBefore) > 0.2; })) << "the dialog is drawn over the automata window";
    waitUntil (60000, [&] { return program.focusedWindow() == dialogName; });
    display.pressKey ("Escape");
    ASSERT_TRUE (waitUntil (60000, [&] { return ! program.showsWindow (dialogName); })) << "Escape cancels the dialog";
    EXPECT_TRUE (drawnAgain (automata, automataBefore)) << differing (picture (automata), automataBefore) * 100.0 << "% of the automata window still differ";

    // The language list, closed by choosing the language already chosen (English, its first).
    const auto languageShown = [&] { return program.showsWindow ("Language Settings"); };
    for (int attempt = 0; attempt < 3 && ! languageShown(); ++attempt)
    {
        program.clickToolbarButton (DrivenProgram::languageButton, 0.8f);
        waitUntil (60000, languageShown);
    }
    ASSERT_TRUE (languageShown());
    const auto language = display.windowArea (program.shownWindow ("Language Settings"));
    const auto languageBefore = settledPicture (language);
    // Without a window manager the window draws its own title bar above the list.
    const auto listTop = language.getY() + (display.windowFrame (program.shownWindow ("Language Settings")) == language ? PrivateDisplay::ownTitleBarHeight : 0);

    // A window just shown may miss its first click while the window manager is still giving it
    // the focus on a busy machine, as a user's first click may be: the click is made again.
    const auto listShown = [&] { return differing (picture (language), languageBefore) > 0.05; };
    for (int attempt = 0; attempt < 3 && ! listShown(); ++attempt)
    {
        display.clickAt (language.getX() + 230, listTop + 34);
        waitUntil (20000, listShown);
    }
    ASSERT_TRUE (listShown()) << "the list opens over the window";
    display.clickAt (language.getX() + 185, listTop + 58);
    EXPECT_TRUE (drawnAgain (language, languageBefore)) << differing (picture (language), languageBefore) * 100.0 << "% of the language window still differ";
    EXPECT_TRUE (languageShown()) << "the window's title is still English: the language stayed";
}

INSTANTIATE_TEST_SUITE_P (Desktops, ClosedWindowsEndToEnd, ::testing::Values (Desktop::bare, Desktop::withWindowManager), desktopName);

//==============================================================================
// A save dialog opens with the keyboard in its name field however late the window manager shows
// it: here the manager stands still (as one that a busy machine leaves waiting) from before the
// dialog is asked for until a while after the program made its window.
TEST (FileDialogEndToEnd, TheNameFieldTakesTheKeysHoweverLateTheWindowManagerShowsTheDialog)
{
    if (! canDrive (Desktop::withWindowManager))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";

    DrivenProgram program (Desktop::withWindowManager);
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;
    ASSERT_TRUE (program.focusMainWindow());

    const juce::String dialogName ("Save Scribtone Project...");
    display.holdWindowManager (true);
    display.run ("xdotool key ctrl+shift+s");
    const auto made = waitUntil (60000, [&] { return display.hasWindowNamed (dialogName); });
    // The time the manager stays away is the case itself, not a wait for something: longer
    // than a program that tried for a few seconds only would try.
    if (made)
        juce::Thread::sleep (8000);
    display.holdWindowManager (false);
    ASSERT_TRUE (made) << "the program made no window for the dialog: " << program.failure();

    juce::String dialog;
    ASSERT_TRUE (waitUntil (60000, [&] { return (dialog = program.shownWindow (dialogName)).isNotEmpty(); }));
    const auto saved = program.sandbox.documents().getChildFile ("ProjectFiles/late.zebxml");
    EXPECT_TRUE (display.saveUnderName (dialog, "late", [&] { return saved.existsAsFile(); }))
        << "focus on " << program.focusedWindow() << "; " << program.failure();
}

//==============================================================================
using HelpPageEndToEnd = OnEachDesktop;

TEST_P (HelpPageEndToEnd, AboutThenSwitchShowsTheCanvasAgain)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    ASSERT_TRUE (waitUntil (10000, [&] { return program.showsCanvas(); }));

    ASSERT_TRUE (program.showHelpPage (DrivenProgram::aboutItem)) << "About shows its page over the canvas";

    program.clickSwitch();
    EXPECT_TRUE (waitUntil (5000, [&] { return program.showsCanvas(); })) << "the page's window is still on the screen";
    EXPECT_FALSE (program.showsPageWindow());

    // Opened again (the file group is shown now: SWITCH again first), it closes again, this
    // time by RESET.
    program.clickSwitch();
    ASSERT_TRUE (program.showHelpPage (DrivenProgram::manualItem));
    program.clickToolbarButton (DrivenProgram::resetButton);
    EXPECT_TRUE (waitUntil (5000, [&] { return program.showsCanvas(); })) << "the page's window is still on the screen";

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (15000));
}

TEST_P (HelpPageEndToEnd, CtrlQQuitsWhileAPageIsShownAndHasBeenClicked)
{
    DrivenProgram program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    ASSERT_TRUE (program.showHelpPage (DrivenProgram::manualItem));

    // The user reads, clicks into the page, and quits.
    const auto page = program.canvasSample();
    program.display.clickAt (page.getCentreX(), page.getCentreY());
    program.display.pressKey ("ctrl+q");

    ASSERT_TRUE (program.program->waitForExit (15000)) << "Ctrl+Q did not reach the program";
    EXPECT_TRUE (program.program->exitedNormally());
    EXPECT_EQ (program.program->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P (Desktops, HelpPageEndToEnd, ::testing::Values (Desktop::bare, Desktop::withWindowManager), desktopName);

TEST (HelpPageDrawingEndToEnd, TheLoadingPageGivesWayToThePageWithNothingBlackBetween)
{
    if (! canDrive (Desktop::bare))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";

    DrivenProgram program (Desktop::bare);
    ASSERT_TRUE (program.isUp()) << program.failure();
    ASSERT_TRUE (waitUntil (10000, [&] { return program.showsCanvas(); }));
    const ScreenSampler sampler (program.display.getName());
    ASSERT_TRUE (sampler.isOpen());

    // Where the page shows, looked at every few milliseconds from the choice of Help until the
    // page is there: the canvas (dark), the page loading (white), the page.
    const auto area = program.canvasSample();
    std::vector<double> darkShares;
    std::atomic<bool> sampling { true };
    std::thread looking ([&]
    {
        while (sampling)
        {
            darkShares.push_back (sampler.darkShare (area));
            juce::Thread::sleep (3);
        }
    });
    const bool shown = program.showHelpPage (DrivenProgram::manualItem);
    sampling = false;
    looking.join();
    ASSERT_TRUE (shown);

    const auto loading = std::find_if (darkShares.begin(), darkShares.end(), [] (double share) { return share < 0.05; });
    ASSERT_NE (loading, darkShares.end()) << "the loading page never showed";
    const auto darkest = std::max_element (loading, darkShares.end());
    EXPECT_LT (*darkest, 0.5) << "black for " << std::count_if (loading, darkShares.end(), [] (double share) { return share >= 0.5; })
                              << " of " << darkShares.end() - loading << " looks after the loading page";
}

TEST (HelpPageAtRestEndToEnd, AShownOrClosedPageKeepsNoCoreBusyAndLeavesNoProcessBehind)
{
    if (! canDrive (Desktop::bare))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";

    DrivenProgram program (Desktop::bare);
    ASSERT_TRUE (program.isUp()) << program.failure();
    ASSERT_TRUE (program.showHelpPage (DrivenProgram::manualItem));

    const auto helper = program.webViewHelper();
    ASSERT_NE (helper, 0);
    const auto helperAndItsOwn = descendantsOf (helper);
    const auto expectNoBusyThread = [&] (const char* when)
    {
        const auto busy = program.busyThreads();
        EXPECT_TRUE (busy.isEmpty()) << when << ": " << busy.joinIntoString (", ");
    };
    expectNoBusyThread ("with the page shown");

    // Closed, the page's processes go, and are waited for.
    program.clickSwitch();
    ASSERT_TRUE (waitUntil (10000, [&] { return program.showsCanvas(); }));
    EXPECT_TRUE (waitUntil (10000, [&] { return processStateAndParent (helper).first == 0; })) << "the helper still runs, or was never waited for";
    for (auto process : helperAndItsOwn)
        EXPECT_TRUE (waitUntil (10000, [&] { return ! isProcessRunning (process); })) << commandLineOf (process);
    expectNoBusyThread ("after the page was closed");

    // Nothing the program started is left as a zombie (the framework's own children included).
    EXPECT_TRUE (waitUntil (10000, [&] { return program.zombieChildren().isEmpty(); })) << program.zombieChildren().joinIntoString (", ");

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (15000));
}

//==============================================================================
TEST (ProgramLifetimeEndToEnd, ATerminationWithAHelpPageShownEndsEveryProcessAndFreesTheJackClient)
{
    if (! canDrive (Desktop::bare))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";
    PrivateJackServer server;
    if (! PrivateJackServer::isInstalled())
        GTEST_SKIP() << "needs jackd (the jackd2 package) to run a JACK server with the dummy driver";
    ASSERT_TRUE (server.isRunning()) << "the test's own JACK server did not start";
    const auto jackPorts = [&] { return commandOutput ("jack_lsp -s " + juce::String (server.getName()) + " 2>/dev/null"); };

    DrivenProgram program (Desktop::bare);
    ASSERT_TRUE (program.isUp()) << program.failure();
    EXPECT_TRUE (waitUntil (10000, [&] { return jackPorts().contains ("Scribtone3:"); })) << "the program's JACK client goes by its name:\n" << jackPorts();

    ASSERT_TRUE (program.showHelpPage (DrivenProgram::manualItem));
    const auto pid = program.program->getPid();
    const auto started = descendantsOf (pid);
    ASSERT_GE (started.size(), 3u) << "the web view's helper and WebKit's own processes";

    program.program->signal (SIGTERM);
    ASSERT_TRUE (program.program->waitForExit (5000)) << "the program still runs 5 s after SIGTERM";
    EXPECT_TRUE (program.program->exitedNormally()) << "it ends through its shutdown, not by the signal";

    juce::StringArray leftBehind;
    waitUntil (5000, [&]
    {
        leftBehind.clear();
        for (auto child : started)
            if (isProcessRunning (child))
                leftBehind.add (juce::String (child) + " " + commandLineOf (child));
        return leftBehind.isEmpty();
    });
    EXPECT_TRUE (leftBehind.isEmpty()) << leftBehind.joinIntoString ("\n");

    EXPECT_TRUE (waitUntil (5000, [&] { return ! jackPorts().contains ("Scribtone3"); })) << jackPorts();
    EXPECT_TRUE (jackPorts().contains ("system:playback_1")) << "the JACK server no longer answers";
}

TEST (ProgramLifetimeEndToEnd, AHangUpQuitsThroughTheShutdown)
{
    if (! canDrive (Desktop::bare))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";

    DrivenProgram program (Desktop::bare);
    ASSERT_TRUE (program.isUp()) << program.failure();
    const auto temporary = program.sandbox.tmp;
    ASSERT_TRUE (waitUntil (10000, [&] { return temporary.getNumberOfChildFiles (juce::File::findDirectories) > 0; }));

    program.program->signal (SIGHUP);
    ASSERT_TRUE (program.program->waitForExit (10000));
    EXPECT_TRUE (program.program->exitedNormally());
    EXPECT_EQ (program.program->exitCode(), 0);
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the shutdown deletes the temporary folder";
}

namespace
{
/** The signals a process ignores, from its "SigIgn" mask in /proc. */
bool ignoresSignal (pid_t pid, int signalNumber)
{
    for (const auto& line : juce::StringArray::fromLines (juce::String (procFile (pid, "status"))))
        if (line.startsWith ("SigIgn:"))
            return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() >> (signalNumber - 1) & 1) != 0;
    return false;
}
} // namespace

TEST (ProgramLifetimeEndToEnd, ASignalTheProgramWasStartedIgnoringStaysIgnored)
{
    if (! canDrive (Desktop::bare))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";

    struct Case { int signalNumber; const char* startedBy; };
    for (const auto& c : { Case { SIGHUP, "nohup" }, Case { SIGINT, "a shell, as a job in the background" } })
    {
        SCOPED_TRACE (c.startedBy);
        const auto program = std::make_unique<DrivenProgram> (Desktop::bare, "1280x1024", std::vector<int> { c.signalNumber });
        ASSERT_TRUE (program->isUp()) << program->failure();
        const auto pid = program->program->getPid();
        EXPECT_TRUE (ignoresSignal (pid, c.signalNumber));

        // The terminal closes (or Ctrl+C reaches the shell's foreground): the program goes on,
        // as a round trip through its event loop shows, which a quit would have ended.
        program->program->signal (c.signalNumber);
        EXPECT_TRUE (program->chooseMenuItem (DrivenProgram::automataMenu, 0, [&] { return program->showsWindow ("Automaton Settings"); }));
        ASSERT_TRUE (isProcessRunning (pid)) << program->failure();

        program->program->signal (SIGTERM);
        ASSERT_TRUE (program->program->waitForExit (15000));
        EXPECT_TRUE (program->program->exitedNormally());
        EXPECT_EQ (program->program->exitCode(), 0);
    }
}

// Each way a user ends the program, with a help page shown: the program ends through its
// shutdown, at once, with every process it started. SCRIBTONE_QUIT_ROUNDS runs each way that
// many times (the long form, for a loaded machine), SCRIBTONE_QUIT_WAY only the ways whose name
// holds it; the counts go to the standard error stream.
TEST (ProgramLifetimeEndToEnd, EveryWayOfQuittingWithAHelpPageShownEndsEveryProcess)
{
    if (! canDrive (Desktop::withWindowManager))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";

    const char* roundsText = std::getenv ("SCRIBTONE_QUIT_ROUNDS");
    const int rounds = juce::jmax (1, roundsText != nullptr ? juce::String (roundsText).getIntValue() : 1);

    // Keys go where the user last clicked: into the page.
    const auto clickThenPress = [] (DrivenProgram& p, const char* keys)
    {
        const auto page = p.canvasSample();
        p.display.clickAt (page.getCentreX(), page.getCentreY());
        p.display.pressKey (keys);
    };
    struct Way { const char* name; std::function<void (DrivenProgram&)> quit; };
    const Way ways[] = {
        { "a hang-up", [] (DrivenProgram& p) { p.program->signal (SIGHUP); } },
        { "a termination", [] (DrivenProgram& p) { p.program->signal (SIGTERM); } },
        { "an interrupt", [] (DrivenProgram& p) { p.program->signal (SIGINT); } },
        { "Ctrl+Q", [&] (DrivenProgram& p) { clickThenPress (p, "ctrl+q"); } },
        { "closing the window", [&] (DrivenProgram& p) { clickThenPress (p, "alt+F4"); } },
    };

    const juce::String onlyWays = std::getenv ("SCRIBTONE_QUIT_WAY") != nullptr ? std::getenv ("SCRIBTONE_QUIT_WAY") : "";
    for (const auto& way : ways)
    {
        if (! juce::String (way.name).contains (onlyWays))
            continue;

        int failed = 0;
        for (int round = 1; round <= rounds; ++round)
        {
            SCOPED_TRACE (juce::String (way.name) + ", round " + juce::String (round));
            const auto failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();

            DrivenProgram program (Desktop::withWindowManager);
            ASSERT_TRUE (program.isUp()) << program.failure();
            ASSERT_TRUE (program.showHelpPage (DrivenProgram::manualItem)) << program.failure();
            const auto started = descendantsOf (program.program->getPid());

            way.quit (program);
            const bool ended = program.program->waitForExit (15000);
            EXPECT_TRUE (ended) << "still running 15 s later; its threads:\n"
                                << commandOutput ("gdb -p " + juce::String (program.program->getPid()) + " -batch -ex 'thread apply all bt 12' 2>&1 | grep '^#\\|^Thread'");
            if (ended)
            {
                EXPECT_TRUE (program.program->exitedNormally()) << "ended by a signal:\n" << program.failure();
                EXPECT_EQ (program.program->exitCode(), 0);
            }
            for (auto process : started)
                EXPECT_TRUE (waitUntil (10000, [&] { return ! isProcessRunning (process); })) << commandLineOf (process);

            if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
                ++failed;
        }
        std::cerr << way.name << ": " << rounds << " rounds, " << failed << " failed" << std::endl;
    }
}

//==============================================================================
namespace
{
struct PlacementCase
{
    Desktop desktop;
    const char* screen;
};

class WindowPlacementEndToEnd : public ::testing::TestWithParam<PlacementCase>
{
protected:
    void SetUp() override
    {
        if (! canDrive (GetParam().desktop))
            GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";
    }
};

std::string placementName (const ::testing::TestParamInfo<PlacementCase>& info)
{
    return (juce::String (info.param.desktop == Desktop::bare ? "WithoutAWindowManager" : "WithOpenbox")
            + "At" + juce::String (info.param.screen).replace ("x", "By")).toStdString();
}
} // namespace

TEST_P (WindowPlacementEndToEnd, EveryWindowLiesOnTheScreenAndTheSettingsOpenInFront)
{
    const auto screenSize = juce::StringArray::fromTokens (GetParam().screen, "x", "");
    const juce::Rectangle<int> screen (screenSize[0].getIntValue(), screenSize[1].getIntValue());

    DrivenProgram program (GetParam().desktop, GetParam().screen);
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;

    // No audio device: the settings open, in front of the main window.
    ASSERT_TRUE (display.waitForWindow ("^Settings$").isNotEmpty());
    const auto inFront = [&] { const auto order = display.windowsFrontToBack(); return order.indexOf ("Settings") < order.indexOf ("Scribtone3"); };
    EXPECT_TRUE (waitUntil (60000, inFront)) << display.windowsFrontToBack().joinIntoString (", ");

    // The other windows the program opens.
    // (A program still settling may miss a click: it is made again.)
    const auto languageShown = [&] { return program.showsWindow ("Language Settings"); };
    for (int attempt = 0; attempt < 3 && ! languageShown(); ++attempt)
    {
        program.clickToolbarButton (DrivenProgram::languageButton, 0.8f);
        waitUntil (60000, languageShown);
    }
    EXPECT_TRUE (languageShown());
    EXPECT_TRUE (program.chooseMenuItem (DrivenProgram::automataMenu, 0, [&] { return program.showsWindow ("Automaton Settings"); }));
    EXPECT_TRUE (program.chooseMenuItem (DrivenProgram::pluginsMenu, DrivenProgram::pluginListItem,
                                         [&] { return program.showsWindow ("Available Plugins"); }));

    const auto pid = program.program->getPid();
    std::map<juce::String, juce::Rectangle<int>> frames, areas;
    const auto allOnScreen = [&]
    {
        frames.clear();
        areas.clear();
        for (const auto& id : display.shownWindowsOf (pid))
        {
            const auto name = display.run ("xdotool getwindowname " + id).trim();
            frames[name] = display.windowFrame (id);
            areas[name] = display.windowArea (id);
        }
        for (const auto& [name, frame] : frames)
            if (! screen.contains (frame))
                return false;
        return frames.size() >= 6;
    };
    const bool placed = waitUntil (60000, allOnScreen);
    juce::String report;
    for (const auto& [name, frame] : frames)
        report << name << ": " << frame.toString() << "\n";
    EXPECT_TRUE (placed) << report;

    // Each keeps its size where the screen has room for it.
    const auto widthFor = [&] (const juce::String& name, int wanted)
    {
        return juce::jmin (wanted, screen.getWidth() - (frames[name].getWidth() - areas[name].getWidth()));
    };
    EXPECT_EQ (areas["Plugin Tracks"].getWidth(), widthFor ("Plugin Tracks", 1400)) << report;
    EXPECT_EQ (areas["Settings"].getWidth(), SettingsGUIWindow::defaultWidth) << report;
    EXPECT_EQ (areas["Settings"].getHeight(), SettingsGUIWindow::defaultHeight) << report;
    EXPECT_EQ (areas["Language Settings"].getWidth(), 300) << report;
    EXPECT_EQ (areas["Automaton Settings"].getWidth(), 400) << report;

    // Quit, and start again: the main window opens as it was, not a menu bar taller.
    const auto firstMain = program.mainArea();
    ASSERT_FALSE (firstMain.isEmpty()) << "the program is gone: " << program.failure();
    program.program->signal (SIGINT);
    ASSERT_TRUE (program.program->waitForExit (60000));

    // The main window is looked for afresh each time, as a user's eye would: the framework makes
    // a window anew for some changes of its kind, and the first one found may be gone.
    ProgramRun again (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), program.sandbox.environmentOn (display.getName()));
    ASSERT_TRUE (display.waitForMainWindowOf (again.getPid()).isNotEmpty())
        << "no main window within the screen; shown: " << display.windowsFrontToBack().joinIntoString (", ") << "\n" << again.standardError();
    juce::Rectangle<int> reopened;
    EXPECT_TRUE (waitUntil (60000, [&]
    {
        const auto mainWindow = display.mainWindowOf (again.getPid());
        reopened = mainWindow.isNotEmpty() ? display.windowArea (mainWindow) : juce::Rectangle<int>();
        return mainWindow.isNotEmpty() && reopened == firstMain && screen.contains (display.windowFrame (mainWindow));
    }))
        << reopened.toString() << " after " << firstMain.toString() << "; shown: " << display.windowsFrontToBack().joinIntoString (", ");
    again.signal (SIGINT);
    EXPECT_TRUE (again.waitForExit (60000));
}

INSTANTIATE_TEST_SUITE_P (Screens, WindowPlacementEndToEnd,
                          ::testing::Values (PlacementCase { Desktop::bare, "1280x1024" }, PlacementCase { Desktop::bare, "1024x768" },
                                             PlacementCase { Desktop::withWindowManager, "1280x1024" },
                                             PlacementCase { Desktop::withWindowManager, "1024x768" }),
                          placementName);
