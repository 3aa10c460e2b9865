// The main content's rules as plain functions: layout, start-up size, file names, export start.
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"

using C = MainContentComponent;

TEST (MainContentLayout, RegionsAtTheDefaultScreenSize)
{
    // The toolbar takes the top 93 of 1024 pixels, leaving 931 below it, and the side bar's 320
    // leave the canvas 960. The thumbnail stands 100 pixels in from the canvas's top and sides: x
    // 320 + 100, y 93 + 100, width 960 - 200.
    const auto withSideBar = C::layoutFor (1280, 1024, true);
    EXPECT_EQ (withSideBar.toolbar, juce::Rectangle<int> (0, 0, 1280, 93));
    EXPECT_EQ (withSideBar.sideBar, juce::Rectangle<int> (0, 93, 320, 931));
    EXPECT_EQ (withSideBar.canvas, juce::Rectangle<int> (320, 93, 960, 931));
    EXPECT_EQ (withSideBar.settingsPanel, juce::Rectangle<int> (0, 106, 1280, 918));
    EXPECT_EQ (withSideBar.recordingThumbnail, juce::Rectangle<int> (420, 193, 760, 180));

    const auto withoutSideBar = C::layoutFor (1280, 1024, false);
    EXPECT_EQ (withoutSideBar.canvas, juce::Rectangle<int> (0, 93, 1280, 931));

    // No width is left for the canvas, and the thumbnail's two margins of 100 would make -200, so
    // its width has to stop at 0.
    const auto narrow = C::layoutFor (200, 50, true);   // the side bar never wider than the content
    EXPECT_EQ (narrow.sideBar.getWidth(), 200);
    EXPECT_EQ (narrow.canvas.getWidth(), 0);
    EXPECT_EQ (narrow.recordingThumbnail.getWidth(), 0);
}

TEST (MainContentLayout, TheSavedSizeIsUsedOnlyWhenAScreenCouldShowIt)
{
    // Starting the area at y = 24 tells the results apart: an unusable size gives the area itself,
    // offset included, while a usable one is placed at 0, 0. The last case is cut to 1280 by 1000
    // without keeping its proportions.
    const juce::Rectangle<int> userArea (0, 24, 1280, 1000);
    struct Case { int width, height; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 900, 700, { 0, 0, 900, 700 } },
        { 0, 0, userArea },               // first start
        { 0, 700, userArea },             // one number missing
        { 900, -5, userArea },
        { -900, 700, userArea },
        { 999999, 700, userArea },        // absurd
        { 2560, 1440, { 0, 0, 1280, 1000 } },   // saved on a larger screen: fitted to this one
    };
    for (const auto& c : cases)
        EXPECT_EQ (C::initialBounds (c.width, c.height, userArea), c.expected) << c.width << " x " << c.height;
}

TEST (MainContentFiles, SavedAndExportedFileNames)
{
    const juce::File folder ("/tmp/names");
    // A project name has its last extension replaced, so a.b.c becomes a.b.zebxml. An export name
    // keeps .WAV, .aif or .ogg as typed and otherwise gets .wav added after the whole name.
    struct Case { const char* chosen; const char* project; const char* exported; };
    const Case cases[] = {
        { "song",      "song.zebxml",     "song.wav" },
        { "song.txt",  "song.zebxml",     "song.txt.wav" },
        { "take.WAV",  "take.zebxml",     "take.WAV" },
        { "take.aif",  "take.zebxml",     "take.aif" },
        { "take.ogg",  "take.zebxml",     "take.ogg" },
        { "take.flac", "take.zebxml",     "take.flac.wav" },
        { "piece.mp3", "piece.zebxml",    "piece.mp3.wav" },
        { "a.b.c",     "a.b.zebxml",      "a.b.c.wav" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (C::projectFileFor (folder.getChildFile (c.chosen)).getFileName(), c.project) << c.chosen;
        EXPECT_EQ (C::exportFileFor (folder.getChildFile (c.chosen)).getFileName(), c.exported) << c.chosen;
    }

    // A dot in a folder name is not an extension.
    EXPECT_EQ (C::exportFileFor (juce::File ("/tmp/my.sounds/take")).getFullPathName(), "/tmp/my.sounds/take.wav");
}

TEST (MainContentFiles, ExportStartsAtTheLeftmostGesture)
{
    // The smallest left edge counts, wherever it stands in the list. In the first case 200 of 800
    // pixels is a quarter of the 40 seconds shown, so 10 seconds are added to the start at 10. An
    // edge at -400 works out as -20 and is raised to 0.
    struct Case { juce::Array<int> lefts; float start, duration; int width; float expected; };
    const Case cases[] = {
        { { 400, 200, 600 }, 10.0f, 40.0f, 800, 20.0f },
        { {}, 10.0f, 40.0f, 800, 0.0f },          // no gestures
        { { 200 }, 10.0f, 40.0f, 0, 0.0f },       // no width
        { { -400 }, 0.0f, 40.0f, 800, 0.0f },     // left of the view, before 0: never negative
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (C::exportStartTime (c.lefts, c.start, c.duration, c.width), c.expected);
}
