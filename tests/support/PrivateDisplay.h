#pragma once

#include "support/PixelComparison.h"
#include "support/ProgramRun.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <utility>

/** An X server of a test's own (Xvfb, 1280 by 1024), so that no other test's window takes the
    focus, the clicks and the keys that the test sends to the program it drives. */
class PrivateDisplay
{
public:
    enum Lifetime { endsWithThisObject, endsWithItsParent };

    /** The height of the framework's own title bar, which the program's windows draw at their
        top where no window manager gives them one. */
    static constexpr int ownTitleBarHeight = 26;

    /** `endsWithItsParent` also ends the server when the process that started it dies without
        running its destructors (a crash, a timeout's kill). */
    explicit PrivateDisplay (Lifetime lifetime = endsWithThisObject, const juce::String& screenSize = "1280x1024")
    {
        juce::StringArray command;
        if (lifetime == endsWithItsParent)
            command.addArray ({ "setpriv", "--pdeathsig", "KILL" });
        command.addArray ({ "Xvfb", "-displayfd", "1", "-screen", "0", screenSize + "x24", "-nolisten", "tcp" });

        if (! server.start (command, juce::ChildProcess::wantStdOut))
            return;

        juce::String output;
        char buffer[64];
        for (int waited = 0; waited < 10000 && ! output.containsChar ('\n'); waited += 20)
        {
            const auto read = server.readProcessOutput (buffer, sizeof (buffer));
            if (read > 0)
                output += juce::String (buffer, (size_t) read);
            else
                juce::Thread::sleep (20);
        }
        if (output.trim().containsOnly ("0123456789") && output.trim().isNotEmpty())
            name = ":" + output.trim();
    }

    ~PrivateDisplay()
    {
        windowManager.reset();
        server.kill();
    }

    /** Starts a window manager (openbox) on this display and waits until it has taken the
        screen over; false when it is not installed or did not. */
    bool startWindowManager()
    {
        const auto openbox = commandOutput ("command -v openbox").trim();
        if (openbox.isEmpty())
            return false;

        windowManager = std::make_unique<ProgramRun> (juce::File (openbox), std::map<std::string, std::string> { { "DISPLAY", name.toStdString() } });
        if (! windowManager->started())
            return false;

        return waitUntil (60000, [&] { return run ("xprop -root _NET_SUPPORTING_WM_CHECK").contains ("window id"); });
    }

    /** Stops the window manager, as a busy machine that does not run it for a while does, or
        lets it go on; what the programs asked of it meanwhile waits for it. */
    void holdWindowManager (bool held) const
    {
        if (windowManager != nullptr)
            windowManager->signal (held ? SIGSTOP : SIGCONT);
    }

    /** True when a window manager (openbox, from Debian) can be started. */
    static bool windowManagerIsInstalled()
    {
        return commandOutput ("command -v openbox").trim().isNotEmpty();
    }

    bool isRunning() const { return name.isNotEmpty(); }
    const juce::String& getName() const { return name; }

    /** Runs xdotool (or another X client) on this display; its output. */
    juce::String run (const juce::String& command) const
    {
        return commandOutput ("DISPLAY=" + name + " " + command + " 2>/dev/null");
    }

    /** Waits for a window on the screen whose name matches `pattern`; its id, or empty. Only a
        shown window counts: the framework makes a window anew when it changes its kind (kept on
        top, as a dialog opened over a window kept on top is, or given the desktop's title bar),
        and the first one, mostly never shown, may still be there for a moment under the same
        name. The main window's first one is shown: see mainWindowOf. */
    juce::String waitForWindow (const juce::String& pattern, int timeoutMs = 60000) const
    {
        juce::String id;
        waitUntil (timeoutMs, [&] { id = run ("xdotool search --onlyvisible --name '" + pattern + "'").trim(); return id.isNotEmpty(); });
        return id.upToFirstOccurrenceOf ("\n", false, false);
    }

    /** The top left corner of a window on the screen. */
    std::pair<int, int> windowPosition (const juce::String& windowId) const
    {
        const auto lines = juce::StringArray::fromLines (run ("xdotool getwindowgeometry --shell " + windowId));
        int x = 0, y = 0;
        for (const auto& line : lines)
        {
            if (line.startsWith ("X=")) x = line.substring (2).getIntValue();
            if (line.startsWith ("Y=")) y = line.substring (2).getIntValue();
        }
        return { x, y };
    }

    /** The window that has the keyboard focus: its id, as xdotool gives it. */
    juce::String focusedWindowId() const { return run ("xdotool getwindowfocus -f").trim(); }

    /** True while a window with that id is on the screen. */
    bool isShown (const juce::String& windowId) const
    {
        return run ("xwininfo -id " + windowId).contains ("IsViewable");
    }

    /** Chooses an item of a window's menu bar with the keyboard, as a user may: the first menu is
        clicked open, the arrows move to the menu and down to the item. A key that came before the
        menu it is meant for was shown would reach the one it replaces: each arrow to the next menu
        waits for that one. A program still settling may miss the first click: the choice is made
        again until `chosen` holds. */
    template <typename Condition>
    bool chooseMenuItem (juce::Rectangle<int> window, int menuIndex, int itemIndex, Condition chosen) const
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            run ("xdotool key Escape");
            clickAt (window.getX() + 20, window.getY() + 10);
            auto menu = waitForMenu ({});
            for (int i = 0; i < menuIndex && menu.isNotEmpty(); ++i)
            {
                run ("xdotool key Right");
                menu = waitForMenu (menu);
            }
            if (menu.isEmpty())
                continue;

            for (int i = 0; i <= itemIndex; ++i)
                run ("xdotool key Down");
            run ("xdotool key Return");

            if (waitUntil (30000, chosen))
                return true;
        }
        return false;
    }

    /** Opens the first file of a file dialog's list as a user may with the keyboard, once the
        dialog has it: Home selects the first row, Return opens it. The dialog fills its list on a
        thread of its own: the keys are pressed again until the window named after the file is
        shown, as long as the dialog stays. */
    bool openFirstListedFile (const juce::String& dialogId, const juce::String& openedPattern) const
    {
        const auto opened = [&] { return waitForWindow (openedPattern, 0).isNotEmpty(); };
        waitUntil (30000, [&] { return focusedWindowId() == dialogId || ! isShown (dialogId); });
        const auto end = juce::Time::getMillisecondCounter() + 120000;
        while (isShown (dialogId) && ! opened() && juce::Time::getMillisecondCounter() < end)
        {
            pressKey ("Home");
            pressKey ("Return");
            waitUntil (5000, [&] { return opened() || ! isShown (dialogId); });
        }
        return waitForWindow (openedPattern, 30000).isNotEmpty();
    }

    /** Gives a file name in a save dialog as a user does: once the dialog has the keyboard and
        the caret blinks in its name field (where the program puts it), the name is typed over
        whatever the field holds and Return pressed. Made again while the dialog stays open
        without `saved` holding. */
    template <typename Condition>
    bool saveUnderName (const juce::String& dialogId, const juce::String& fileName, Condition saved) const
    {
        for (int attempt = 0; attempt < 3 && isShown (dialogId); ++attempt)
        {
            waitUntil (30000, [&] { return focusedWindowId() == dialogId; });
            waitForBlinkingCaret (windowArea (dialogId));
            run ("xdotool key ctrl+a");
            run ("xdotool type --delay 40 '" + fileName + "'");
            pressKey ("Return");
            if (waitUntil (30000, [&] { return saved() || ! isShown (dialogId); }) && saved())
                return true;
        }
        return waitUntil (30000, saved);
    }

    /** Waits until a text caret blinks in an area of the screen: two pictures in a row that
        differ in a few pixels only. False when none did before the time was up. */
    bool waitForBlinkingCaret (juce::Rectangle<int> area, int timeoutMs = 30000) const
    {
        auto last = screenshot().getClippedImage (area);
        return waitUntil (timeoutMs, [&]
        {
            auto now = screenshot().getClippedImage (area);
            const auto differing = shareOfDifferingPixels (last, now, 48) * area.getWidth() * area.getHeight();
            last = now;
            return differing >= 1.0 && differing <= 200.0;
        });
    }

    /** The centres of the buttons in a row along the bottom of a window (a message box's), left
        to right, as the screen shows them: the first row of pixels from the bottom up that
        crosses at least two long runs of another colour than the window's own. */
    std::vector<juce::Point<int>> buttonsAlongTheBottom (const juce::String& windowId) const
    {
        const auto area = windowArea (windowId);
        const auto picture = screenshot().getClippedImage (area);
        std::vector<juce::Point<int>> buttons;
        if (! picture.isValid())
            return buttons;

        const auto background = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() - 3);
        const auto differs = [&] (int x, int y)
        {
            const auto c = picture.getPixelAt (x, y);
            return juce::jmax (std::abs (c.getRed() - background.getRed()), std::abs (c.getGreen() - background.getGreen()),
                               std::abs (c.getBlue() - background.getBlue())) > 12;
        };
        for (int y = picture.getHeight() - 4; y > picture.getHeight() / 2 && buttons.size() < 2; --y)
        {
            buttons.clear();
            for (int x = 4; x < picture.getWidth() - 4;)
            {
                int end = x;
                while (end < picture.getWidth() - 4 && differs (end, y))
                    ++end;
                if (end - x >= 40)
                    buttons.push_back (area.getPosition() + juce::Point<int> ((x + end) / 2, y - 4));
                x = end + 1;
            }
        }
        if (buttons.size() < 2)
            buttons.clear();
        return buttons;
    }

    /** A key held for a moment: the dialogs' buttons look at which keys are down while the key
        events arrive, so a press and release sent at once may go unseen. */
    void pressKey (const juce::String& key) const
    {
        run ("xdotool keydown " + key);
        juce::Thread::sleep (250);
        run ("xdotool keyup " + key);
        juce::Thread::sleep (250);
    }

    /** A click at a point of the screen, after the pointer has rested there (menus highlight on
        movement). */
    void clickAt (int x, int y) const
    {
        run ("xdotool mousemove " + juce::String (x) + " " + juce::String (y));
        juce::Thread::sleep (300);
        run ("xdotool click 1");
        juce::Thread::sleep (300);
    }

    /** Where a window's own area lies on the screen, without the window manager's decorations
        ("-root" for the screen itself). */
    juce::Rectangle<int> windowArea (const juce::String& windowId) const
    {
        const auto info = run ("xwininfo " + (windowId == "-root" ? windowId : "-id " + windowId));
        const auto number = [&] (const char* label) { return info.fromFirstOccurrenceOf (label, false, false).trim().getIntValue(); };
        return { number ("Absolute upper-left X:"), number ("Absolute upper-left Y:"), number ("Width:"), number ("Height:") };
    }

    /** A window's own area with the window manager's decorations round it. */
    juce::Rectangle<int> windowFrame (const juce::String& windowId) const
    {
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; none without a window manager.
        const auto extents = juce::StringArray::fromTokens (run ("xprop -id " + windowId + " _NET_FRAME_EXTENTS")
                                                                .fromFirstOccurrenceOf ("=", false, false), ",", "");
        const auto area = windowArea (windowId);
        if (extents.size() != 4)
            return area;

        const auto extent = [&] (int index) { return extents[index].trim().getIntValue(); };
        return juce::BorderSize<int> (extent (2), extent (0), extent (3), extent (1)).addedTo (area);
    }

    /** The shown top-level windows of a process: their ids. */
    juce::StringArray shownWindowsOf (pid_t pid) const
    {
        return juce::StringArray::fromLines (run ("xdotool search --onlyvisible --pid " + juce::String (pid)).trim());
    }

    /** The program's main window as the screen shows it now: its shown window named "Scribtone3"
        as wide as the screen and lying within it (the help page's window goes by that name too);
        empty when none is. At start the program shows a first window for it, which takes the size
        its content asks for, the menu bar's height more than the screen, before the framework
        replaces it when the window is made resizable; the new one is then fitted to the screen. A
        test that clicks on the main window looks it up afresh rather than keep the first id it
        found. */
    juce::String mainWindowOf (pid_t pid) const
    {
        const auto screen = windowArea ("-root");
        for (const auto& id : shownWindowsOf (pid))
        {
            const auto area = windowArea (id);
            if (run ("xdotool getwindowname " + id).trim() == "Scribtone3" && area.getWidth() >= screen.getWidth() - 10
                && area.getBottom() <= screen.getBottom())
                return id;
        }
        return {};
    }

    /** The main window as the screen shows it now, or `whileNoneIsShown` (an id found before)
        while none is. */
    juce::String mainWindowOf (pid_t pid, const juce::String& whileNoneIsShown) const
    {
        const auto shown = mainWindowOf (pid);
        return shown.isNotEmpty() ? shown : whileNoneIsShown;
    }

    /** Waits until the program shows its main window (see mainWindowOf); its id, or empty. */
    juce::String waitForMainWindowOf (pid_t pid, int timeoutMs = 60000) const
    {
        juce::String id;
        waitUntil (timeoutMs, [&] { id = mainWindowOf (pid); return id.isNotEmpty(); });
        return id;
    }

    /** The names of the top-level windows, the front one first; a window manager's frame goes by
        the name of the window inside it. */
    juce::StringArray windowsFrontToBack() const
    {
        // xwininfo lists the root's children front to back, each with its own children indented
        // below it.
        juce::StringArray names;
        int frameIndent = -1;
        for (const auto& line : juce::StringArray::fromLines (run ("xwininfo -root -tree")))
        {
            const auto indent = line.indexOfAnyOf ("0123456789");
            if (! line.trimStart().startsWith ("0x"))
                continue;
            if (frameIndent < 0)
                frameIndent = indent;
            const auto windowName = line.contains ("(has no name)") ? juce::String()
                                                                    : line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            if (indent == frameIndent)
                names.add (windowName);
            else if (names.size() > 0 && names[names.size() - 1].isEmpty())
                names.set (names.size() - 1, windowName);
        }
        names.removeEmptyStrings();
        return names;
    }

    /** The screen as it is now; an invalid image when it cannot be taken. */
    juce::Image screenshot() const
    {
        const auto file = juce::File::createTempFile (".png");
        run ("import -window root " + file.getFullPathName().quoted());
        auto image = juce::ImageFileFormat::loadFrom (file);
        file.deleteFile();
        return image;
    }

    /** How many colours the screen shows in an area: 1 or 2 where nothing is drawn on a plain
        background yet. */
    int coloursIn (juce::Rectangle<int> area) const
    {
        return describeArea (area, "%k").getIntValue();
    }

    /** A fingerprint of what the screen shows in an area. */
    juce::String pictureOf (juce::Rectangle<int> area) const
    {
        return describeArea (area, "%#");
    }

    /** Waits until the screen shows something else in `area` than `before` (a `pictureOf` it):
        the program has taken the input and drawn its answer, however busy the machine is. */
    bool waitForChange (juce::Rectangle<int> area, const juce::String& before) const
    {
        return waitUntil (60000, [&] { return pictureOf (area) != before; });
    }

    /** Drags the pointer with the left button held from `from` through `steps` equal steps to
        `to`, as a hand moves it. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps) const
    {
        juce::String command ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1");
        for (int i = 1; i <= steps; ++i)
        {
            const auto p = from + (to - from) * i / steps;
            command << " sleep 0.03 mousemove " << p.x << " " << p.y;
        }
        command << " sleep 0.1 mouseup 1";
        run (command);
    }

    /** True when a top-level window's name contains `text`. */
    bool hasWindowNamed (const juce::String& text) const
    {
        return run ("xwininfo -root -tree").contains (text);
    }

    /** Waits until a pop-up menu other than `previous` is on the screen; its id, or empty. */
    juce::String waitForMenu (const juce::String& previous) const
    {
        juce::String menu;
        waitUntil (30000, [&]
        {
            menu = {};
            for (const auto& id : juce::StringArray::fromLines (run ("xdotool search --onlyvisible --name '^menu$'").trim()))
                if (id != previous)
                    menu = id;
            return menu.isNotEmpty();
        });
        return menu;
    }

    /** True when the programs a test drives with are installed. */
    static bool toolsAreInstalled()
    {
        for (auto tool : { "Xvfb", "xdotool", "xwininfo" })
            if (commandOutput (juce::String ("command -v ") + tool).trim().isEmpty())
                return false;
        return true;
    }

private:
    /** What ImageMagick says of an area of the screen, in one of its `-format` escapes. */
    juce::String describeArea (juce::Rectangle<int> area, const char* escape) const
    {
        return run ("import -window root -crop " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                    + juce::String (area.getX()) + "+" + juce::String (area.getY()) + " -format '" + escape + "' info:").trim();
    }
    juce::ChildProcess server;
    std::unique_ptr<ProgramRun> windowManager;
    juce::String name;
};

/** The two desktops the end-to-end tests show the program on: a bare X server, and one with a
    window manager (openbox). */
enum class Desktop { bare, withWindowManager };

/** Whether this machine has the tools a test on `desktop` drives the program with. */
inline bool canDrive (Desktop desktop)
{
    return PrivateDisplay::toolsAreInstalled() && commandOutput ("command -v import").trim().isNotEmpty()
        && (desktop == Desktop::bare || PrivateDisplay::windowManagerIsInstalled());
}
