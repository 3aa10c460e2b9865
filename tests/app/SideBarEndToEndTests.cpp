// The real program driven from outside as a user drives it, with X input events (xdotool) on an
// X server of the test's own, so that no other program's window can take the clicks: sounds are
// chosen and previewed in the side bar, an equation is made, edited, refused when it does not
// compile and saved when it does, and the program's texts follow a French user.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, and the side bar under it on the left.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "support/Fixtures.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

namespace
{
/** The program on a display of its own, and the places of the side bar's parts on its screen. */
class SideBarEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled())
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (scripts/install-deps installs them)";
        ASSERT_TRUE (display.isRunning()) << "no X server could be started";
    }

    /** Starts the program for a user of `locale` and waits for its main window. */
    void start (const char* locale)
    {
        auto environment = sandbox.environmentWithTestDevice (display.getName());
        environment["LC_ALL"] = locale;
        environment["SCRIBTONE_INSTALL_DIR"] = installFolderWithAFileThatIsNoSound().getFullPathName().toStdString();

        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), environment);
        ASSERT_TRUE (program->started());
        // Its place once it is fitted to the screen: the first window shown for it is a menu bar
        // taller, which would put every place below a few pixels too low.
        const auto mainWindow = display.waitForMainWindowOf (program->getPid());
        ASSERT_TRUE (mainWindow.isNotEmpty()) << program->standardError();
        const auto window = display.windowArea (mainWindow);

        windowX = window.getX();
        const auto contentHeight = window.getHeight() - 24;
        sideBarTop = window.getY() + 24 + contentHeight / 11;
        sideBarHeight = contentHeight - contentHeight / 11;
        ASSERT_GT (contentHeight, 0);

        // The side bar reads its lists after start: the user starts once the Sounds tab shows its
        // rows, down to the fourth.
        ASSERT_TRUE (waitUntil (60000, [&] { return display.coloursIn (soundsRow (3)) > 2; })) << program->standardError();
    }

    /** The build's factory material, with a file named like a sound that holds no audio among
        the factory sounds, so that the user can be shown what a sound the program cannot read
        gives. The factory itself ships no such file. */
    juce::File installFolderWithAFileThatIsNoSound() const
    {
        const juce::File build (SCRIBTONE_BINARY_DIR), install = sandbox.root.getChildFile ("install");
        install.createDirectory();
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (SCRIBTONE_FACTORY_DIR), false, "*", juce::File::findDirectories))
            if (entry.getFile().getFileName() != "DefaultSounds")
                build.getChildFile (entry.getFile().getFileName()).createSymbolicLink (install.getChildFile (entry.getFile().getFileName()), true);

        const auto sounds = install.getChildFile ("DefaultSounds");
        sounds.createDirectory();
        for (const auto& entry : juce::RangedDirectoryIterator (build.getChildFile ("DefaultSounds"), false))
            entry.getFile().createSymbolicLink (sounds.getChildFile (entry.getFile().getFileName()), true);
        fixtureFile ("NotAudio.wav").createSymbolicLink (sounds.getChildFile ("NotAudio.wav"), true);
        return install;
    }

    /** Quits as the system asks a program to, and checks that it ends well. */
    void quit()
    {
        program->signal (SIGINT);
        ASSERT_TRUE (program->waitForExit (60000));
        EXPECT_TRUE (program->exitedNormally());
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    void click (int x, int y, int times = 1)
    {
        display.run ("xdotool mousemove " + juce::String (windowX + x) + " " + juce::String (y)
                     + " click --repeat " + juce::String (times) + " --delay 60 1");
    }

    /** A click, then a wait until the screen shows the program's answer in `area`: more than a
        blinking caret's worth of pixels (`pixels`) drawn otherwise. */
    bool clickAndSeeChange (int x, int y, juce::Rectangle<int> area, int times = 1, int pixels = 300, int timeoutMs = 60000)
    {
        const auto before = display.screenshot().getClippedImage (area);
        click (x, y, times);
        return waitUntil (timeoutMs, [&]
        {
            return shareOfDifferingPixels (display.screenshot().getClippedImage (area), before, 8) * area.getWidth() * area.getHeight() > pixels;
        });
    }

    /** The place on the screen of the largest window whose name is `name` (should the toolkit
        have small windows of its own named so), from the server's list of windows, whose lines
        read `0x1400025 "Scribtone3": ("Scribtone3" "Scribtone3")  1280x1024+0+0  +0+0`; empty
        when there is none. */
    juce::Rectangle<int> placeOf (const juce::String& name)
    {
        juce::Rectangle<int> largest;
        for (auto& line : juce::StringArray::fromLines (display.run ("xwininfo -root -tree")))
            if (line.contains ("\"" + name + "\": ("))
            {
                const auto size = line.fromLastOccurrenceOf (")", false, false).trim().upToFirstOccurrenceOf ("+", false, false);
                const auto place = line.fromLastOccurrenceOf (" +", false, false);
                const juce::Rectangle<int> found { place.upToFirstOccurrenceOf ("+", false, false).getIntValue(),
                                                  place.fromFirstOccurrenceOf ("+", false, false).getIntValue(),
                                                  size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                                  size.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
                if (found.getWidth() * found.getHeight() > largest.getWidth() * largest.getHeight())
                    largest = found;
            }
        return largest;
    }

    /** Presses and releases the first button at a place of the screen, as slowly as a hand. */
    void press (juce::Point<int> at)
    {
        display.run ("xdotool mousemove " + juce::String (at.x) + " " + juce::String (at.y) + " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1");
    }

    void keys (const juce::String& keys)      { display.run ("xdotool key --delay 40 " + keys); }
    void type (const juce::String& text)      { display.run ("xdotool type --delay 40 '" + text + "'"); }

    /** Clicks a row of the Sounds tab and waits for a message box whose name holds `title`. On a
        machine so busy that the list was not there yet, the user clicks again. */
    bool choosingIsRefused (int row, const juce::String& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click (80, soundsRowY (row));
            if (waitUntil (60000, [&] { return display.hasWindowNamed (title); }))
                return true;
        }
        return false;
    }

    /** Replaces the editor's text and clicks "Save Text"; true once the editor shows the answer
        (its status line says whether the equation was saved). */
    bool saveEquation (const juce::String& text)
    {
        click (150, editorTop() + 40);
        keys ("ctrl+a");
        type (text);
        return clickAndSeeChange (80, saveButtonY(), editorArea());
    }

    // The side bar's parts: tabs 30 pixels deep over pages inset by their 1-pixel outline; file
    // lists inset by 4 pixels with 22-pixel rows; the Play button at the bottom left.
    int tabY() const                  { return sideBarTop + 15; }
    int soundsRowY (int row) const    { return sideBarTop + 31 + 4 + 22 * row + 11; }
    juce::Rectangle<int> soundsRow (int row) const { return { windowX + 4, soundsRowY (row) - 11, 300, 22 }; }
    juce::Rectangle<int> editorArea() const        { return { windowX + 4, editorTop(), 300, synthesisHeight() / 3 - 10 }; }
    int playY() const                 { return sideBarTop + sideBarHeight - 12; }
    int synthesisHeight() const       { return sideBarHeight - 24 - 32; }
    int plusY() const                 { return sideBarTop + 31 + synthesisHeight() / 2 + 12; }
    int equationRowY (int row) const  { return sideBarTop + 31 + synthesisHeight() / 2 + 25 + 5 + 4 + 22 * row + 11; }
    int editorTop() const             { return sideBarTop + 31 + synthesisHeight() - synthesisHeight() / 3 + 5; }

    /** The editor's buttons share its height with the text by their flex factors (1 and 0.2 over
        bases of 100 and 80). */
    int saveButtonY() const
    {
        const auto height = synthesisHeight() / 3 - 10;
        const auto buttons = 80.0 + (height - 180) * 0.2 / 1.2;
        return editorTop() + height - (int) (buttons / 2);
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    std::unique_ptr<ProgramRun> program;
    int windowX = 0, sideBarTop = 0, sideBarHeight = 0;
};
} // namespace

TEST_F (SideBarEndToEnd, AUserPreviewsSoundsAndWritesAnEquation)
{
    // An equation of the user's that sorts before the ones "+" makes keeps its row.
    const auto equations = sandbox.documents().getChildFile ("CustomEquations");
    const auto mine = equations.getChildFile ("a.txt");
    equations.createDirectory();
    mine.replaceWithText ("sin(x)");

    start ("C");
    if (HasFatalFailure())
        return;

    // Sounds tab, rows in name order: Breathy440, Glide110to440, Harmonic220, NotAudio (the
    // test's), ... A file that is no sound is refused where it is chosen, and the sound chosen
    // before stays: it is what plays.
    const juce::String refused ("This file cannot be used as a sound");
    ASSERT_TRUE (choosingIsRefused (3, refused)) << "a file that is no sound is refused";   // NotAudio.wav
    keys ("Return");
    ASSERT_TRUE (waitUntil (60000, [&] { return ! display.hasWindowNamed (refused); }));

    click (80, soundsRowY (2));   // Harmonic220.wav
    ASSERT_TRUE (choosingIsRefused (3, refused));
    keys ("Return");
    ASSERT_TRUE (waitUntil (60000, [&] { return ! display.hasWindowNamed (refused); }));
    click (40, playY());
    click (40, playY());          // pause
    // The program takes the clicks in order: once it shows the row above chosen, it has taken Play.
    EXPECT_TRUE (clickAndSeeChange (80, soundsRowY (1), soundsRow (1)));
    EXPECT_FALSE (display.hasWindowNamed ("cannot be played"));
    EXPECT_FALSE (display.hasWindowNamed ("No valid sound selected"));

    // Synthesis tab: "+" makes the first numbered equation. The "+" is clicked once it shows
    // where the Sounds tab's list was: the tab clicked again, as a user would, when a busy
    // program let the first click go by.
    const juce::Rectangle<int> plusButton { windowX + 292, plusY() - 12, 25, 25 };
    bool plusShows = false;
    for (int attempt = 0; attempt < 3 && ! plusShows; ++attempt)
        plusShows = clickAndSeeChange (85, tabY(), plusButton, 1, 60, 20000);
    ASSERT_TRUE (plusShows) << "the Synthesis tab shows its +";
    click (304, plusY());
    const auto made = equations.getChildFile ("equation1.txt");
    ASSERT_TRUE (waitUntil (60000, [&] { return made.existsAsFile(); }));
    EXPECT_EQ (made.loadFileAsString(), "sin(x)");

    // A double-click opens an equation in the editor; a good equation is saved, a bad one is refused.
    EXPECT_TRUE (clickAndSeeChange (60, equationRowY (0), editorArea(), 2)) << "the editor shows the equation";
    saveEquation ("sin(2*x) * 0.5");
    EXPECT_TRUE (waitUntil (60000, [&] { return mine.loadFileAsString() == "sin(2*x) * 0.5"; })) << mine.loadFileAsString();

    EXPECT_TRUE (saveEquation ("sin(2*x")) << "the editor says why";
    EXPECT_EQ (mine.loadFileAsString(), "sin(2*x) * 0.5") << "an equation that does not compile is not saved";
    display.run ("import -window root " + juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("side-bar-end-to-end.png").getFullPathName().quoted());

    saveEquation ("cos(x)");     // the same steps with a good equation do save it
    EXPECT_TRUE (waitUntil (60000, [&] { return mine.loadFileAsString() == "cos(x)"; })) << mine.loadFileAsString();

    quit();
}

TEST_F (SideBarEndToEnd, TheLanguageWindowSwitchesEveryWindowToFrench)
{
    start ("C");
    if (HasFatalFailure())
        return;

    const auto menuBar = [&] { return display.screenshot().getClippedImage ({ windowX, 0, 700, 24 }); };
    const auto englishMenuBar = menuBar();
    ASSERT_TRUE (englishMenuBar.isValid());

    // The tool bar's Language button: the tenth square button, the tool bar being an eleventh
    // of the content's height deep.
    const auto buttonSize = sideBarTop - 24;
    press ({ windowX + 9 * buttonSize + buttonSize / 2, 24 + buttonSize / 2 });
    ASSERT_TRUE (waitUntil (60000, [&] { return ! placeOf ("Language Settings").isEmpty(); }));
    juce::Rectangle<int> languages;
    ASSERT_TRUE (waitUntil (60000, [&] { languages = placeOf ("Language Settings"); return display.coloursIn (languages.withHeight (60)) > 2; }));

    // Its list (below the window's own title bar, which it draws on this display without a
    // window manager; then the section's header and the "Language:" row), and in it
    // "Français", the one after English, chosen with the keyboard once the list's menu is shown.
    press ({ languages.getX() + 220, languages.getY() + PrivateDisplay::ownTitleBarHeight + 34 });
    ASSERT_TRUE (display.waitForMenu ({}).isNotEmpty()) << "the list opens";
    keys ("Down Return");

    EXPECT_TRUE (waitUntil (60000, [&] { return display.hasWindowNamed (juce::String::fromUTF8 ("\"R\xc3\xa9glages de la langue\"")); }))
        << display.run ("xwininfo -root -tree");
    EXPECT_TRUE (display.hasWindowNamed ("\"Pistes de plug-ins\"")) << "and the mixer";
    // The hidden automata window is off the desktop until it is shown, and takes the language
    // then (SettingsWindow.TheLanguageAndAutomataWindowsAreOnTheDesktopOnlyWhileShown).
    EXPECT_FALSE (display.hasWindowNamed ("\"Automaton Settings\""));

    // The menu bar reads otherwise ("Fichier", "Édition", ...).
    const auto differing = [&] { return shareOfDifferingPixels (englishMenuBar, menuBar(), 0) * 700 * 24; };
    EXPECT_TRUE (waitUntil (60000, [&] { return differing() > 200; })) << "the menu names are drawn in French: " << differing() << " pixels differ";

    quit();
}

TEST_F (SideBarEndToEnd, AFrenchUserIsToldInFrench)
{
    start ("fr_FR.UTF-8");
    if (HasFatalFailure())
        return;

    EXPECT_TRUE (choosingIsRefused (3, "Ce fichier ne peut pas servir de son"))   // NotAudio.wav
        << display.run ("xwininfo -root -tree");
    keys ("Return");

    quit();
}
