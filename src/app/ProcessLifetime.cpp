#include "app/ProcessLifetime.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <climits>
 #include <csignal>
 #include <cstdlib>
 #include <cerrno>
 #include <cstring>
 #include <dirent.h>
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <fstream>
 #include <iterator>
 #include <string>
 #include <sys/prctl.h>
 #include <sys/wait.h>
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

    /** How a signal handler hands work to the message thread: it may only write a byte down a
        pipe, which the message thread's event loop reads. */
    class WakePipe
    {
    public:
        bool open (std::function<void()> onWake)
        {
            close();
            if (pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            {
                ends[0] = ends[1] = -1;
                return false;
            }

            juce::LinuxEventLoop::registerFdCallback (ends[0], [onWake = std::move (onWake)] (int fd)
            {
                char bytes[16];
                while (read (fd, bytes, sizeof (bytes)) > 0) {}
                onWake();
            });
            return true;
        }

        void close()
        {
            if (ends[0] < 0)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
            ::close (ends[0]);
            ::close (ends[1]);
            ends[0] = ends[1] = -1;
        }

        /** From a signal handler. */
        void wake() const noexcept
        {
            const auto savedErrno = errno;
            const char byte = 1;
            [[maybe_unused]] const auto written = write (ends[1], &byte, 1);
            errno = savedErrno;
        }

    private:
        int ends[2] = { -1, -1 };
    };

    WakePipe quitWake, childWake;
    volatile std::sig_atomic_t quitAsked = 0;
    unsigned int graceSeconds = 0;
    std::function<void()> quitAction;
    constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };
    bool ignoredAtStart[std::size (quitSignals)] {};

    void setAction (int signalNumber, void (*handler) (int), int flags)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        action.sa_flags = flags;
        sigaction (signalNumber, &action, nullptr);
    }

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
        quitWake.wake();
        if (graceSeconds > 0)
            alarm (graceSeconds);
    }

    void onChildEnded (int)
    {
        childWake.wake();
    }

    /** A child's state letter and name, from its "stat" line: "pid (name) state ...". */
    std::pair<char, std::string> stateAndNameOf (const std::string& process)
    {
        std::ifstream file ("/proc/" + process + "/stat");
        std::string line;
        std::getline (file, line);
        const auto open = line.find ('('), close = line.rfind (')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size())
            return { 0, {} };
        return { line[close + 2], line.substr (open + 1, close - open - 1) };
    }

    /** The children that the framework abandoned and that have ended. A child is listed under
        the thread that started it. */
    void waitForEndedAbandonedChildren()
    {
        auto* tasks = opendir ("/proc/self/task");
        if (tasks == nullptr)
            return;

        while (const auto* task = readdir (tasks))
        {
            std::ifstream children (std::string ("/proc/self/task/") + task->d_name + "/children");
            for (std::string child; children >> child;)
                if (stateAndNameOf (child) == std::pair<char, std::string> ('Z', "gsettings"))
                    waitpid ((pid_t) std::stoi (child), nullptr, WNOHANG);
        }

        closedir (tasks);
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

    // JUCE unloads GTK and WebKit once the page's main loop has ended, while threads that those
    // libraries started may still run code of theirs: the helper would crash on its way out.
    // Loaded here for good, they stay until the process ends.
    for (auto* library : { "libgtk-3.so", "libwebkit2gtk-4.0.so" })
        dlopen (library, RTLD_LAZY | RTLD_NODELETE);

    // The helper was forked from the running program and holds copies of its open files, its
    // audio device's connection among them; it needs only the two sockets named on its command line.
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

    quitAction = std::move (quit);
    if (! quitWake.open ([] { if (quitAction != nullptr) quitAction(); }))
        return;

    graceSeconds = gracePeriodSeconds;
    quitAsked = 0;

    // One ignored at start is ignored again: the framework has meanwhile set its own handler
    // for interrupts, which would quit.
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        setAction (quitSignals[i], ignoredAtStart[i] ? SIG_IGN : onQuitSignal, SA_RESTART);
}

void ProcessLifetime::stopQuittingOnSignals()
{
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        std::signal (quitSignals[i], ignoredAtStart[i] ? SIG_IGN : SIG_DFL);

    quitWake.close();
    quitAction = nullptr;
}

void ProcessLifetime::waitForAbandonedChildren()
{
    if (! childWake.open (waitForEndedAbandonedChildren))
        return;

    setAction (SIGCHLD, onChildEnded, SA_RESTART | SA_NOCLDSTOP);
    // Those that ended before.
    waitForEndedAbandonedChildren();
}

void ProcessLifetime::stopWaitingForAbandonedChildren()
{
    std::signal (SIGCHLD, SIG_DFL);
    childWake.close();
}

#else

void ProcessLifetime::setUpWebViewHelper (int, char*[]) {}
void ProcessLifetime::noteSignalsIgnoredAtStart() {}
void ProcessLifetime::quitOnSignals (std::function<void()>, unsigned int) {}
void ProcessLifetime::stopQuittingOnSignals() {}
void ProcessLifetime::waitForAbandonedChildren() {}
void ProcessLifetime::stopWaitingForAbandonedChildren() {}

#endif
