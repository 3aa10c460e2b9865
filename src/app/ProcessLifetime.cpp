#include "app/ProcessLifetime.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <climits>
 #include <csignal>
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <string>
 #include <sys/prctl.h>
 #include <unistd.h>

namespace
{
    /** The executable a process runs, without the mark of a file replaced since it started. */
    std::string executableOf (const std::string& process)
    {
        char path[4096];
        const auto length = readlink (("/proc/" + process + "/exe").c_str(), path, sizeof (path) - 1);
        if (length <= 0)
            return {};

        std::string name (path, (size_t) length);
        const std::string replaced (" (deleted)");
        if (name.size() > replaced.size() && name.compare (name.size() - replaced.size(), replaced.size(), replaced) == 0)
            name.resize (name.size() - replaced.size());
        return name;
    }

    void closeRange (int first, int last)
    {
        if (first > last)
            return;

        if (close_range ((unsigned int) first, (unsigned int) last, 0) == 0)
            return;

        // A kernel without close_range.
        const int highest = juce::jmin (last, 65535);
        for (int fd = first; fd <= highest; ++fd)
            close (fd);
    }

    int wakePipe[2] = { -1, -1 };
    volatile std::sig_atomic_t quitAsked = 0;
    unsigned int graceSeconds = 0;
    std::function<void()> quitAction;
    constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };
    bool ignoredAtStart[std::size (quitSignals)] {};

    /** Only what a signal handler may do: a byte down the pipe wakes the message thread, and
        the alarm's own action ends the program should the quit not happen in time. A second
        signal takes its own action at once. */
    void onQuitSignal (int signalNumber)
    {
        if (quitAsked != 0)
        {
            std::signal (signalNumber, SIG_DFL);
            std::raise (signalNumber);
            return;
        }

        quitAsked = 1;
        const char byte = 1;
        [[maybe_unused]] const auto written = write (wakePipe[1], &byte, 1);
        if (graceSeconds > 0)
            alarm (graceSeconds);
    }
}

void ProcessLifetime::setUpWebViewHelper (int argc, char* argv[])
{
    if (argc < 4 || std::strcmp (argv[1], webViewHelperArgument) != 0)
        return;

    // Ended with the program: a helper left behind keeps the program's audio device open and
    // its own web page running.
    prctl (PR_SET_PDEATHSIG, SIGTERM);

    // The program may have ended between starting this helper and the line above: its parent
    // is then some other process.
    if (executableOf ("self") != executableOf (std::to_string (getppid())))
        _exit (0);

    // The helper was forked from the running program and holds copies of its open files, its
    // audio device's connection among them; it needs only the pipes named on its command line.
    const int in = std::atoi (argv[2]), out = std::atoi (argv[3]);
    const int low = juce::jmin (in, out), high = juce::jmax (in, out);
    constexpr int firstAfterStandardStreams = 3;
    closeRange (firstAfterStandardStreams, low - 1);
    closeRange (low + 1, high - 1);
    closeRange (high + 1, INT_MAX);
}

void ProcessLifetime::noteSignalsIgnoredAtStart()
{
    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        struct sigaction current {};
        ignoredAtStart[i] = sigaction (quitSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
}

void ProcessLifetime::quitOnSignals (std::function<void()> quit, unsigned int gracePeriodSeconds)
{
    stopQuittingOnSignals();

    if (pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    quitAction = std::move (quit);
    graceSeconds = gracePeriodSeconds;
    quitAsked = 0;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [] (int fd)
    {
        char bytes[16];
        while (read (fd, bytes, sizeof (bytes)) > 0) {}

        if (quitAction != nullptr)
            quitAction();
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // One ignored at start is ignored again: the framework has meanwhile set its own handler
    // for interrupts, which would quit.
    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        if (ignoredAtStart[i])
            std::signal (quitSignals[i], SIG_IGN);
        else
            sigaction (quitSignals[i], &action, nullptr);
    }
}

void ProcessLifetime::stopQuittingOnSignals()
{
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        std::signal (quitSignals[i], ignoredAtStart[i] ? SIG_IGN : SIG_DFL);

    if (wakePipe[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
        close (wakePipe[0]);
        close (wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
    }

    quitAction = nullptr;
}

#else

void ProcessLifetime::setUpWebViewHelper (int, char*[]) {}
void ProcessLifetime::noteSignalsIgnoredAtStart() {}
void ProcessLifetime::noteSignalsIgnoredAtStart()
{
    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        struct sigaction current {};
        ignoredAtStart[i] = sigaction (quitSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
}

void ProcessLifetime::quitOnSignals (std::function<void()>, unsigned int) {}
void ProcessLifetime::stopQuittingOnSignals() {}

#endif
