// The real program driven from outside as a user drives it, with X input events (xdotool) on an
// X server of the test's own, so that no other program's window can take the clicks: sounds are
// chosen and previewed in the side bar, an equation is made, edited, refused when it does not
// compile and saved when it does, and the program's texts follow a French user.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, and the side bar under it on the left.
#include <gtest/gtest.h>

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
        auto environment = sandbox.environment();
        environment["DISPLAY"] = display.getName().toStdString();
        environment["LC_ALL"] = locale;
        if (const char* server = std::getenv ("SCRIBTONE_TEST_JACK_SERVER"))
            environment["JACK_DEFAULT_SERVER"] = server;

        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), environment);
        ASSERT_TRUE (program->started());
        ASSERT_TRUE (waitUntil (20000, [&] { return display.hasWindowNamed ("\"Scribtone3\""); })) << program->standardError();

        juce::Thread::sleep (1500);   // the side bar opens its first rows half a second after start
        const auto geometry = juce::StringArray::fromLines (display.run ("xdotool search --name '^Scribtone3$' getwindowgeometry --shell"));
        const auto valueOf = [&] (const char* key)
        {
            for (auto& line : geometry)
                if (line.startsWith (key))
                    return line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            return 0;
        };
        windowX = valueOf ("X=");
        const auto contentHeight = valueOf ("HEIGHT=") - 24;
        sideBarTop = valueOf ("Y=") + 24 + contentHeight / 11;
        sideBarHeight = contentHeight - contentHeight / 11;
        ASSERT_GT (contentHeight, 0);
    }

    /** Quits as the system asks a program to, and checks that it ends well. */
    void quit()
    {
        program->signal (SIGINT);
        ASSERT_TRUE (program->waitForExit (15000));
        EXPECT_TRUE (program->exitedNormally());
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    void click (int x, int y, int times = 1)
    {
        display.run ("xdotool mousemove " + juce::String (windowX + x) + " " + juce::String (y)
                     + " click --repeat " + juce::String (times) + " --delay 60 1");
        juce::Thread::sleep (400);
    }

    void keys (const juce::String& keys)      { display.run ("xdotool key --delay 40 " + keys); juce::Thread::sleep (300); }
    void type (const juce::String& text)      { display.run ("xdotool type --delay 40 '" + text + "'"); juce::Thread::sleep (300); }

    /** Plays the selected sound of the Sounds tab's row, as the user clicks it and then Play. */
    void playSoundOnRow (int row)
    {
        click (80, soundsRowY (row));
        click (40, playY());
    }

    /** Replaces the editor's text and clicks "Save Text". */
    void saveEquation (const juce::String& text)
    {
        click (150, editorTop() + 40);
        keys ("ctrl+a");
        type (text);
        click (80, saveButtonY());
    }

    // The side bar's parts: tabs 30 pixels deep over pages inset by their 1-pixel outline; file
    // lists inset by 4 pixels with 22-pixel rows; the Play button at the bottom left.
    int tabY() const                  { return sideBarTop + 15; }
    int soundsRowY (int row) const    { return sideBarTop + 31 + 4 + 22 * row + 11; }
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
    start ("C");
    if (HasFatalFailure())
        return;

    // Sounds tab, rows in name order: Breathy440, Glide110to440, Harmonic220, NotAudio, ...
    playSoundOnRow (3);   // NotAudio.wav
    EXPECT_TRUE (waitUntil (3000, [&] { return display.hasWindowNamed ("This sound cannot be played"); }))
        << "a file that is no sound is reported";
    keys ("Return");
    EXPECT_TRUE (waitUntil (3000, [&] { return ! display.hasWindowNamed ("This sound cannot be played"); }));

    playSoundOnRow (2);   // Harmonic220.wav
    juce::Thread::sleep (500);
    EXPECT_FALSE (display.hasWindowNamed ("cannot be played"));
    EXPECT_FALSE (display.hasWindowNamed ("No valid sound selected"));
    click (40, playY());  // pause

    // Synthesis tab: "+" makes the first numbered equation.
    click (85, tabY());
    click (304, plusY());
    const auto equation = sandbox.documents().getChildFile ("CustomEquations/equation1.txt");
    ASSERT_TRUE (waitUntil (3000, [&] { return equation.existsAsFile(); }));
    EXPECT_EQ (equation.loadFileAsString(), "sin(x)");

    // A double-click opens it in the editor; a good equation is saved, a bad one is refused.
    juce::Thread::sleep (600);   // the list shows the new file after reading its folder
    click (60, equationRowY (0), 2);
    saveEquation ("sin(2*x) * 0.5");
    EXPECT_TRUE (waitUntil (3000, [&] { return equation.loadFileAsString() == "sin(2*x) * 0.5"; })) << equation.loadFileAsString();

    saveEquation ("sin(2*x");
    juce::Thread::sleep (500);
    EXPECT_EQ (equation.loadFileAsString(), "sin(2*x) * 0.5") << "an equation that does not compile is not saved";
    display.run ("import -window root " + juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("side-bar-end-to-end.png").getFullPathName().quoted());

    saveEquation ("cos(x)");     // the same steps with a good equation do save it
    EXPECT_TRUE (waitUntil (3000, [&] { return equation.loadFileAsString() == "cos(x)"; })) << equation.loadFileAsString();

    quit();
}

TEST_F (SideBarEndToEnd, AFrenchUserIsToldInFrench)
{
    start ("fr_FR.UTF-8");
    if (HasFatalFailure())
        return;

    playSoundOnRow (3);   // NotAudio.wav
    EXPECT_TRUE (waitUntil (3000, [&] { return display.hasWindowNamed ("Ce son ne peut pas"); }))
        << display.run ("xwininfo -root -tree");
    keys ("Return");

    quit();
}
