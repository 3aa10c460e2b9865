#pragma once

#include "support/ProgramRun.h"

#include <utility>

/** A private X server (Xvfb) for driving the real program from outside with xdotool, so that no
    other program's window takes the focus while keys are typed. */
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (! server.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
                            juce::ChildProcess::wantStdOut))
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

private:
    juce::ChildProcess server;
    juce::String name;
};
