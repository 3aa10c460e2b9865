#pragma once

#include <juce_core/juce_core.h>

/** A file of tests/fixtures: material the tests need that no user should see, such as a file
    named like a sound that holds no audio. */
inline juce::File fixtureFile (const char* name)
{
    return juce::File (SCRIBTONE_TEST_SOURCE_DIR).getChildFile ("fixtures").getChildFile (name);
}

/** The program's own sources, `src`, for the tests that read them. */
inline juce::File sourceFolder()
{
    return juce::File (SCRIBTONE_TEST_SOURCE_DIR).getSiblingFile ("src");
}
