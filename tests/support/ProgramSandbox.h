#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <string>

/** A throw-away home and temporary folder for a run of the real program, so that it never
    touches the documents, settings or temporary files of whoever runs the tests. */
struct ProgramSandbox
{
    juce::File root = juce::File::createTempFile ("sandbox");
    juce::File home = root.getChildFile ("home");
    juce::File tmp = root.getChildFile ("tmp");

    ProgramSandbox()  { home.createDirectory(); tmp.createDirectory(); }
    ~ProgramSandbox() { root.deleteRecursively(); }

    /** The program's documents folder in this home. */
    juce::File documents() const { return home.getChildFile ("Documents/ScribtoneDocuments"); }

    /** The environment the program runs with: this home, no JACK server started behind its back,
        English. */
    std::map<std::string, std::string> environment() const
    {
        return { { "HOME", home.getFullPathName().toStdString() }, { "TMPDIR", tmp.getFullPathName().toStdString() },
                 { "JACK_NO_START_SERVER", "1" }, { "LANG", "C" } };
    }

    /** That environment on the X display `display`. */
    std::map<std::string, std::string> environmentOn (const juce::String& display) const
    {
        auto variables = environment();
        variables["DISPLAY"] = display.toStdString();
        return variables;
    }

    /** That environment on the X display `display`, with the JACK server that scripts/test runs
        (when it runs one) as the program's audio device: the program then opens no settings
        window for want of a device. */
    std::map<std::string, std::string> environmentWithTestDevice (const juce::String& display) const
    {
        auto variables = environmentOn (display);
        if (const char* server = std::getenv ("SCRIBTONE_TEST_JACK_SERVER"))
            variables["JACK_DEFAULT_SERVER"] = server;
        return variables;
    }
};
