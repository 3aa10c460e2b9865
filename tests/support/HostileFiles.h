#pragma once

#include <juce_core/juce_core.h>

/** The committed inputs of a fuzz target (fuzz/corpus/<target>): the reproducers of the faults
    fuzzing found and the seeds, in name order. */
inline juce::Array<juce::File> hostileFiles (const juce::String& target)
{
    auto files = juce::File (SCRIBTONE_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus").getChildFile (target)
                     .findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

/** One committed input of a fuzz target. */
inline juce::File hostileFile (const juce::String& target, const juce::String& name)
{
    return juce::File (SCRIBTONE_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus").getChildFile (target).getChildFile (name);
}
