// The real program driven from outside as a user drives it: X mouse and key events (xdotool) on
// a private X server open a project through the File menu and its dialog, save it under a new
// name and quit through the menu; the files and the exit code tell the result. Each step waits
// for what the user would wait for: the menu, the dialog, the window's new title.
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
    const auto mainWindow = display.waitForMainWindowOf (program.getPid());
    ASSERT_TRUE (mainWindow.isNotEmpty()) << program.standardError();
    const auto window = display.windowArea (mainWindow);
    constexpr int fileMenu = 0, openItem = 1, saveAsItem = 3, quitItem = 5;

    // File > Open Project...: the first file of the dialog's list.
    juce::String openDialog;
    ASSERT_TRUE (display.chooseMenuItem (window, fileMenu, openItem, [&]
    {
        return (openDialog = display.waitForWindow ("^Open Scribtone Project", 0)).isNotEmpty();
    })) << program.standardError();
    ASSERT_TRUE (display.openFirstListedFile (openDialog, "^Scribtone3 : start.zebxml$")) << program.standardError();

    // File > Save Project As...: a name without extension.
    juce::String saveDialog;
    ASSERT_TRUE (display.chooseMenuItem (window, fileMenu, saveAsItem, [&]
    {
        return (saveDialog = display.waitForWindow ("^Save Scribtone Project", 0)).isNotEmpty();
    })) << program.standardError();
    const auto renamed = projects.getChildFile ("renamed.zebxml");
    ASSERT_TRUE (display.saveUnderName (saveDialog, "renamed", [&] { return renamed.existsAsFile(); })) << program.standardError();
    EXPECT_TRUE (display.waitForWindow ("^Scribtone3 : renamed.zebxml$").isNotEmpty());

    // File > Quit...: nothing changed since the save, so the program ends at once.
    ASSERT_TRUE (display.chooseMenuItem (window, fileMenu, quitItem, [&] { return program.waitForExit (0); }));
    ASSERT_TRUE (program.waitForExit (60000)) << program.standardError();
    EXPECT_TRUE (program.exitedNormally());
    EXPECT_EQ (program.exitCode(), 0);

    EXPECT_EQ (gesturesIn (renamed), 2);
    EXPECT_EQ (juce::parseXML (renamed)->getChildByName ("ProjectSettings")->getStringAttribute ("Version"), "3.5.2");
    EXPECT_EQ (original.loadFileAsString(), originalText);
    EXPECT_TRUE (program.standardError().trim().isEmpty()) << program.standardError();
}
