// The real program driven from outside as a user drives it, with X input events (xdotool) on an
// X server of the test's own, so that no other program's window can take the clicks: sounds are
// chosen and previewed in the side bar, an equation is made, edited, refused when it does not
// compile and saved when it does, and the program's texts follow a French user.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, and the side bar under it on the left.
#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace
{
juce::File programFile()
{
    return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3");
}

bool commandExists (const juce::String& name)
{
    return commandOutput ("command -v " + name).trim().isNotEmpty();
}

/** An X server for this test alone. */
struct PrivateDisplay
{
    PrivateDisplay()
    {
        for (int number = 140 + (int) (getpid() % 50); number < 250 && name.isEmpty(); ++number)
        {
            if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            server = std::make_unique<juce::ChildProcess>();
            if (! server->start (juce::StringArray { "Xvfb", ":" + juce::String (number), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, 0))
                continue;

            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (number));
            if (waitUntil (5000, [&] { return socket.exists() || ! server->isRunning(); }) && server->isRunning())
                name = ":" + juce::String (number);
        }
    }

    ~PrivateDisplay()
    {
        if (server != nullptr)
            server->kill();
    }

    /** Runs an X client against this display and returns what it printed. */
    juce::String run (const juce::String& command) const
    {
        return commandOutput ("DISPLAY=" + name + " " + command);
    }

    bool hasWindowNamed (const juce::String& text) const
    {
        return run ("xwininfo -root -tree").contains (text);
    }

    std::unique_ptr<juce::ChildProcess> server;
    juce::String name;
};

struct Sandbox
{
    juce::File root = juce::File::createTempFile ("sandbox");
    juce::File home = root.getChildFile ("home");
    juce::File tmp = root.getChildFile ("tmp");

    Sandbox()  { home.createDirectory(); tmp.createDirectory(); }
    ~Sandbox() { root.deleteRecursively(); }

    juce::File equations() const { return home.getChildFile ("Documents/ScribtoneDocuments/CustomEquations"); }
};

/** The program on the private display, and the places of the side bar's parts on its screen. */
struct UserSession
{
    UserSession (const PrivateDisplay& displayToUse, const Sandbox& sandbox, const char* locale)
        : display (displayToUse),
          run (programFile(), environment (displayToUse.name, sandbox, locale))
    {
    }

    static std::map<std::string, std::string> environment (const juce::String& displayName, const Sandbox& sandbox, const char* locale)
    {
        std::map<std::string, std::string> env {
            { "HOME", sandbox.home.getFullPathName().toStdString() }, { "TMPDIR", sandbox.tmp.getFullPathName().toStdString() },
            { "DISPLAY", displayName.toStdString() }, { "LC_ALL", locale }, { "JACK_NO_START_SERVER", "1" } };
        if (const char* server = std::getenv ("SCRIBTONE_TEST_JACK_SERVER"))
            env["JACK_DEFAULT_SERVER"] = server;
        return env;
    }

    /** Waits for the main window and reads where the side bar is. */
    bool waitForMainWindow()
    {
        if (! waitUntil (20000, [&] { return display.hasWindowNamed ("\"Scribtone3\""); }))
            return false;

        juce::Thread::sleep (1500);   // the side bar opens its first rows half a second after start
        const auto geometry = juce::StringArray::fromLines (display.run ("xdotool search --name '^Scribtone3$' getwindowgeometry --shell"));
        const auto valueOf = [&] (const char* key) { for (auto& l : geometry) if (l.startsWith (key)) return l.fromFirstOccurrenceOf ("=", false, false).getIntValue(); return 0; };
        const auto windowY = valueOf ("Y="), windowHeight = valueOf ("HEIGHT=");
        windowX = valueOf ("X=");

        const auto contentHeight = windowHeight - 24;
        sideBarTop = windowY + 24 + contentHeight / 11;
        sideBarHeight = contentHeight - contentHeight / 11;
        return windowHeight > 0;
    }

    void click (int x, int y, int times = 1)
    {
        display.run ("xdotool mousemove " + juce::String (windowX + x) + " " + juce::String (y)
                     + " click --repeat " + juce::String (times) + " --delay 60 1");
        juce::Thread::sleep (400);
    }

    void keys (const juce::String& keys)      { display.run ("xdotool key --delay 40 " + keys); juce::Thread::sleep (300); }
    void type (const juce::String& text)      { display.run ("xdotool type --delay 40 '" + text + "'"); juce::Thread::sleep (300); }

    // The side bar's parts: tabs 30 pixels deep over pages inset by their 1-pixel outline; file
    // lists inset by 4 pixels with 22-pixel rows; the Play button at the bottom left.
    int tabY() const                  { return sideBarTop + 15; }
    int soundsRowY (int row) const    { return sideBarTop + 31 + 4 + 22 * row + 11; }
    int playY() const                 { return sideBarTop + sideBarHeight - 12; }
    int synthesisHeight() const       { return sideBarHeight - 24 - 32; }
    int plusY() const                 { return sideBarTop + 31 + synthesisHeight() / 2 + 12; }
    int equationRowY (int row, bool editorOpen) const
    {
        const auto listsHeight = editorOpen ? synthesisHeight() - synthesisHeight() / 3 : synthesisHeight();
        return sideBarTop + 31 + listsHeight / 2 + 25 + 5 + 4 + 22 * row + 11;
    }
    int editorTop() const             { return sideBarTop + 31 + synthesisHeight() - synthesisHeight() / 3 + 5; }

    /** The editor's buttons share its height with the text by their flex factors (1 and 0.2 over
        bases of 100 and 80). */
    int saveButtonY() const
    {
        const auto height = synthesisHeight() / 3 - 10;
        const auto buttons = 80.0 + (height - 180) * 0.2 / 1.2;
        return editorTop() + height - (int) (buttons / 2);
    }
    const PrivateDisplay& display;
    ProgramRun run;
    int windowX = 0, sideBarTop = 0, sideBarHeight = 0;
};

#define SKIP_WITHOUT_TOOLS() \
    if (! commandExists ("Xvfb") || ! commandExists ("xdotool") || ! commandExists ("xwininfo")) \
        GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (scripts/install-deps installs them)"
} // namespace

TEST (SideBarEndToEnd, AUserPreviewsSoundsAndWritesAnEquation)
{
    SKIP_WITHOUT_TOOLS();
    PrivateDisplay display;
    ASSERT_TRUE (display.name.isNotEmpty()) << "no X server could be started";
    Sandbox sandbox;
    UserSession user (display, sandbox, "C");
    ASSERT_TRUE (user.run.started());
    ASSERT_TRUE (user.waitForMainWindow()) << user.run.standardError();

    // Sounds tab, rows in name order: Breathy440, Glide110to440, Harmonic220, NotAudio, ...
    user.click (80, user.soundsRowY (3));   // NotAudio.wav
    user.click (40, user.playY());
    EXPECT_TRUE (waitUntil (3000, [&] { return display.hasWindowNamed ("This sound cannot be played"); }))
        << "a file that is no sound is reported";
    user.keys ("Return");
    EXPECT_TRUE (waitUntil (3000, [&] { return ! display.hasWindowNamed ("This sound cannot be played"); }));

    user.click (80, user.soundsRowY (2));   // Harmonic220.wav
    user.click (40, user.playY());
    juce::Thread::sleep (500);
    EXPECT_FALSE (display.hasWindowNamed ("cannot be played"));
    EXPECT_FALSE (display.hasWindowNamed ("No valid sound selected"));
    user.click (40, user.playY());          // pause

    // Synthesis tab: "+" makes the first numbered equation.
    user.click (85, user.tabY());
    user.click (304, user.plusY());
    const auto equation = sandbox.equations().getChildFile ("equation1.txt");
    ASSERT_TRUE (waitUntil (3000, [&] { return equation.existsAsFile(); }));
    EXPECT_EQ (equation.loadFileAsString(), "sin(x)");

    // A double-click opens it in the editor; a good equation is saved, a bad one is refused.
    juce::Thread::sleep (600);              // the list shows the new file after its scan
    user.click (60, user.equationRowY (0, false), 2);
    user.click (150, user.editorTop() + 40);
    user.keys ("ctrl+a");
    user.type ("sin(2*x) * 0.5");
    user.click (80, user.saveButtonY());   // "Save Text"
    EXPECT_TRUE (waitUntil (3000, [&] { return equation.loadFileAsString() == "sin(2*x) * 0.5"; }))
        << equation.loadFileAsString();

    user.click (150, user.editorTop() + 40);
    user.keys ("ctrl+a");
    user.type ("sin(2*x");
    user.click (80, user.saveButtonY());
    juce::Thread::sleep (500);
    EXPECT_EQ (equation.loadFileAsString(), "sin(2*x) * 0.5") << "an equation that does not compile is not saved";
    display.run ("import -window root " + juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("side-bar-end-to-end.png").getFullPathName().quoted());

    // The same steps with a good equation do save it.
    user.click (150, user.editorTop() + 40);
    user.keys ("ctrl+a");
    user.type ("cos(x)");
    user.click (80, user.saveButtonY());
    EXPECT_TRUE (waitUntil (3000, [&] { return equation.loadFileAsString() == "cos(x)"; })) << equation.loadFileAsString();

    user.run.signal (SIGINT);
    ASSERT_TRUE (user.run.waitForExit (15000));
    EXPECT_TRUE (user.run.exitedNormally());
    EXPECT_EQ (user.run.exitCode(), 0) << user.run.standardError();
}

TEST (SideBarEndToEnd, AFrenchUserIsToldInFrench)
{
    SKIP_WITHOUT_TOOLS();
    PrivateDisplay display;
    ASSERT_TRUE (display.name.isNotEmpty()) << "no X server could be started";
    Sandbox sandbox;
    UserSession user (display, sandbox, "fr_FR.UTF-8");
    ASSERT_TRUE (user.run.started());
    ASSERT_TRUE (user.waitForMainWindow()) << user.run.standardError();

    user.click (80, user.soundsRowY (3));   // NotAudio.wav
    user.click (40, user.playY());
    EXPECT_TRUE (waitUntil (3000, [&] { return display.hasWindowNamed ("Ce son ne peut pas"); }))
        << display.run ("xwininfo -root -tree");
    user.keys ("Return");

    user.run.signal (SIGINT);
    ASSERT_TRUE (user.run.waitForExit (15000));
    EXPECT_EQ (user.run.exitCode(), 0) << user.run.standardError();
}
