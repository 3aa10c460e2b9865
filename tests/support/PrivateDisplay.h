#pragma once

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
        if (windowManager != nullptr)
            windowManager->kill();
        server.kill();
    }

    /** Starts a window manager (openbox) on this display and waits until it has taken the
        screen over; false when it is not installed or did not. */
    bool startWindowManager()
    {
        if (commandOutput ("command -v openbox").trim().isEmpty())
            return false;

        windowManager = std::make_unique<juce::ChildProcess>();
        if (! windowManager->start (juce::StringArray { "env", "DISPLAY=" + name, "openbox" }, 0))
            return false;

        return waitUntil (10000, [&] { return run ("xprop -root _NET_SUPPORTING_WM_CHECK").contains ("window id"); });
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

    /** Waits for a top-level window whose name matches `pattern`; its id, or empty. */
    juce::String waitForWindow (const juce::String& pattern, int timeoutMs = 20000) const
    {
        juce::String id;
        waitUntil (timeoutMs, [&] { id = run ("xdotool search --name '" + pattern + "'").trim(); return id.isNotEmpty(); });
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

    /** Opens the first file of a file dialog's list as a user would, with a double click on it,
        and waits for the window named after it. The dialog fills its list on a thread of its own:
        a double click that came before the list did is made again, as long as the dialog stays. */
    bool openFirstListedFile (const juce::String& dialogId, const juce::String& openedPattern) const
    {
        const auto [x, y] = windowPosition (dialogId);
        juce::Thread::sleep (700);

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // Gone: the file is being opened.
            if (run ("xdotool getwindowname " + dialogId).trim().isEmpty())
                break;

            run ("xdotool mousemove " + juce::String (x + 110) + " " + juce::String (y + 92));
            juce::Thread::sleep (300);
            run ("xdotool click --repeat 2 --delay 80 1");

            if (waitForWindow (openedPattern, 7000).isNotEmpty())
                return true;
        }

        return waitForWindow (openedPattern).isNotEmpty();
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

    /** True when a top-level window's name contains `text`. */
    bool hasWindowNamed (const juce::String& text) const
    {
        return run ("xwininfo -root -tree").contains (text);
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
    juce::ChildProcess server;
    std::unique_ptr<juce::ChildProcess> windowManager;
    juce::String name;
};
