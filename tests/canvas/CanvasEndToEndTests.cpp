// The real program driven from outside as a user drives it, with X input events (xdotool) on an X
// server of the test's own: a sound is chosen in the side bar, the pen tool in the tool bar, a
// gesture is drawn freehand on the canvas, the piece is played and saved through the dialog; the
// program is started again, the project opened through the File menu and saved under a second
// name. Both files hold the gesture that was drawn, in seconds and midics of the pixels the pen
// went through. A piece drawn with both pens and an automaton renders at the level it renders at
// once saved, cleared by a New project and opened again.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, the side bar 320 pixels wide on the left and the
// canvas right of it, its gesture layer above a strip of 250 pixels.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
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
        // The window is mapped small and then takes the screen, and may get a new X window on the
        // way: its place once it is fitted to the screen (see PrivateDisplay::mainWindowOf).
        const auto mainWindow = display.waitForMainWindowOf (program->getPid());
        ASSERT_TRUE (mainWindow.isNotEmpty()) << program->standardError();
        const auto window = display.windowArea (mainWindow);
        windowX = window.getX();
        windowY = window.getY();
        windowWidth = window.getWidth();
        const int contentHeight = window.getHeight() - 24;
        toolbarHeight = contentHeight / 11;
        contentTop = windowY + 24;
        canvas = { windowX + 320, contentTop + toolbarHeight, windowWidth - 320, contentHeight - toolbarHeight - 250 };
        ASSERT_GT (canvas.getHeight(), 100);

        // Ready for the user once the side bar lists the sounds.
        ASSERT_TRUE (waitForDrawing (soundRow (0))) << program->standardError();
    }

    /** A row of the side bar's Sounds tab: Breathy440, Glide110to440, Harmonic220, ... */
    juce::Rectangle<int> soundRow (int row) const
    {
        return { windowX + 4, contentTop + toolbarHeight + 31 + 4 + 22 * row, 300, 22 };
    }

    void quit()
    {
        program->signal (SIGINT);
        ASSERT_TRUE (program->waitForExit (60000));
        EXPECT_TRUE (program->exitedNormally());
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    /** Waits until `area` shows more than a plain background. */
    bool waitForDrawing (juce::Rectangle<int> area) const
    {
        return waitUntil (60000, [&] { return display.coloursIn (area) > 2; });
    }

    /** A click (or several) at a point of the screen, then a wait until `area` changes. */
    bool clickAndWatch (juce::Point<int> p, juce::Rectangle<int> area, int times = 1)
    {
        const auto before = display.pictureOf (area);
        display.run ("xdotool mousemove " + juce::String (p.x) + " " + juce::String (p.y)
                     + " click --repeat " + juce::String (times) + " --delay 60 1");
        return display.waitForChange (area, before);
    }

    /** A move of the pointer, then a wait until `area` changes. */
    bool moveAndWatch (juce::Point<int> p, juce::Rectangle<int> area)
    {
        const auto before = display.pictureOf (area);
        display.run ("xdotool mousemove " + juce::String (p.x) + " " + juce::String (p.y));
        return display.waitForChange (area, before);
    }

    /** The centre of the tool bar's button in a slot counted from the left (0 is SWITCH) or, when
        negative, from the right (-1 is STOP). */
    juce::Point<int> toolbarButton (int slot) const
    {
        const int x = slot >= 0 ? windowX + slot * toolbarHeight : windowX + windowWidth + slot * toolbarHeight;
        return { x + toolbarHeight / 2, contentTop + toolbarHeight / 2 };
    }

    juce::Rectangle<int> toolbarButtonArea (int slot) const
    {
        return juce::Rectangle<int> (toolbarHeight, toolbarHeight).withCentre (toolbarButton (slot));
    }

    /** A point of the canvas, from its top left corner. */
    juce::Point<int> at (int x, int y) const { return canvas.getPosition() + juce::Point<int> (x, y); }

    /** Drags the pointer with the button held from `from` through `steps` equal steps to `to`,
        and waits until the canvas shows the result. */
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps)
    {
        const auto before = display.pictureOf (canvas);
        display.drag (from, to, steps);
        return display.waitForChange (canvas, before);
    }

    /** Where a window is on the screen, or an empty area. */
    juce::Rectangle<int> windowArea (const juce::String& windowId) const
    {
        juce::Rectangle<int> area;
        for (const auto& line : juce::StringArray::fromLines (display.run ("xdotool getwindowgeometry --shell " + windowId)))
        {
            const int value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            if (line.startsWith ("X="))      area.setX (value);
            if (line.startsWith ("Y="))      area.setY (value);
            if (line.startsWith ("WIDTH="))  area.setWidth (value);
            if (line.startsWith ("HEIGHT=")) area.setHeight (value);
        }
        return area;
    }

    /** Clicks an item of the open pop-up menu at a place relative to the menu. The menu follows
        the pointer on a timer of its own, so the click waits until the item shows highlighted.
        The framework's menu also takes no click in the first quarter second after it opens (so
        that the press which opened it chooses nothing): a user is never that quick, and on a
        quiet machine this test was, so the click comes no sooner than a user's would. */
    bool chooseMenuItem (juce::Point<int> placeInMenu)
    {
        const auto menu = display.waitForWindow ("^menu$");
        const auto shownAt = juce::Time::getMillisecondCounter();
        juce::Rectangle<int> area;
        if (menu.isEmpty() || ! waitUntil (60000, [&] { area = windowArea (menu); return ! area.isEmpty(); })
            || ! waitForDrawing (area))
            return false;

        const auto before = display.pictureOf (area);
        const auto place = area.getPosition() + placeInMenu;
        display.run ("xdotool mousemove " + juce::String (place.x) + " " + juce::String (place.y));
        if (! display.waitForChange (area, before))
            return false;
        const auto shownFor = (int) (juce::Time::getMillisecondCounter() - shownAt);
        if (shownFor < userReactionMs)
            juce::Thread::sleep (userReactionMs - shownFor);
        display.run ("xdotool click 1");
        return waitUntil (60000, [&] { return ! display.hasWindowNamed ("\"menu\""); });
    }

    /** The pen's long press opens its menu of two pens; `item` 1 is freehand, 2 point by point. */
    void choosePen (int item)
    {
        const auto pen = toolbarButton (3);
        display.run ("xdotool mousemove " + juce::String (pen.x) + " " + juce::String (pen.y) + " mousedown 1");
        const bool opened = display.waitForWindow ("^menu$").isNotEmpty();
        display.run ("xdotool mouseup 1");
        ASSERT_TRUE (opened) << "a long press on the pen opens its menu";
        ASSERT_TRUE (chooseMenuItem ({ item == 1 ? 50 : 150, 25 }));
    }

    /** An item of the File menu, chosen with the keyboard, then the dialog's window. */
    juce::String fileMenuDialog (int item, const juce::String& dialogName)
    {
        juce::String dialog;
        display.chooseMenuItem ({ windowX, windowY, windowWidth, 24 }, 0, item,
                                [&] { return (dialog = display.waitForWindow (dialogName, 0)).isNotEmpty(); });
        return dialog;
    }

    /** Gives a name in a save dialog chosen from the File menu, and waits for the file. */
    void saveThrough (int item, const juce::String& dialogName, const juce::File& target)
    {
        const auto dialog = fileMenuDialog (item, dialogName);
        ASSERT_TRUE (dialog.isNotEmpty()) << program->standardError();
        ASSERT_TRUE (display.saveUnderName (dialog, target.getFileNameWithoutExtension(), [&] { return target.existsAsFile(); }))
            << program->standardError();
    }

    void saveAs (const juce::File& project)   { saveThrough (saveAsItem, "^Save Scribtone Project", project); }
    void renderTo (const juce::File& audio)   { saveThrough (renderItem, "^Export Audio", audio); }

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

    /** The gestures of a saved project, in the order of the file. */
    static juce::Array<juce::ValueTree> gesturesIn (const juce::File& project)
    {
        juce::Array<juce::ValueTree> found;
        if (const auto xml = juce::parseXML (project))
            if (const auto* gestures = xml->getChildByName ("Gestures"))
                for (const auto* gesture : gestures->getChildIterator())
                    found.add (juce::ValueTree::fromXml (*gesture));
        return found;
    }

    /** The one gesture of `gestures` whose pitch curve has `points` points. */
    static juce::ValueTree withPitchPoints (const juce::Array<juce::ValueTree>& gestures, int points)
    {
        for (const auto& gesture : gestures)
            if (gesture.getChildWithName ("Pitch").getNumChildren() == points)
                return gesture;
        return {};
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    std::unique_ptr<ProgramRun> program;
    int windowX = 0, windowY = 0, windowWidth = 0, contentTop = 0, toolbarHeight = 0;
    static constexpr int userReactionMs = 400;
    static constexpr int newItem = 0, openItem = 1, saveAsItem = 3, renderItem = 4, automataMenu = 7;
    juce::Rectangle<int> canvas;
};
} // namespace

TEST_F (CanvasEndToEnd, AUserDrawsWithBothPensMovesThemPlaysSavesAndOpensThemAgain)
{
    start();
    if (HasFatalFailure())
        return;

    const auto harmonicRow = soundRow (2);
    ASSERT_TRUE (clickAndWatch (harmonicRow.getCentre().withX (windowX + 80), harmonicRow)) << "the sound is chosen";

    // The pen (the tool bar's fourth slot), and a freehand stroke rising from left to right.
    ASSERT_TRUE (clickAndWatch (toolbarButton (3), toolbarButtonArea (3)));
    const auto from = at (200, 300), to = at (440, 180);
    ASSERT_TRUE (drag (from, to, 20));

    // The point-by-point pen: a press, a vertex up and right, and a double click to end.
    choosePen (2);
    if (HasFatalFailure())
        return;
    // A click fixes a point, which shows as the line from it follows the pointer.
    const auto first = at (520, 350), vertex = at (600, 250), last = at (700, 320);
    display.run ("xdotool mousemove " + juce::String (first.x) + " " + juce::String (first.y) + " click 1");
    ASSERT_TRUE (moveAndWatch (vertex, canvas)) << "the line from the first point follows the pointer";
    display.run ("xdotool click 1");
    ASSERT_TRUE (moveAndWatch (last, canvas));
    ASSERT_TRUE (clickAndWatch (last, canvas, 2));
    screenshot ("canvas-end-to-end-drawn.png");

    // The select tool: a lasso round both, then both dragged by the freehand one's middle.
    ASSERT_TRUE (clickAndWatch (toolbarButton (1), toolbarButtonArea (1)));
    ASSERT_TRUE (drag (at (150, 120), at (760, 400), 10)) << "the lasso selects";
    const juce::Point<int> offset (60, -40);
    ASSERT_TRUE (drag (at (320, 240), at (320, 240) + offset, 6)) << "the selection moves";
    screenshot ("canvas-end-to-end-moved.png");

    // Play until the playhead has moved, and stop.
    const auto beforePlay = display.pictureOf (canvas);
    display.run ("xdotool mousemove " + juce::String (toolbarButton (-2).x) + " " + juce::String (toolbarButton (-2).y) + " click 1");
    ASSERT_TRUE (display.waitForChange (canvas, beforePlay)) << "the playhead moves";
    display.run ("xdotool mousemove " + juce::String (toolbarButton (-1).x) + " " + juce::String (toolbarButton (-1).y) + " click 1");

    const auto projects = sandbox.documents().getChildFile ("ProjectFiles");
    const auto drawn = projects.getChildFile ("drawn.zebxml");
    saveAs (drawn);
    if (HasFatalFailure())
        return;
    quit();

    // What the pens went through, moved by the drag: the move commits whole pixels of the
    // gesture's place, so it is exact to a pixel.
    const auto saved = gesturesIn (drawn);
    ASSERT_EQ (saved.size(), 2) << drawn.loadFileAsString();
    const float pixelTime = 25.0f / (float) canvas.getWidth();
    const float pixelPitch = (highestPitchMidics - lowestPitchMidics) / (float) canvas.getHeight();
    const float dt = timeAt (canvas.getX() + offset.x), dp = pitchAt (canvas.getY() + offset.y) - pitchAt (canvas.getY());

    // Freehand: every step of 12 px is a point; the stroke starts at its press.
    const auto freehand = withPitchPoints (saved, 21);
    ASSERT_TRUE (freehand.isValid()) << drawn.loadFileAsString();
    EXPECT_NEAR ((double) freehand["CueTime"], timeAt (from.x) + dt, pixelTime);
    EXPECT_NEAR ((double) freehand["CueLength"], timeAt (to.x) - timeAt (from.x), 1e-3);
    EXPECT_NEAR ((double) freehand["MinMidics"], pitchAt (from.y) + dp, pixelPitch);
    EXPECT_NEAR ((double) freehand["MaxMidics"] - (double) freehand["MinMidics"], pitchAt (to.y) - pitchAt (from.y), 1e-3);
    const auto pitch = freehand.getChildWithName ("Pitch");
    EXPECT_NEAR ((double) pitch.getChild (0)["time"], 0.0, 1e-6);
    EXPECT_NEAR ((double) pitch.getChild (0)["value"], 0.0, 1e-6);
    EXPECT_NEAR ((double) pitch.getChild (10)["time"], 0.5, 1e-4);
    EXPECT_NEAR ((double) pitch.getChild (10)["value"], 0.5, 1e-2);
    EXPECT_NEAR ((double) pitch.getChild (20)["value"], 1.0, 1e-6);

    // Point by point: the press, the vertex and the double click's place; both moved alike.
    const auto pointed = withPitchPoints (saved, 3);
    ASSERT_TRUE (pointed.isValid()) << drawn.loadFileAsString();
    EXPECT_NEAR ((double) pointed["CueTime"] - (double) freehand["CueTime"], timeAt (first.x) - timeAt (from.x), 1e-3);
    EXPECT_NEAR ((double) pointed["CueLength"], timeAt (last.x) - timeAt (first.x), 1e-3);
    EXPECT_NEAR ((double) pointed["MinMidics"] - (double) freehand["MinMidics"], pitchAt (first.y) - pitchAt (from.y), 1e-3);
    EXPECT_NEAR ((double) pointed["MaxMidics"] - (double) pointed["MinMidics"], pitchAt (vertex.y) - pitchAt (first.y), 1e-3);
    const auto vertices = pointed.getChildWithName ("Pitch");
    const float span = (float) (last.x - first.x);
    EXPECT_NEAR ((double) vertices.getChild (1)["time"], (vertex.x - first.x) / span, 1e-3);
    EXPECT_NEAR ((double) vertices.getChild (1)["value"], 1.0, 1e-6);
    EXPECT_NEAR ((double) vertices.getChild (2)["value"], (first.y - last.y) / (double) (first.y - vertex.y), 1e-3);

    // Opened again through the dialog and saved under a second name: the same gestures.
    start();
    if (HasFatalFailure())
        return;
    const auto openDialog = fileMenuDialog (openItem, "^Open Scribtone Project");
    ASSERT_TRUE (openDialog.isNotEmpty()) << program->standardError();
    ASSERT_TRUE (display.openFirstListedFile (openDialog, "^Scribtone3 : drawn.zebxml$")) << program->standardError();
    ASSERT_TRUE (waitForDrawing (canvas));
    screenshot ("canvas-end-to-end-opened.png");

    const auto again = projects.getChildFile ("again.zebxml");
    saveAs (again);
    if (HasFatalFailure())
        return;
    quit();

    const auto reopened = gesturesIn (again);
    ASSERT_EQ (reopened.size(), 2) << again.loadFileAsString();
    for (int points : { 21, 3 })
        EXPECT_TRUE (withPitchPoints (reopened, points).isEquivalentTo (withPitchPoints (saved, points)))
            << again.loadFileAsString() << "\n" << drawn.loadFileAsString();
}

TEST_F (CanvasEndToEnd, APieceRendersAtOneLevelDrawnAndLaunchedOrSavedAndOpenedAfterANewProject)
{
    start();
    if (HasFatalFailure())
        return;

    // The sine of the synthesis library: its tab, then the fourth row of its basic list (the
    // folder, Expr, Saw, Sine).
    const auto sideBarTop = contentTop + toolbarHeight;
    const juce::Rectangle<int> sideBar { windowX, sideBarTop, 320, canvas.getHeight() };
    ASSERT_TRUE (clickAndWatch ({ windowX + 85, sideBarTop + 15 }, sideBar)) << "the Synthesis tab";
    const juce::Rectangle<int> sineRow { windowX + 4, sideBarTop + 31 + 25 + 5 + 4 + 22 * 3, 300, 22 };
    ASSERT_TRUE (waitForDrawing (sineRow));
    ASSERT_TRUE (clickAndWatch (sineRow.getCentre().withX (windowX + 80), sineRow)) << "the sine is chosen";

    // A freehand stroke, and a point-by-point one over it.
    ASSERT_TRUE (clickAndWatch (toolbarButton (3), toolbarButtonArea (3)));
    ASSERT_TRUE (drag (at (200, 300), at (440, 240), 20));
    choosePen (2);
    if (HasFatalFailure())
        return;
    display.run ("xdotool mousemove " + juce::String (at (300, 200).x) + " " + juce::String (at (300, 200).y) + " click 1");
    ASSERT_TRUE (moveAndWatch (at (560, 260), canvas));
    ASSERT_TRUE (clickAndWatch (at (560, 260), canvas, 2));

    // An automaton launched with its default settings (twenty short notes from 0 s) from its
    // window, which stays open; the dialogs come over it.
    juce::String automataWindow;
    ASSERT_TRUE (display.chooseMenuItem ({ windowX, windowY, windowWidth, 24 }, automataMenu, 0,
                                         [&] { return (automataWindow = display.waitForWindow ("^Automaton Settings$", 0)).isNotEmpty(); }));
    juce::Rectangle<int> automata;
    ASSERT_TRUE (waitUntil (15000, [&] { automata = windowArea (automataWindow); return automata.getWidth() == 400; }));
    ASSERT_TRUE (waitForDrawing (automata));
    const int line = automata.getHeight() / 17;
    const juce::Rectangle<int> launchedArea { canvas.getX(), canvas.getY(), automata.getX() - canvas.getX(), canvas.getHeight() };
    ASSERT_TRUE (clickAndWatch ({ automata.getX() + 200, automata.getY() + 16 * line + line / 2 }, launchedArea))
        << "the launched gestures show";
    screenshot ("canvas-end-to-end-piece.png");

    const auto rendered = sandbox.documents().getChildFile ("UserSounds");
    const juce::File songs[] = { rendered.getChildFile ("song1.wav"), rendered.getChildFile ("song2.wav") };
    renderTo (songs[0]);
    if (HasFatalFailure())
        return;
    const auto song = sandbox.documents().getChildFile ("ProjectFiles/song.zebxml");
    saveAs (song);
    if (HasFatalFailure())
        return;

    // New, confirmed; then Open asks nothing about changes, for there are none.
    ASSERT_TRUE (display.chooseMenuItem ({ windowX, windowY, windowWidth, 24 }, 0, newItem,
                                         [&] { return display.waitForWindow ("^Are you sure you want to delete all", 0).isNotEmpty(); }));
    display.pressKey ("Return");
    ASSERT_TRUE (waitUntil (15000, [&] { return ! display.hasWindowNamed ("\"Are you sure you want to delete all?\""); }));
    const auto openDialog = fileMenuDialog (openItem, "^Open Scribtone Project");
    ASSERT_TRUE (openDialog.isNotEmpty()) << "the dialog comes at once: " << display.run ("xwininfo -root -tree");
    ASSERT_TRUE (display.openFirstListedFile (openDialog, "^Scribtone3 : song.zebxml$")) << program->standardError();
    ASSERT_TRUE (waitForDrawing (canvas));

    renderTo (songs[1]);
    if (HasFatalFailure())
        return;
    quit();

    // The same piece, at the same level, section by section.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioBuffer<float> pieces[2];
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (songs[i]));
        ASSERT_NE (reader, nullptr);
        pieces[i].setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&pieces[i], 0, pieces[i].getNumSamples(), 0, true, true);
    }
    ASSERT_EQ (pieces[0].getNumSamples(), pieces[1].getNumSamples());
    ASSERT_GT (pieces[0].getMagnitude (0, pieces[0].getNumSamples()), 0.01f) << "the piece sounds";

    const int section = 24000;
    for (int start = 0; start + section <= pieces[0].getNumSamples(); start += section)
        EXPECT_NEAR (pieces[1].getRMSLevel (0, start, section), pieces[0].getRMSLevel (0, start, section), 1.0e-4)
            << "from " << start / 48000.0 << " s";
    EXPECT_FLOAT_EQ (pieces[1].getMagnitude (0, pieces[1].getNumSamples()), pieces[0].getMagnitude (0, pieces[0].getNumSamples()));
}
