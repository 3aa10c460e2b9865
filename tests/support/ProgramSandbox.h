#pragma once

#include <juce_core/juce_core.h>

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
};
