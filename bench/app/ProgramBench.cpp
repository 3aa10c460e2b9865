// The real program as a user starts it: the time from launch to the main window on the screen,
// and the processor time the idle program takes with a project of 1,000 gestures open.
// Each run starts Scribtone3 on a private X server (Xvfb) in a throw-away home and drives it with
// xdotool; without them the benchmarks report an error and measure nothing.
// SCRIBTONE_IDLE_SECONDS shortens the idle measurement (20 s by default).
#include <benchmark/benchmark.h>

#include "../engine/BenchmarkPiece.h"
#include "document/ProjectFile.h"
#include "plugin_ui/MixTableWindow.h"
#include "support/PrivateDisplay.h"

#include <unistd.h>

namespace
{
bool toolsPresent()
{
    return commandOutput ("command -v xdotool").trim().isNotEmpty() && commandOutput ("command -v Xvfb").trim().isNotEmpty();
}

/** A home folder of its own with the documents folder made. */
struct Sandbox
{
    juce::File root = juce::File::createTempFile ("program-bench");
    juce::File home = root.getChildFile ("home");
    juce::File projects = home.getChildFile ("Documents/ScribtoneDocuments/ProjectFiles");

    Sandbox()  { projects.createDirectory(); root.getChildFile ("tmp").createDirectory(); }
    ~Sandbox() { root.deleteRecursively(); }

    std::map<std::string, std::string> environment (const PrivateDisplay& display) const
    {
        std::map<std::string, std::string> env {
            { "HOME", home.getFullPathName().toStdString() },
            { "TMPDIR", root.getChildFile ("tmp").getFullPathName().toStdString() },
            { "DISPLAY", display.getName().toStdString() }, { "JACK_NO_START_SERVER", "1" }, { "LANG", "C" } };
        if (const char* jack = std::getenv ("SCRIBTONE_TEST_JACK_SERVER"))
            env["JACK_DEFAULT_SERVER"] = jack;
        return env;
    }
};

juce::File programFile() { return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"); }

/** The processor time (user + system) a process has used, in seconds. */
double processorSeconds (pid_t pid)
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString()
                                                           .fromLastOccurrenceOf (")", false, false), " ", "");
    // After the name: state is field 0, utime field 11, stime field 12.
    if (fields.size() < 13)
        return 0.0;
    return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / (double) sysconf (_SC_CLK_TCK);
}

void writeThousandGestureProject (const juce::File& file)
{
    BenchmarkApplication application;
    auto& hub = BenchmarkApplication::hub();
    MixTableWindow::Ptr mixer (new MixTableWindow (ScribtoneApp::getPluginFormatManager(), ScribtoneApp::getDeviceManager()));
    for (int i = 0; i < mixer->getNumTracks(); ++i)
        BenchmarkApplication::waitForChain (mixer->getTrackEditor (i)->getGraph());

    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
    for (int i = 0; i < 1000; ++i)
    {
        const auto t = (float) i * 0.25f;
        hub.createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f + (float) (i % 12)),
                                                                  juce::Point<float> (t + 0.5f, 62.0f), juce::Point<float> (t + 1.0f, 64.0f)))
           ->assignTrack (i % 2, false);
    }
    ProjectFile::save (hub, mixer.get(), file);
}
} // namespace

static void startUpToMainWindow (benchmark::State& state)
{
    if (! toolsPresent())
        return state.SkipWithError ("needs Xvfb and xdotool");

    double total = 0.0;
    for (auto _ : state)
    {
        PrivateDisplay display;
        Sandbox sandbox;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ProgramRun program (programFile(), sandbox.environment (display));
        // --sync waits inside xdotool for a visible (mapped) window of that name.
        display.run ("timeout 30 xdotool search --sync --onlyvisible --name '^Scribtone3$'");
        const auto shown = juce::Time::getMillisecondCounterHiRes();
        total += (shown - start) / 1000.0;
        state.SetIterationTime ((shown - start) / 1000.0);

        program.signal (SIGINT);
        program.waitForExit (15000);
    }
    state.counters["startup_s"] = total / (double) state.iterations();
}
BENCHMARK (startUpToMainWindow)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

static void idleWithThousandGestureProject (benchmark::State& state)
{
    if (! toolsPresent())
        return state.SkipWithError ("needs Xvfb and xdotool");

    const char* secondsText = std::getenv ("SCRIBTONE_IDLE_SECONDS");
    const double seconds = secondsText != nullptr ? juce::jmax (1.0, juce::String (secondsText).getDoubleValue()) : 20.0;

    Sandbox sandbox;
    writeThousandGestureProject (sandbox.projects.getChildFile ("thousand.zebxml"));

    for (auto _ : state)
    {
        PrivateDisplay display;
        ProgramRun program (programFile(), sandbox.environment (display));
        if (display.waitForWindow ("^Scribtone3$").isEmpty())
            return state.SkipWithError ("the program showed no window");
        juce::Thread::sleep (1000);

        // File > Open Project..., then a double click on the project.
        display.clickAt (23, 11);
        display.clickAt (60, 70);
        const auto dialog = display.waitForWindow ("^Open Scribtone Project");
        if (dialog.isEmpty())
            return state.SkipWithError ("no open dialog");
        juce::Thread::sleep (700);
        const auto [x, y] = display.windowPosition (dialog);
        display.run ("xdotool mousemove " + juce::String (x + 110) + " " + juce::String (y + 92));
        juce::Thread::sleep (300);
        display.run ("xdotool click --repeat 2 --delay 80 1");
        if (display.waitForWindow ("^Scribtone3 : thousand.zebxml$", 60000).isEmpty())
            return state.SkipWithError ("the project did not open");

        juce::Thread::sleep (3000);   // the open settles: plug-ins, the first paints
        const auto before = processorSeconds (program.getPid());
        juce::Thread::sleep ((int) (seconds * 1000.0));
        const auto used = processorSeconds (program.getPid()) - before;

        state.SetIterationTime (seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * used / seconds;

        program.signal (SIGINT);
        program.waitForExit (15000);
    }
}
BENCHMARK (idleWithThousandGestureProject)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
