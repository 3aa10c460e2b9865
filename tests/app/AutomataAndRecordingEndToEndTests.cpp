// The real program driven from outside with X input events, as a user drives it: the automata
// window opened from the menu and launched, and a sound recorded from the audio input (a JACK
// server of the test's own, a second client playing a tone into the program's input).
#include <gtest/gtest.h>

#include "engine/AudioRecorder.h"
#include "engine/JackTestSupport.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
/** The display of the running test; every X command and the program use it. */
const PrivateDisplay* display = nullptr;

void xdotool (const juce::String& arguments) { display->run ("xdotool " + arguments); }

bool hasWindow (const juce::String& name)
{
    return display->hasWindowNamed ("\"" + name + "\"");
}

/** A top-level window's place on the screen, by its exact name. */
juce::Rectangle<int> windowBounds (const juce::String& name)
{
    const auto id = display->waitForWindow ("^" + name + "$", 0);
    return id.isNotEmpty() ? display->windowArea (id) : juce::Rectangle<int>();
}

template <typename Condition>
bool chooseMenuItem (juce::Rectangle<int> mainWindow, int menuIndex, int itemIndex, Condition chosen)
{
    return display->chooseMenuItem (mainWindow, menuIndex, itemIndex, chosen);
}

void click (juce::Rectangle<int> window, int x, int y)
{
    xdotool ("mousemove " + juce::String (window.getX() + x) + " " + juce::String (window.getY() + y) + " click 1");
}

constexpr int automataMenu = 7, playMenu = 2;

struct ProgramOnDisplay
{
    explicit ProgramOnDisplay (const ProgramSandbox& sandbox)
        : run (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environmentOn (display->getName())) {}

    /** The main window is shown once its content is built, audio device included; its place
        once it is fitted to the screen, or empty. */
    juce::Rectangle<int> waitForMainWindow() const
    {
        const auto id = run.started() ? display->waitForMainWindowOf (run.getPid()) : juce::String();
        return id.isNotEmpty() ? display->windowArea (id) : juce::Rectangle<int>();
    }

    /** Quits as the system asks a program to, and waits for the exit. */
    bool quit()
    {
        run.signal (SIGINT);
        return run.waitForExit (60000);
    }

    ProgramRun run;
};

/** Each test drives the program on a display of its own. */
struct EndToEnd : ::testing::Test
{
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled())
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (scripts/install-deps installs them)";
        ASSERT_TRUE (screen.isRunning()) << "no X server could be started";
        display = &screen;
    }

    void TearDown() override { display = nullptr; }

    PrivateDisplay screen;
};
}

TEST_F (EndToEnd, TheAutomataWindowOpensFromTheMenuAndSaysWhyALaunchMakesNothing)
{
    ProgramSandbox sandbox;
    ProgramOnDisplay program (sandbox);
    const auto mainWindow = program.waitForMainWindow();
    ASSERT_FALSE (mainWindow.isEmpty()) << program.run.standardError();

    ASSERT_TRUE (chooseMenuItem (mainWindow, automataMenu, 0, [] { return windowBounds ("Automaton Settings").getWidth() == 400; }));
    // Its rows, below the title bar the window draws itself where no window manager gives it one.
    const auto window = windowBounds ("Automaton Settings");
    const int titleBar = PrivateDisplay::ownTitleBarHeight;
    const juce::Rectangle<int> automata (window.getX(), window.getY() + titleBar, window.getWidth(), window.getHeight() - titleBar);
    const int line = automata.getHeight() / 17;

    // A suite with a letter, typed and committed with Return, then launched.
    click (automata, 200, 3 * line + line / 2);
    xdotool ("key ctrl+a");
    xdotool ("type '1 x 3'");
    xdotool ("key Return");
    click (automata, 200, 16 * line + line / 2);

    ASSERT_TRUE (waitUntil (60000, [] { return hasWindow ("Automata"); })) << "the refusal is said in a box";
    xdotool ("key Return");
    EXPECT_TRUE (waitUntil (60000, [] { return ! hasWindow ("Automata"); }));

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
    ProgramOnDisplay program (sandbox);
    const auto mainWindow = program.waitForMainWindow();
    ASSERT_FALSE (mainWindow.isEmpty()) << program.run.standardError();

    JackToneClient tone (440.0, 0.5f, 48000);
    ASSERT_TRUE (tone.isOpen());

    // Play > Record asks first; Return answers OK.
    ASSERT_TRUE (chooseMenuItem (mainWindow, playMenu, 2, [] { return hasWindow ("Do you want to record a sound?"); }));
    xdotool ("key Return");
    ASSERT_TRUE (waitUntil (60000, [] { return ! hasWindow ("Do you want to record a sound?"); }));

    // The take is written as it comes once the recording runs: the tone plays into the
    // program's input once it is, and the take is ended once it has grown well past the tone.
    const auto take = sandbox.documents().getChildFile ("UserRecordedSounds/Snd.wav");
    const auto rawTake = rawTakeFileFor (take);
    ASSERT_TRUE (waitUntil (60000, [&] { return rawTake.existsAsFile(); })) << "the recording runs";
    ASSERT_TRUE (waitUntil (60000, [&] { return tone.connectTo ("Scribtone3[^:]*:in_1"); })) << "the program's input";
    tone.playTone();
    ASSERT_TRUE (waitUntil (60000, [&] { return tone.hasPlayedTone(); }));
    const auto writtenWithTheTone = rawTake.getSize();
    const juce::int64 tenthOfASecond = 4800 * 4;   // at most 32 bits a sample
    ASSERT_TRUE (waitUntil (60000, [&] { return rawTake.getSize() > writtenWithTheTone + tenthOfASecond; }))
        << "the take goes on after the tone";

    // Record again ends the take.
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
