#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Scans plug-in files in a child process, so that a plug-in that crashes while it is looked at
    takes down only that process: the known plug-in list then records the file as one that failed
    (its "blacklist", kept in the saved list), and the scan carries on with the next file.

    The child is the program "ScribtonePluginScanner" of the install folder, started once per
    file. Built-in plug-ins, and the factory plug-ins this program installs, are scanned in this
    process (they are ours); so is everything when the scanner program is missing, as in builds
    without it.

    A scan runs on whichever thread the known plug-in list scans on; it blocks that thread until
    the child has answered, crashed, or overrun its time.
*/
class OutOfProcessPluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    /** `scannerProgram`: the child to start; `trustedFolder`: plug-ins inside it are scanned in
        this process; `timeoutMs`: how long a child may take before it counts as crashed. */
    OutOfProcessPluginScanner (juce::File scannerProgram, juce::File trustedFolder, int timeoutMs = 30000);

    /** Returns false (a crash) when the child ends without answering or overruns its time. */
    bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    /** "ScribtonePluginScanner" in the install folder. */
    static juce::File getDefaultScannerProgram();

    /** Gives the list a scanner of this kind (the default program, the factory plug-in folder). */
    static void installOn (juce::KnownPluginList& list);

    /** The name of the result file's root element. */
    static constexpr const char* resultTag = "SCANRESULT";

private:
    bool scansInThisProcess (const juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier) const;

    const juce::File scannerProgram, trustedFolder;
    const int timeoutMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutOfProcessPluginScanner)
};

/** The scanner program's whole work: `arguments` are the format name, the plug-in file or
    identifier and the result file. Looks the plug-in up with that format and writes what it found
    into the result file ("SCANRESULT" with one "PLUGIN" per type; an empty one when the file held
    none). Returns the program's exit code: 0 when the result file was written.
*/
int runPluginScannerProcess (const juce::StringArray& arguments);
