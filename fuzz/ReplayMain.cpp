// Runs the inputs of a corpus through a fuzz target once each, without a fuzzing engine, so that
// the committed corpora and reproducers are checked by every build (under the sanitizers in CI):
//
//     scribtone_fuzz_replay <target> <file or folder>...
//
// Folders are read recursively, files in name order. A broken promise or a sanitizer report
// ends the run with a failure; otherwise it prints how many inputs ran and how long it took.
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 3 || fuzzing::findTarget (argv[1]) == nullptr)
    {
        std::fprintf (stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
        for (const auto& target : fuzzing::getTargets())
            std::fprintf (stderr, " %s", target.name);
        std::fprintf (stderr, "\n");
        return 2;
    }

    const auto& target = *fuzzing::findTarget (argv[1]);

    juce::Array<juce::File> inputs;
    for (int i = 2; i < argc; ++i)
    {
        const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[i])));

        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, true));
        else if (path.existsAsFile())
            inputs.add (path);
        else
        {
            std::fprintf (stderr, "%s: no such file or folder\n", argv[i]);
            return 2;
        }
    }

    std::sort (inputs.begin(), inputs.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });

    fuzzing::initialise();
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "%s: cannot be read\n", input.getFullPathName().toRawUTF8());
            return 2;
        }

        std::fprintf (stderr, "%s\n", input.getFullPathName().toRawUTF8());
        target.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("%s: %d inputs replayed in %.2f s\n", target.name, inputs.size(),
                 (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    return 0;
}
