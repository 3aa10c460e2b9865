// The program's windows as a user meets them, on a screen of the test's own, with a window
// manager (openbox) and without one: the automaton and language settings close with their close
// button, Plugin Tracks leaves the main window's bars in sight and the main window comes in front
// when clicked, Available Plugins shows every column, a right button held a moment on a plug-in
// block deletes nothing, and a deletion made from the block's menu is undone with Ctrl+Z. Every
// step waits for what the screen shows.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"

namespace
{
struct DesktopScreen
{
    Desktop desktop;
    const char* size;
};

std::string screenName (const ::testing::TestParamInfo<DesktopScreen>& info)
{
    return (juce::String (info.param.desktop == Desktop::bare ? "WithoutAWindowManager" : "WithOpenbox")
            + "At" + juce::String (info.param.size).replace ("x", "By")).toStdString();
}

/** The program started on a screen of its own, in a throw-away home, with the tests' audio
    device where scripts/test runs one. */
class ProgramOnScreen
{
public:
    explicit ProgramOnScreen (DesktopScreen screen) : display (PrivateDisplay::endsWithThisObject, screen.size)
    {
        if (! display.isRunning() || (screen.desktop == Desktop::withWindowManager && ! display.startWindowManager()))
            return;

        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"),
                                                sandbox.environmentWithTestDevice (display.getName()));

        // The main window once the window manager, if any, has framed it.
        mainWindow = display.waitForMainWindowOf (program->getPid());
        if (mainWindow.isNotEmpty() && screen.desktop == Desktop::withWindowManager)
            waitUntil (10000, [&] { const auto id = mainWindowNow(); return display.windowFrame (id) != display.windowArea (id); });
    }

    bool isUp() const { return mainWindow.isNotEmpty(); }

    /** The main window as the screen shows it now, or the one found at start while none is. */
    juce::String mainWindowNow() const { return display.mainWindowOf (program->getPid(), mainWindow); }

    juce::String failure() const { return program != nullptr ? program->standardError() : juce::String ("no X server or window manager"); }

    /** The largest shown window of the program with exactly that name, or empty. */
    juce::String shownWindow (const juce::String& name) const
    {
        juce::String largest;
        for (const auto& id : display.shownWindowsOf (program->getPid()))
            if (display.run ("xdotool getwindowname " + id).trim() == name
                && (largest.isEmpty() || display.windowArea (id).getWidth() > display.windowArea (largest).getWidth()))
                largest = id;
        return largest;
    }

    bool shows (const juce::String& name) const { return shownWindow (name).isNotEmpty(); }
    juce::Rectangle<int> areaOf (const juce::String& name) const { return display.windowArea (shownWindow (name)); }
    juce::Rectangle<int> frameOf (const juce::String& name) const { return display.windowFrame (shownWindow (name)); }
    bool menuIsOpen() const { return display.run ("xdotool search --onlyvisible --name '^menu$'").trim().isNotEmpty(); }

    /** Whether the first window is in front of the second. */
    bool inFront (const juce::String& front, const juce::String& behind) const
    {
        const auto order = display.windowsFrontToBack();
        return order.contains (front) && order.indexOf (front) < order.indexOf (behind);
    }

    juce::String stacking() const { return display.windowsFrontToBack().joinIntoString (", "); }

    /** The main window's content, below its menu bar, and the tool bar at its top. */
    juce::Rectangle<int> contentArea() const { return display.windowArea (mainWindowNow()).withTrimmedTop (24); }
    int toolbarBottom() const { return contentArea().getY() + contentArea().getHeight() / 11; }

    /** Chooses an item of the main window's menu bar with the keys, after a click on its first
        menu, again until `chosen` holds (a program still settling may miss a click). */
    template <typename Condition>
    bool chooseMenuItem (int menu, int item, Condition chosen) const
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            display.run ("xdotool key Escape");
            const auto bar = display.windowArea (mainWindowNow());
            display.clickAt (bar.getX() + 20, bar.getY() + 10);
            juce::String keys;
            for (int i = 0; i < menu; ++i)
                keys << " Right";
            for (int i = 0; i <= item; ++i)
                keys << " Down";
            display.run ("xdotool key --delay 150" + keys + " Return");
            if (waitUntil (30000, chosen))
                return true;
        }
        return false;
    }

    /** Shows a window with `show` until it is on the screen. */
    bool showWindow (const juce::String& name, const std::function<void()>& show) const
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            show();
            if (waitUntil (30000, [&] { return shows (name); }))
                return true;
        }
        return false;
    }

    /** Clicks the close button of a window's title bar: the framework's own, drawn inside the
        window at its top right, or the window manager's, which closes it with Alt+F4. */
    void clickCloseButton (const juce::String& name) const
    {
        const auto area = areaOf (name);
        if (frameOf (name) == area)
            display.clickAt (area.getRight() - 20, area.getY() + 17);
        else
            display.run ("xdotool windowactivate --sync " + shownWindow (name) + " key alt+F4");
    }

    static constexpr int settingsMenu = 5, pluginsMenu = 6, pluginListItem = 1, automataMenu = 7;
    static constexpr int languageButton = 9;

    void clickLanguageButton() const
    {
        const auto content = contentArea();
        const auto size = content.getHeight() / 11;
        display.clickAt (content.getX() + languageButton * size + size * 4 / 5, content.getY() + size / 2);
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    std::unique_ptr<ProgramRun> program;
    juce::String mainWindow;
};

class WindowsEndToEnd : public ::testing::TestWithParam<DesktopScreen>
{
protected:
    void SetUp() override
    {
        if (! canDrive (GetParam().desktop))
            GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";
    }
};
} // namespace

//==============================================================================
// Without a window manager the two windows have no title bar of the desktop's: each has the
// framework's own, with its close button.
TEST_P (WindowsEndToEnd, TheAutomatonAndLanguageSettingsCloseWithTheirCloseButton)
{
    ProgramOnScreen program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();

    struct Case { const char* window; std::function<void()> show; };
    const Case cases[] = {
        { "Automaton Settings", [&] { program.chooseMenuItem (ProgramOnScreen::automataMenu, 0, [&] { return program.shows ("Automaton Settings"); }); } },
        { "Language Settings", [&] { program.clickLanguageButton(); } },
    };

    for (const auto& c : cases)
    {
        const auto shown = [&] { return program.shows (c.window); };

        ASSERT_TRUE (program.showWindow (c.window, c.show)) << c.window;
        program.clickCloseButton (c.window);
        EXPECT_TRUE (waitUntil (30000, [&] { return ! shown(); })) << c.window << " stays after its close button";
    }

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (20000));
}

// Plugin Tracks covers neither the main window's title nor its menu and tool bars where the screen
// has room below them, and the main window, clicked, comes in front of it with or without a
// window manager.
TEST_P (WindowsEndToEnd, PluginTracksLeavesTheToolBarInSightAndTheMainWindowComesInFrontWhenClicked)
{
    ProgramOnScreen program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;

    ASSERT_TRUE (program.chooseMenuItem (ProgramOnScreen::pluginsMenu, 0, [&] { return program.inFront ("Plugin Tracks", "Scribtone3"); }))
        << program.stacking();
    const auto belowToolbar = [&] { return program.frameOf ("Plugin Tracks").getY() >= program.toolbarBottom(); };
    EXPECT_TRUE (waitUntil (30000, belowToolbar))
        << "Plugin Tracks at " << program.frameOf ("Plugin Tracks").toString() << ", the tool bar's bottom at " << program.toolbarBottom();

    // A click on the main window where Plugin Tracks leaves it in sight: the canvas below it, at
    // its right, clear of the settings window that opens where there is no audio device.
    const auto mixer = program.frameOf ("Plugin Tracks");
    const auto content = program.contentArea();
    display.clickAt (content.getRight() - content.getWidth() / 20, (mixer.getBottom() + content.getBottom()) / 2);
    EXPECT_TRUE (waitUntil (30000, [&] { return program.inFront ("Scribtone3", "Plugin Tracks"); })) << program.stacking();

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (20000));
}

// The list's five columns take 880 pixels: the window opens at least as wide, with the list's
// margins, where the screen has room for it.
TEST_P (WindowsEndToEnd, AvailablePluginsOpensWideEnoughForAllItsColumns)
{
    ProgramOnScreen program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();

    ASSERT_TRUE (program.chooseMenuItem (ProgramOnScreen::pluginsMenu, ProgramOnScreen::pluginListItem,
                                         [&] { return program.shows ("Available Plugins"); }));
    const auto screenWidth = program.display.windowArea ("-root").getWidth();
    const auto wideEnough = [&]
    {
        const auto area = program.areaOf ("Available Plugins");
        const auto frame = program.frameOf ("Available Plugins");
        return area.getWidth() >= juce::jmin (880 + 2 * 2, screenWidth - (frame.getWidth() - area.getWidth())) && frame.getRight() <= screenWidth;
    };
    EXPECT_TRUE (waitUntil (30000, wideEnough)) << program.frameOf ("Available Plugins").toString();

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (20000));
}

INSTANTIATE_TEST_SUITE_P (Desktops, WindowsEndToEnd,
                          ::testing::Values (DesktopScreen { Desktop::bare, "1024x768" }, DesktopScreen { Desktop::withWindowManager, "1024x768" },
                                             DesktopScreen { Desktop::bare, "1280x1024" }, DesktopScreen { Desktop::withWindowManager, "1280x1024" }),
                          screenName);

//==============================================================================
namespace
{
/** The plug-in blocks of the mixer's first strip as a picture of the screen shows them: the
    left and right edges of each block wider than the audio input's and output's, along a line
    across the blocks' upper half. The blocks are outlined in orange and filled in grey over the
    row's near black. */
struct ShownBlocks
{
    int y = -1;
    std::vector<juce::Range<int>> plugIns;
};

ShownBlocks plugInBlocksOfFirstStrip (const juce::Image& screen, juce::Rectangle<int> mixer)
{
    const auto isOutline = [&] (int x, int y)
    {
        const auto c = screen.getPixelAt (x, y);
        return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 180 && c.getBlue() < 80;
    };

    // The row's top: the first outline met going down the left part of the strip.
    int rowTop = -1;
    for (int y = mixer.getY(); y < mixer.getY() + mixer.getHeight() / 2 && rowTop < 0; ++y)
        for (int x = mixer.getX(); x < mixer.getX() + 120 && rowTop < 0; ++x)
            if (isOutline (x, y))
                rowTop = y;
    if (rowTop < 0)
        return {};

    ShownBlocks shown;
    shown.y = rowTop + 25;
    int edge = -1;
    for (int x = mixer.getX(); x < mixer.getRight(); ++x)
    {
        if (! isOutline (x, shown.y))
            continue;
        // A grey inside, not the row's black, between this outline and the one before.
        if (edge >= 0 && x - edge > 100 && screen.getPixelAt ((edge + x) / 2, shown.y).getBrightness() > 0.25f)
            shown.plugIns.push_back ({ edge, x });
        edge = x;
    }
    return shown;
}
} // namespace

using PluginBlockEndToEnd = WindowsEndToEnd;

TEST_P (PluginBlockEndToEnd, ARightButtonHeldOnABlockDeletesNothingAndADeletionIsUndoneWithCtrlZ)
{
    if (! juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("CompiledPlugins/LINUX/GainPlugin.vst3").isDirectory())
        GTEST_SKIP() << "the factory plug-ins are not built here";

    ProgramOnScreen program (GetParam());
    ASSERT_TRUE (program.isUp()) << program.failure();
    auto& display = program.display;

    ASSERT_TRUE (program.chooseMenuItem (ProgramOnScreen::pluginsMenu, 0, [&] { return program.inFront ("Plugin Tracks", "Scribtone3"); }))
        << program.stacking();
    ShownBlocks shown;
    const auto blocks = [&] { shown = plugInBlocksOfFirstStrip (display.screenshot(), program.areaOf ("Plugin Tracks")); return shown.plugIns.size(); };
    ASSERT_TRUE (waitUntil (30000, [&] { return blocks() == 2; })) << shown.plugIns.size() << " blocks";

    // The gain's block, where the right button is held for 0.35 s. A window manager may still be
    // handing the focus over when the press comes, and the menu then closes at once: pressed
    // again, as a user would, and never by then deleting anything.
    const auto gainX = juce::String (shown.plugIns[0].getStart() + shown.plugIns[0].getLength() / 2);
    const auto gainY = juce::String (shown.y);
    const auto openMenu = [&] (const juce::String& press)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            display.run ("xdotool mousemove " + gainX + " " + gainY + " " + press);
            if (waitUntil (5000, [&] { return program.menuIsOpen(); }))
                return true;
            if (blocks() != 2u)
                return false;
        }
        return false;
    };
    ASSERT_TRUE (openMenu ("mousedown 3 sleep 0.35 mouseup 3")) << "the block's menu opens, with " << shown.plugIns.size() << " blocks";
    display.pressKey ("Escape");
    ASSERT_TRUE (waitUntil (10000, [&] { return ! program.menuIsOpen(); }));
    EXPECT_EQ (blocks(), 2u) << "the held right button deleted a plug-in";

    // "Delete this filter", the menu's first item, chosen with the keys: one block goes...
    ASSERT_TRUE (openMenu ("click 3"));
    display.pressKey ("Down");
    display.pressKey ("Return");
    EXPECT_TRUE (waitUntil (10000, [&] { return blocks() == 1; })) << shown.plugIns.size() << " blocks";

    // ... and comes back with Ctrl+Z.
    display.pressKey ("ctrl+z");
    EXPECT_TRUE (waitUntil (10000, [&] { return blocks() == 2; })) << shown.plugIns.size() << " blocks after Ctrl+Z";

    program.program->signal (SIGINT);
    EXPECT_TRUE (program.program->waitForExit (20000));
}

INSTANTIATE_TEST_SUITE_P (Desktops, PluginBlockEndToEnd,
                          ::testing::Values (DesktopScreen { Desktop::bare, "1280x1024" }, DesktopScreen { Desktop::withWindowManager, "1280x1024" }),
                          screenName);
