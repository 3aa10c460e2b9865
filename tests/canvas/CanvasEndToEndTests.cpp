// The real program driven from outside as a user drives it, with X input events (xdotool) on an X
// server of the test's own: a sound is chosen in the side bar, the pen tool in the tool bar, a
// gesture is drawn freehand on the canvas, the piece is played and saved through the dialog; the
// program is started again, the project opened through the File menu and saved under a second
// name. Both files hold the gesture that was drawn, in seconds and midics of the pixels the pen
// went through.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, the side bar 320 pixels wide on the left and the
// canvas right of it, its gesture layer above a strip of 250 pixels.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/DocumentNames.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

namespace
{
class CanvasEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled())
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (scripts/install-deps installs them)";
        ASSERT_TRUE (display.isRunning()) << "no X server could be started";
        ASSERT_TRUE (sandbox.documents().getChildFile ("ProjectFiles").createDirectory());
    }

    void start()
    {
        auto environment = sandbox.environment();
        environment["DISPLAY"] = display.getName().toStdString();
        if (const char* server = std::getenv ("SCRIBTONE_TEST_JACK_SERVER"))
            environment["JACK_DEFAULT_SERVER"] = server;

        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), environment);
        ASSERT_TRUE (program->started());
        const auto window = display.waitForWindow ("^Scribtone3$");
        ASSERT_TRUE (window.isNotEmpty()) << program->standardError();

        // The window is mapped small and then takes the screen, and may get a new X window on the
        // way: look it up again until it has its full size.
        juce::StringArray geometry;
        const auto valueOf = [&] (const char* key)
        {
            for (auto& line : geometry)
                if (line.startsWith (key))
                    return line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            return 0;
        };
        ASSERT_TRUE (waitUntil (20000, [&]
        {
            geometry = juce::StringArray::fromLines (display.run ("xdotool search --name '^Scribtone3$' getwindowgeometry --shell"));
            return valueOf ("HEIGHT=") > 700;
        })) << geometry.joinIntoString ("\n");
        windowX = valueOf ("X=");
        windowY = valueOf ("Y=");
        windowWidth = valueOf ("WIDTH=");
        const int contentHeight = valueOf ("HEIGHT=") - 24;
        toolbarHeight = contentHeight / 11;
        contentTop = windowY + 24;
        canvas = { windowX + 320, contentTop + toolbarHeight, windowWidth - 320, contentHeight - toolbarHeight - 250 };
        ASSERT_GT (canvas.getHeight(), 100);
    }

    void quit()
    {
        program->signal (SIGINT);
        ASSERT_TRUE (program->waitForExit (15000));
        EXPECT_TRUE (program->exitedNormally());
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    void click (int x, int y, int times = 1)
    {
        display.run ("xdotool mousemove " + juce::String (x) + " " + juce::String (y)
                     + " click --repeat " + juce::String (times) + " --delay 60 1");
        juce::Thread::sleep (400);
    }

    /** The centre of the tool bar's button in a slot counted from the left (0 is SWITCH) or, when
        negative, from the right (-1 is STOP). */
    juce::Point<int> toolbarButton (int slot) const
    {
        const int x = slot >= 0 ? windowX + slot * toolbarHeight : windowX + windowWidth + slot * toolbarHeight;
        return { x + toolbarHeight / 2, contentTop + toolbarHeight / 2 };
    }

    /** Drags the pointer with the button held from `from` through `steps` equal steps to `to`. */
    void drawStroke (juce::Point<int> from, juce::Point<int> to, int steps)
    {
        juce::String command ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1");
        for (int i = 1; i <= steps; ++i)
        {
            const auto p = from + (to - from) * i / steps;
            command << " sleep 0.03 mousemove " << p.x << " " << p.y;
        }
        command << " sleep 0.1 mouseup 1";
        display.run (command);
        juce::Thread::sleep (500);
    }

    /** File menu item (at its height in the menu), then the dialog's window. */
    juce::String fileMenuDialog (int itemY, const juce::String& dialogName)
    {
        display.clickAt (23, 11);
        display.clickAt (60, itemY);
        const auto dialog = display.waitForWindow (dialogName);
        juce::Thread::sleep (700);
        return dialog;
    }

    void saveAs (const juce::String& name)
    {
        const auto dialog = fileMenuDialog (113, "^Save Scribtone Project");
        ASSERT_TRUE (dialog.isNotEmpty()) << program->standardError();
        const auto [x, y] = display.windowPosition (dialog);
        display.clickAt (x + 300, y + 436);   // the file name field
        display.run ("xdotool type --delay 40 " + name);
        juce::Thread::sleep (300);
        display.pressKey ("Return");
    }

    void screenshot (const char* name)
    {
        display.run ("import -window root " + juce::File (SCRIBTONE_BINARY_DIR).getChildFile (name).getFullPathName().quoted());
    }

    /** The canvas's time and pitch at a point of the screen, for a view of 0..25 s over the whole
        pitch range: its first view without gestures. */
    float timeAt (int x) const   { return 25.0f * (float) (x - canvas.getX()) / (float) canvas.getWidth(); }
    float pitchAt (int y) const
    {
        const float span = highestPitchMidics - lowestPitchMidics;
        return (lowestPitchMidics + span) - span * (float) (y - canvas.getY()) / (float) canvas.getHeight();
    }

    static juce::ValueTree onlyGestureIn (const juce::File& project)
    {
        const auto xml = juce::parseXML (project);
        const auto* gestures = xml != nullptr ? xml->getChildByName ("Gestures") : nullptr;
        if (gestures == nullptr || gestures->getNumChildElements() != 1)
            return {};
        return juce::ValueTree::fromXml (*gestures->getChildElement (0));
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    std::unique_ptr<ProgramRun> program;
    int windowX = 0, windowY = 0, windowWidth = 0, contentTop = 0, toolbarHeight = 0;
    juce::Rectangle<int> canvas;
};
} // namespace

TEST_F (CanvasEndToEnd, AUserDrawsAGesturePlaysSavesAndOpensItAgain)
{
    start();
    if (HasFatalFailure())
        return;

    // Sounds tab, rows in name order: Breathy440, Glide110to440, Harmonic220, ...
    const int sideBarTop = contentTop + toolbarHeight;
    click (windowX + 80, sideBarTop + 31 + 4 + 22 * 2 + 11);

    // The pen (the tool bar's fourth slot), and a stroke rising from left to right.
    const auto pen = toolbarButton (3);
    click (pen.x, pen.y);
    const juce::Point<int> from (canvas.getX() + 200, canvas.getY() + 300), to (canvas.getX() + 440, canvas.getY() + 180);
    drawStroke (from, to, 20);
    screenshot ("canvas-end-to-end-drawn.png");

    // Play a second of it, and stop.
    const auto play = toolbarButton (-2), stop = toolbarButton (-1);
    click (play.x, play.y);
    juce::Thread::sleep (1000);
    click (stop.x, stop.y);

    const auto projects = sandbox.documents().getChildFile ("ProjectFiles");
    saveAs ("drawn");
    const auto drawn = projects.getChildFile ("drawn.zebxml");
    ASSERT_TRUE (waitUntil (10000, [&] { return drawn.existsAsFile(); })) << program->standardError();
    quit();

    // What the pen went through: every step of 12 px is a point; the stroke starts at its press.
    const auto gesture = onlyGestureIn (drawn);
    ASSERT_TRUE (gesture.isValid()) << drawn.loadFileAsString();
    EXPECT_NEAR ((double) gesture["CueTime"], timeAt (from.x), 1e-3);
    EXPECT_NEAR ((double) gesture["CueLength"], timeAt (to.x) - timeAt (from.x), 1e-3);
    EXPECT_NEAR ((double) gesture["MinMidics"], pitchAt (from.y), 1e-3);
    EXPECT_NEAR ((double) gesture["MaxMidics"], pitchAt (to.y), 1e-3);
    const auto pitch = gesture.getChildWithName ("Pitch");
    ASSERT_EQ (pitch.getNumChildren(), 21);
    EXPECT_NEAR ((double) pitch.getChild (0)["time"], 0.0, 1e-6);
    EXPECT_NEAR ((double) pitch.getChild (0)["value"], 0.0, 1e-6);
    EXPECT_NEAR ((double) pitch.getChild (10)["time"], 0.5, 1e-4);
    EXPECT_NEAR ((double) pitch.getChild (10)["value"], 0.5, 1e-2);
    EXPECT_NEAR ((double) pitch.getChild (20)["value"], 1.0, 1e-6);

    // Opened again through the dialog and saved under a second name: the same gesture.
    start();
    if (HasFatalFailure())
        return;
    const auto openDialog = fileMenuDialog (70, "^Open Scribtone Project");
    ASSERT_TRUE (openDialog.isNotEmpty()) << program->standardError();
    const auto [dialogX, dialogY] = display.windowPosition (openDialog);
    click (dialogX + 110, dialogY + 92, 2);
    ASSERT_TRUE (display.waitForWindow ("^Scribtone3 : drawn.zebxml$").isNotEmpty()) << program->standardError();
    screenshot ("canvas-end-to-end-opened.png");

    saveAs ("again");
    const auto again = projects.getChildFile ("again.zebxml");
    ASSERT_TRUE (waitUntil (10000, [&] { return again.existsAsFile(); })) << program->standardError();
    quit();

    const auto reopened = onlyGestureIn (again);
    ASSERT_TRUE (reopened.isValid()) << again.loadFileAsString();
    EXPECT_TRUE (reopened.isEquivalentTo (gesture)) << again.loadFileAsString() << "\n" << drawn.loadFileAsString();
}
