#pragma once

#include "support/ProgramRun.h"

#include <utility>

/** An X server of a test's own (Xvfb, 1280 by 1024), so that no other test's window takes the
    focus, the clicks and the keys that the test sends to the program it drives. */
class PrivateDisplay
{
public:
    enum Lifetime { endsWithThisObject, endsWithItsParent };

    /** `endsWithItsParent` also ends the server when the process that started it dies without
        running its destructors (a crash, a timeout's kill). */
    explicit PrivateDisplay (Lifetime lifetime = endsWithThisObject)
    {
        juce::StringArray command;
        if (lifetime == endsWithItsParent)
            command.addArray ({ "setpriv", "--pdeathsig", "KILL" });
        command.addArray ({ "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });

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

    ~PrivateDisplay() { server.kill(); }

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
    juce::String name;
};
