// The real program as a user starts it: the time from launch to the main window on the screen,
// and the processor time the idle program takes with a project of 1,000 gestures open, against a
// bare JUCE window measured over the same span (user and system time, and the wake-ups of each
// thread, from /proc); a second bare window that hosts the two tracks' default plug-ins shows
// the part of that which the framework's VST3 hosting itself takes.
// Each run starts Scribtone3 on a private X server (Xvfb) in a throw-away home and drives it with
// xdotool; without them the benchmarks report an error and measure nothing.
// SCRIBTONE_IDLE_SECONDS shortens the idle measurement (20 s by default).
#include <benchmark/benchmark.h>

#include "../engine/BenchmarkPiece.h"
#include "document/ProjectFile.h"
#include "plugin_ui/MixTableWindow.h"
#include "support/PrivateDisplay.h"
#include "support/ThreadTimes.h"

#include <cstdio>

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

juce::File bareWindowFile() { return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("scribtone_bare_window"); }

/** What a process used over a span of time, in all and thread by thread. */
struct ProcessUse
{
    double cpuSeconds = 0.0;
    juce::int64 switches = 0;
    std::vector<ThreadSample> threads;
};

/** Samples a process now, and again when asked for what it used since. */
class UseMeter
{
public:
    explicit UseMeter (pid_t processId)
        : pid (processId), startSeconds (ThreadTimes::processSeconds (pid)), startThreads (ThreadTimes::sampleThreads (pid)) {}

    ProcessUse usedSince() const
    {
        ProcessUse use;
        use.cpuSeconds = ThreadTimes::processSeconds (pid) - startSeconds;
        use.threads = ThreadTimes::usedBetween (startThreads, ThreadTimes::sampleThreads (pid));
        for (const auto& thread : use.threads)
            use.switches += thread.switches;
        return use;
    }

private:
    pid_t pid;
    double startSeconds;
    std::map<pid_t, ThreadSample> startThreads;
};

void printThreads (const char* title, pid_t pid, const ProcessUse& use, double seconds)
{
    std::fprintf (stderr, "%s: %.2f %% of a core, %.0f wake-ups/s\n", title, 100.0 * use.cpuSeconds / seconds,
                  (double) use.switches / seconds);
    for (const auto& thread : use.threads)
        std::fprintf (stderr, "  %-16s %-7s %6.2f %%  %7.1f wake-ups/s\n", thread.name.toRawUTF8(), thread.id == pid ? "(main)" : "",
                      100.0 * thread.cpuSeconds / seconds, (double) thread.switches / seconds);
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

        // The anchor: a bare JUCE window on a display of its own, measured over the same span;
        // and beside it the same window hosting the plug-ins of the project's two tracks, which
        // shows what the framework itself costs at rest for them.
        PrivateDisplay anchorDisplay, hostDisplay;
        ProgramRun anchor (bareWindowFile(), sandbox.environment (anchorDisplay));
        auto hostEnvironment = sandbox.environment (hostDisplay);
        hostEnvironment["SCRIBTONE_ANCHOR_PLUGINS"] = juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("CompiledPlugins/LINUX")
                                                           .getFullPathName().toStdString();
        ProgramRun host (bareWindowFile(), hostEnvironment);
        if (anchorDisplay.waitForWindow ("^Bare window$").isEmpty() || hostDisplay.waitForWindow ("^Bare window$").isEmpty())
            return state.SkipWithError ("the bare window did not show");

        juce::Thread::sleep (3000);   // the open settles: plug-ins, the first paints
        const UseMeter programMeter (program.getPid()), anchorMeter (anchor.getPid()), hostMeter (host.getPid());
        juce::Thread::sleep ((int) (seconds * 1000.0));
        const auto used = programMeter.usedSince();
        const auto anchorUsed = anchorMeter.usedSince();
        const auto hostUsed = hostMeter.usedSince();
        if (host.waitForExit (50))
            return state.SkipWithError ("the bare window could not host the plug-ins");

        state.SetIterationTime (seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * used.cpuSeconds / seconds;
        state.counters["anchor_cpu_percent"] = 100.0 * anchorUsed.cpuSeconds / seconds;
        state.counters["ratio_to_anchor"] = used.cpuSeconds / juce::jmax (1.0e-6, anchorUsed.cpuSeconds);
        state.counters["wakeups_per_s"] = (double) used.switches / seconds;
        state.counters["anchor_wakeups_per_s"] = (double) anchorUsed.switches / seconds;
        state.counters["with_plugins_cpu_percent"] = 100.0 * hostUsed.cpuSeconds / seconds;
        state.counters["with_plugins_wakeups_per_s"] = (double) hostUsed.switches / seconds;
        state.counters["ratio_to_with_plugins"] = used.cpuSeconds / juce::jmax (1.0e-6, hostUsed.cpuSeconds);
        printThreads ("Scribtone3, idle, by thread", program.getPid(), used, seconds);
        printThreads ("Bare window, idle, by thread", anchor.getPid(), anchorUsed, seconds);
        printThreads ("Bare window hosting two tracks' plug-ins, idle, by thread", host.getPid(), hostUsed, seconds);

        for (auto* run : { &anchor, &host })
        {
            run->signal (SIGINT);
            run->waitForExit (15000);
        }
        program.signal (SIGINT);
        program.waitForExit (15000);
    }
}
BENCHMARK (idleWithThousandGestureProject)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
