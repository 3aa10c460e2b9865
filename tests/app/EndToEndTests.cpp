// The real program driven from outside as a user drives it: X mouse and key events (xdotool) on
// a private X server open a project through the File menu and its dialog, save it under a new
// name and quit through the menu; the files and the exit code tell the result.
#include <gtest/gtest.h>

#include "document/AudioMediator.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"
#include "support/TestApplication.h"

namespace
{
/** Writes a project of two sine gestures with the program's own project writer. */
void writeProject (const juce::File& file)
{
    TestApplication app;
    auto& hub = *ScribtoneApp::getAudioMediator();
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
    for (float start : { 1.0f, 4.0f })
    {
        juce::Array<juce::Point<float>> points;
        for (int i = 0; i < 3; ++i)
            points.add ({ start + (float) i, 60.0f + 2.0f * (float) i });
        hub.createGesture (sine, points);
    }
    ASSERT_TRUE (hub.saveProject (file));
}

int gesturesIn (const juce::File& project)
{
    const auto xml = juce::parseXML (project);
    const auto* gestures = xml != nullptr ? xml->getChildByName ("Gestures") : nullptr;
    return gestures != nullptr ? gestures->getNumChildElements() : -1;
}
} // namespace

TEST (ProjectEndToEnd, OpenAProjectSaveItUnderANewNameAndQuitThroughTheMenus)
{
    if (commandOutput ("command -v xdotool").trim().isEmpty() || commandOutput ("command -v Xvfb").trim().isEmpty())
        GTEST_SKIP() << "needs xdotool and Xvfb (scripts/install-deps installs them)";

    PrivateDisplay display;
    ASSERT_TRUE (display.isRunning());

    ProgramSandbox sandbox;
    const auto projects = sandbox.documents().getChildFile ("ProjectFiles");
    ASSERT_TRUE (projects.createDirectory());

    const auto original = projects.getChildFile ("start.zebxml");
    writeProject (original);
    ASSERT_EQ (gesturesIn (original), 2);
    const auto originalText = original.loadFileAsString();

    ProgramRun program (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environmentWithTestDevice (display.getName()));
    ASSERT_TRUE (program.started());
    ASSERT_TRUE (display.waitForWindow ("^Scribtone3$").isNotEmpty()) << program.standardError();
    juce::Thread::sleep (1000);

    // The window fills the screen from its top left corner; the menu bar is its first row.
    const auto openFileMenu = [&] { display.clickAt (23, 11); };

    // File > Open Project...: a double click on the first file of the dialog's list.
    openFileMenu();
    display.clickAt (60, 70);
    const auto openDialog = display.waitForWindow ("^Open Scribtone Project");
    ASSERT_TRUE (openDialog.isNotEmpty()) << program.standardError();
    ASSERT_TRUE (display.openFirstListedFile (openDialog, "^Scribtone3 : start.zebxml$")) << program.standardError();

    // File > Save Project As...: a name without extension.
    openFileMenu();
    display.clickAt (60, 113);
    const auto saveDialog = display.waitForWindow ("^Save Scribtone Project");
    ASSERT_TRUE (saveDialog.isNotEmpty()) << program.standardError();
    juce::Thread::sleep (700);
    const auto [saveX, saveY] = display.windowPosition (saveDialog);
    display.clickAt (saveX + 300, saveY + 436);   // the file name field
    display.run ("xdotool type --delay 40 renamed");
    juce::Thread::sleep (300);
    display.pressKey ("Return");
    const auto renamed = projects.getChildFile ("renamed.zebxml");
    ASSERT_TRUE (waitUntil (10000, [&] { return renamed.existsAsFile(); })) << program.standardError();
    EXPECT_TRUE (display.waitForWindow ("^Scribtone3 : renamed.zebxml$").isNotEmpty());

    // File > Quit...: nothing changed since the save, so the program ends at once.
    openFileMenu();
    display.clickAt (60, 167);
    ASSERT_TRUE (program.waitForExit (20000)) << program.standardError();
    EXPECT_TRUE (program.exitedNormally());
    EXPECT_EQ (program.exitCode(), 0);

    EXPECT_EQ (gesturesIn (renamed), 2);
    EXPECT_EQ (juce::parseXML (renamed)->getChildByName ("ProjectSettings")->getStringAttribute ("Version"), "3.5.2");
    EXPECT_EQ (original.loadFileAsString(), originalText);
    EXPECT_TRUE (program.standardError().trim().isEmpty()) << program.standardError();
}
