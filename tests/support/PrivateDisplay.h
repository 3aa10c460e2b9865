#pragma once

#include "support/ProgramRun.h"

/** An X server of a test's own (Xvfb, 1280 by 1024), so that no other test's window takes the
    clicks and keys that the test sends to the program it drives. */
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        // The server picks a free display and writes its number.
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

        if (output.trim().isNotEmpty() && output.trim().containsOnly ("0123456789"))
            name = ":" + output.trim();
    }

    ~PrivateDisplay() { server.kill(); }

    bool isRunning() const noexcept               { return name.isNotEmpty(); }
    const juce::String& getName() const noexcept  { return name; }

    /** Runs an X client (xdotool, xwininfo, import) on this display; what it printed. */
    juce::String run (const juce::String& command) const
    {
        return commandOutput ("DISPLAY=" + name + " " + command + " 2>/dev/null");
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
