// The real program driven from outside with X input events, as a user drives it: the automata
// window opened from the menu and launched, and a sound recorded from the audio input (a JACK
// server of the test's own, a second client playing a tone into the program's input).
#include <gtest/gtest.h>

#include "engine/JackTestSupport.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

#include <cstring>
#include <fcntl.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
/** An X server of the test's own (Xvfb, 1280 x 1024), so that the clicks and keys sent to the
    program reach it alone, whatever else the tests running at the same time show. */
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int pipeEnds[2];
        if (! juce::File ("/usr/bin/Xvfb").existsAsFile() || pipe (pipeEnds) != 0)
            return;

        const auto fd = std::to_string (pipeEnds[1]);
        pid = fork();
        if (pid == 0)
        {
            close (pipeEnds[0]);
            const int nullFd = open ("/dev/null", O_WRONLY);
            dup2 (nullFd, STDOUT_FILENO);
            dup2 (nullFd, STDERR_FILENO);
            execl ("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*> (nullptr));
            _exit (127);
        }
        close (pipeEnds[1]);

        // Xvfb writes its display number once it accepts clients.
        char number[16] = {};
        for (size_t got = 0; got < sizeof (number) - 1;)
        {
            const auto n = read (pipeEnds[0], number + got, sizeof (number) - 1 - got);
            if (n <= 0 || std::memchr (number, '\n', got + (size_t) n) != nullptr)
                break;
            got += (size_t) n;
        }
        close (pipeEnds[0]);

        if (const auto text = juce::String (number).trim(); text.containsOnly ("0123456789") && text.isNotEmpty())
            name = ":" + text;
    }

    ~PrivateDisplay()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    bool isRunning() const { return name.isNotEmpty(); }
    const juce::String& getName() const noexcept { return name; }

private:
    pid_t pid = -1;
    juce::String name;
};

/** The display of the running test; every X command and the program use it. */
juce::String display;

juce::String onDisplay (const juce::String& command) { return commandOutput ("DISPLAY=" + display + " " + command); }

void xdotool (const juce::String& arguments)
{
    onDisplay ("xdotool " + arguments);
    juce::Thread::sleep (150);
}

bool hasWindow (const juce::String& name)
{
    return onDisplay ("xwininfo -root -tree").contains ("\"" + name + "\"");
}

/** Whether a window of that exact name is shown (made, and mapped on the screen). */
bool showsWindow (const juce::String& name)
{
    return onDisplay ("xdotool search --onlyvisible --name '^" + name + "$'").trim().isNotEmpty();
}

/** A top-level window's place on the screen, by its exact name. */
juce::Rectangle<int> windowBounds (const juce::String& name)
{
    const auto lines = juce::StringArray::fromLines (onDisplay ("xdotool search --name '^" + name + "$' getwindowgeometry"));
    juce::Rectangle<int> bounds;
    for (const auto& line : lines)
    {
        if (line.trim().startsWith ("Position:"))
            bounds.setPosition (line.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (",", false, false).trim().getIntValue(),
                                line.fromFirstOccurrenceOf (",", false, false).trim().getIntValue());
        if (line.trim().startsWith ("Geometry:"))
            bounds.setSize (line.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("x", false, false).trim().getIntValue(),
                            line.fromFirstOccurrenceOf ("x", false, false).trim().getIntValue());
    }
    return bounds;
}

/** Chooses an item of the main window's menu bar with the keyboard, as a user may: the first
    menu is clicked open, then the arrows move to the menu and down to the item. A program still
    settling may miss the first click: the choice is made again until `chosen` holds. */
template <typename Condition>
bool chooseMenuItem (juce::Rectangle<int> mainWindow, int menuIndex, int itemIndex, Condition chosen)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        xdotool ("key Escape");
        xdotool ("mousemove " + juce::String (mainWindow.getX() + 20) + " " + juce::String (mainWindow.getY() + 10) + " click 1");
        for (int i = 0; i < menuIndex; ++i)
            xdotool ("key Right");
        for (int i = 0; i <= itemIndex; ++i)
            xdotool ("key Down");
        xdotool ("key Return");

        if (waitUntil (4000, chosen))
            return true;
    }
    return false;
}

void click (juce::Rectangle<int> window, int x, int y)
{
    xdotool ("mousemove " + juce::String (window.getX() + x) + " " + juce::String (window.getY() + y) + " click 1");
}

constexpr int automataMenu = 7, playMenu = 2;

struct RunningProgram
{
    explicit RunningProgram (const ProgramSandbox& sandbox)
        : run (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environmentOn (display)) {}

    /** The main window is shown once its content is built, audio device included. */
    bool isUp()
    {
        return run.started() && waitUntil (30000, [] { return showsWindow ("Scribtone3"); });
    }

    /** Quits as the system asks a program to, and waits for the exit. */
    bool quit()
    {
        run.signal (SIGINT);
        return run.waitForExit (15000);
    }

    ProgramRun run;
};

/** Each test drives the program on a display of its own. */
struct EndToEnd : ::testing::Test
{
    void SetUp() override
    {
        if (! screen.isRunning())
            GTEST_SKIP() << "needs Xvfb (the xvfb package)";
        display = screen.getName();
    }

    void TearDown() override { display.clear(); }

    PrivateDisplay screen;
};
}

TEST_F (EndToEnd, TheAutomataWindowOpensFromTheMenuAndSaysWhyALaunchMakesNothing)
{
    ProgramSandbox sandbox;
    RunningProgram program (sandbox);
    ASSERT_TRUE (program.isUp()) << program.run.standardError();
    const auto mainWindow = windowBounds ("Scribtone3");

    ASSERT_TRUE (chooseMenuItem (mainWindow, automataMenu, 0, [] { return windowBounds ("Automaton Settings").getWidth() == 400; }));
    const auto automata = windowBounds ("Automaton Settings");
    const int line = automata.getHeight() / 17;

    // A suite with a letter, typed and committed with Return, then launched.
    click (automata, 200, 3 * line + line / 2);
    xdotool ("key ctrl+a");
    xdotool ("type '1 x 3'");
    xdotool ("key Return");
    click (automata, 200, 16 * line + line / 2);

    ASSERT_TRUE (waitUntil (5000, [] { return hasWindow ("Automata"); })) << "the refusal is said in a box";
    xdotool ("key Return");
    EXPECT_TRUE (waitUntil (5000, [] { return ! hasWindow ("Automata"); }));

    ASSERT_TRUE (program.quit());
    EXPECT_TRUE (program.run.exitedNormally()) << program.run.standardError();
    EXPECT_EQ (program.run.exitCode(), 0);
}

TEST_F (EndToEnd, ASoundPlayedIntoTheInputIsRecordedFromTheMenuAndStoredAmongTheRecordings)
{
    PrivateJackServer server;
    if (! PrivateJackServer::isInstalled())
        GTEST_SKIP() << "needs jackd (the jackd2 package) to run a JACK server with the dummy driver";
    ASSERT_TRUE (server.isRunning()) << "the test's own JACK server did not start";

    ProgramSandbox sandbox;
    RunningProgram program (sandbox);
    ASSERT_TRUE (program.isUp()) << program.run.standardError();
    const auto mainWindow = windowBounds ("Scribtone3");

    JackToneClient tone (440.0, 0.5f, 48000);
    ASSERT_TRUE (tone.isOpen());

    // Play > Record asks first; Return answers OK.
    ASSERT_TRUE (chooseMenuItem (mainWindow, playMenu, 2, [] { return hasWindow ("Do you want to record a sound?"); }));
    xdotool ("key Return");
    ASSERT_TRUE (waitUntil (5000, [] { return ! hasWindow ("Do you want to record a sound?"); }));

    ASSERT_TRUE (waitUntil (10000, [&] { return tone.connectTo ("Scribtone3[^:]*:in_1"); })) << "the program's input";
    juce::Thread::sleep (500);
    tone.playTone();
    ASSERT_TRUE (waitUntil (5000, [&] { return tone.hasPlayedTone(); }));
    juce::Thread::sleep (700);

    // Record again ends the take.
    const auto take = sandbox.documents().getChildFile ("UserRecordedSounds/Snd.wav");
    ASSERT_TRUE (chooseMenuItem (mainWindow, playMenu, 2, [&] { return take.existsAsFile(); }));

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (take.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> recorded (1, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, false);

    int first = -1, last = -1;
    for (int i = 0; i < recorded.getNumSamples(); ++i)
        if (std::abs (recorded.getSample (0, i)) > 0.05f)
            last = (first < 0 ? (first = i) : i);

    ASSERT_GE (first, 0) << "a take of " << recorded.getNumSamples() << " samples, peak "
                         << recorded.getMagnitude (0, recorded.getNumSamples()) << "; " << program.run.standardError();
    EXPECT_NEAR (last - first, 48000, 12) << "the whole tone, nothing lost";
    const auto* steady = recorded.getReadPointer (0, first + 4800);
    EXPECT_NEAR (toneFrequency (steady, 48000 - 9600, 48000.0), 440.0, 0.2);
    EXPECT_NEAR (rmsLevel (steady, 48000 - 9600), 0.5 / std::sqrt (2.0), 0.003);
    EXPECT_LT (recorded.getNumSamples(), 48000 + 2 * 4800 + 2 * 2000 + 2 * 4800) << "trimmed around the tone";

    ASSERT_TRUE (program.quit());
    EXPECT_TRUE (program.run.exitedNormally()) << program.run.standardError();
    EXPECT_EQ (program.run.exitCode(), 0);
}
