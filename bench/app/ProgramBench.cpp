// The real program as a user starts it: the time from launch to the main window on the screen,
// and the processor time the idle program takes with a project of 1,000 gestures open, against a
// bare JUCE window measured over the same span (user and system time, and the wake-ups of each
// thread, from /proc); a second bare window that hosts the two tracks' default plug-ins shows
// the part of that which the framework's VST3 hosting itself takes.
// Each run starts Scribtone3 on a private X server (Xvfb) in a throw-away home and drives it with
// xdotool; without them the benchmarks report an error and measure nothing.
// A second case measures the program at rest with a help page shown and after it was closed,
// against the same program before Help and the bare window over the same spans.
// SCRIBTONE_IDLE_SECONDS shortens the idle measurements (20 s by default).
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

double idleSeconds()
{
    const char* secondsText = std::getenv ("SCRIBTONE_IDLE_SECONDS");
    return secondsText != nullptr ? juce::jmax (1.0, juce::String (secondsText).getDoubleValue()) : 20.0;
}

/** The processor time of these processes, as they are now. */
double processorSeconds (const std::vector<pid_t>& processes)
{
    double total = 0.0;
    for (auto process : processes)
        total += ThreadTimes::processSeconds (process);
    return total;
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

    const double seconds = idleSeconds();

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

// The program at rest before Help, with the manual shown and after the manual was closed, each
// against the bare window over the same span; the help cases also against the program before Help
// (the target: at most 1.2). The page's own processes (the helper and WebKit's) are counted apart.
static void idleWithHelpPage (benchmark::State& state)
{
    if (! toolsPresent())
        return state.SkipWithError ("needs Xvfb and xdotool");

    const double seconds = idleSeconds();
    Sandbox sandbox;

    for (auto _ : state)
    {
        PrivateDisplay display, anchorDisplay;
        ProgramRun program (programFile(), sandbox.environment (display));
        ProgramRun anchor (bareWindowFile(), sandbox.environment (anchorDisplay));
        if (display.waitForWindow ("^Scribtone3$").isEmpty() || anchorDisplay.waitForWindow ("^Bare window$").isEmpty())
            return state.SkipWithError ("a window did not show");
        juce::Thread::sleep (3000);   // the start settles

        // The program's use, the anchor's and that of the program's children over one span.
        struct Use { double program, anchor, children; };
        const auto measure = [&] (const char* phase)
        {
            const UseMeter programMeter (program.getPid()), anchorMeter (anchor.getPid());
            const auto children = descendantsOf (program.getPid());
            const auto childrenStart = processorSeconds (children);
            juce::Thread::sleep ((int) (seconds * 1000.0));
            const auto used = programMeter.usedSince();
            printThreads ((juce::String ("Scribtone3, ") + phase + ", by thread").toRawUTF8(), program.getPid(), used, seconds);
            return Use { used.cpuSeconds, anchorMeter.usedSince().cpuSeconds, processorSeconds (children) - childrenStart };
        };

        const auto before = measure ("before Help");

        // Help > Help with the keys, as a user may; then the page's own window on the screen.
        display.clickAt (20, 10);
        for (auto key : { "Right", "Right", "Right", "Right", "Down", "Down", "Return" })
        {
            display.run (juce::String ("xdotool key ") + key);
            juce::Thread::sleep (150);
        }
        const auto pageShown = [&]
        {
            for (auto child : descendantsOf (program.getPid()))
                if (commandLineOf (child).contains ("--juce-gtkwebkitfork-child") && ! display.shownWindowsOf (child).isEmpty())
                    return true;
            return false;
        };
        if (! waitUntil (60000, pageShown))
            return state.SkipWithError ("the manual did not show");
        juce::Thread::sleep (3000);   // the page settles
        const auto shown = measure ("the manual shown");

        // SWITCH, at the left end of the tool bar, brings the canvas back.
        const int toolbar = (display.windowArea (display.waitForWindow ("^Scribtone3$")).getHeight() - 24) / 11;
        display.clickAt (toolbar / 4, 24 + toolbar / 2);
        if (! waitUntil (20000, [&] { return ! pageShown(); }))
            return state.SkipWithError ("the manual did not close");
        juce::Thread::sleep (3000);
        const auto closed = measure ("the manual closed");

        state.SetIterationTime (3.0 * seconds);
        for (const auto& [name, use] : { std::pair { "before", before }, std::pair { "shown", shown }, std::pair { "closed", closed } })
        {
            state.counters[std::string (name) + "_cpu_percent"] = 100.0 * use.program / seconds;
            state.counters[std::string (name) + "_ratio_to_anchor"] = use.program / juce::jmax (1.0e-6, use.anchor);
            state.counters[std::string (name) + "_children_cpu_percent"] = 100.0 * use.children / seconds;
        }
        state.counters["anchor_cpu_percent"] = 100.0 * before.anchor / seconds;
        state.counters["shown_ratio_to_before"] = shown.program / juce::jmax (1.0e-6, before.program);
        state.counters["closed_ratio_to_before"] = closed.program / juce::jmax (1.0e-6, before.program);

        for (auto* run : { &anchor, &program })
        {
            run->signal (SIGINT);
            run->waitForExit (15000);
        }
    }
}
BENCHMARK (idleWithHelpPage)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
