// The committed tool-bar pictures are what the project's generator draws.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "support/ProgramRun.h"

// Runs the generator as a separate process into a temporary folder, then matches its PNGs to the
// committed ones by file name and compares them pixel by pixel.
TEST (ToolbarPictures, TheCommittedPicturesAreTheGeneratorsDrawings)
{
    const auto committed = juce::File (SCRIBTONE_TEST_SOURCE_DIR).getSiblingFile ("src/resources/pictures");
    // Only an unused path is chosen here; nothing exists at it until the generator runs.
    const auto drawn = juce::File::createTempFile ("pictures");
    const auto generator = juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("scribtone_draw_pictures");
    ASSERT_TRUE (generator.existsAsFile());

    juce::ChildProcess run;
    ASSERT_TRUE (run.start (juce::StringArray { generator.getFullPathName(), drawn.getFullPathName() }));
    ASSERT_TRUE (run.waitForProcessToFinish (60000));
    ASSERT_EQ (run.getExitCode(), 0u);

    const auto files = committed.findChildFiles (juce::File::findFiles, false, "*.png");
    EXPECT_EQ (files.size(), 42);
    // The loop below walks the committed names alone, so an extra drawn picture would show only in
    // this count.
    EXPECT_EQ (drawn.findChildFiles (juce::File::findFiles, false, "*.png").size(), files.size());

    for (const auto& file : files)
    {
        const auto expected = juce::ImageFileFormat::loadFrom (file);
        const auto actual = juce::ImageFileFormat::loadFrom (drawn.getChildFile (file.getFileName()));
        ASSERT_TRUE (actual.isValid()) << file.getFileName();
        // Equal sizes must hold first, as the pixel loop takes its limits from the committed
        // picture alone.
        ASSERT_EQ (actual.getBounds(), expected.getBounds()) << file.getFileName();

        // Counting gives one failure per picture, with its number of differing pixels, and lets
        // the remaining pictures be compared.
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << file.getFileName();
    }

    drawn.deleteRecursively();
}
