#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

/** Runs a program with an environment of the test's choosing, capturing its standard error, so
    that a test can start the real application, signal it and wait for its exit.

    The failed jasserts the program wrote to its standard error are passed on, when the run ends,
    to the current juce::Logger, which in the test runner fails the test.
*/
class ProgramRun
{
public:
    /** The program starts as from a terminal, with the signals that end a program at their
        default actions whatever this runner was started with, but for `signalsToIgnore`, which it
        starts with ignored (as `nohup` starts a program ignoring hang-ups). */
    ProgramRun (const juce::File& executable, const std::map<std::string, std::string>& environmentChanges,
                const std::vector<std::string>& variablesToRemove = {}, const std::vector<int>& signalsToIgnore = {})
    {
        stderrFile = juce::File::createTempFile ("stderr");

        std::map<std::string, std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto equals = entry.find ('=');
            if (equals != std::string::npos)
                environment[entry.substr (0, equals)] = entry.substr (equals + 1);
        }
        for (const auto& name : variablesToRemove)
            environment.erase (name);
        for (const auto& [name, value] : environmentChanges)
            environment[name] = value;

        std::vector<std::string> entries;
        for (const auto& [name, value] : environment)
            entries.push_back (name + "=" + value);

        program = executable.getFileName();
        const std::string path = executable.getFullPathName().toStdString();
        const std::string errorPath = stderrFile.getFullPathName().toStdString();

        // Everything the child needs is built before fork: between fork and exec a child of a
        // threaded process may only make async-signal-safe calls (an allocation could deadlock).
        std::vector<char*> envp;
        for (auto& entry : entries)
            envp.push_back (entry.data());
        envp.push_back (nullptr);

        pid = fork();
        if (pid == 0)
        {
            const int errorFd = open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errorFd >= 0)
                dup2 (errorFd, STDERR_FILENO);
            const int nullFd = open ("/dev/null", O_WRONLY);
            if (nullFd >= 0)
                dup2 (nullFd, STDOUT_FILENO);

            for (int signalNumber : { SIGINT, SIGQUIT, SIGHUP, SIGTERM })
                ::signal (signalNumber, SIG_DFL);
            for (int signalNumber : signalsToIgnore)
                ::signal (signalNumber, SIG_IGN);

            char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
            execve (path.c_str(), argv, envp.data());
            _exit (127);
        }
    }

    ~ProgramRun()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        for (const auto& line : juce::StringArray::fromLines (standardError()))
            if (line.startsWith ("JUCE Assertion failure"))
                juce::Logger::writeToLog (line + " (in " + program + ")");

        stderrFile.deleteFile();
    }

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }
    void signal (int signalNumber) const { kill (pid, signalNumber); }

    /** Waits for the program to end; false when it is still running after the timeout. */
    bool waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! exited)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = status;
                break;
            }
            if (juce::Time::getMillisecondCounter() >= end)
                break;
            juce::Thread::sleep (20);
        }
        return exited;
    }

    bool exitedNormally() const noexcept { return exited && WIFEXITED (exitStatus); }
    int exitCode() const noexcept { return WIFEXITED (exitStatus) ? WEXITSTATUS (exitStatus) : -1; }
    bool wasKilledBySignal() const noexcept { return exited && WIFSIGNALED (exitStatus); }
    juce::String standardError() const { return stderrFile.loadFileAsString(); }

private:
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = 0;
    juce::File stderrFile;
    juce::String program;
};

/** Polls `condition` every 50 ms until it holds or `timeoutMs` passes. */
template <typename Condition>
bool waitUntil (int timeoutMs, Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    }
    return condition();
}

/** The bytes of a file of /proc (whose size says nothing), NULs and all; empty when there is no
    such process. */
inline std::string procFile (pid_t pid, const char* name)
{
    // A process that ends between the opening of its file and the reading fails the read, and
    // the stream throws then: it is as gone as one whose file cannot be opened.
    try
    {
        std::ifstream in ("/proc/" + std::to_string (pid) + "/" + name, std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }
    catch (const std::ios_base::failure&)
    {
        return {};
    }
}

/** A process's state letter and parent, from /proc; state 0 when there is no such process. */
inline std::pair<char, pid_t> processStateAndParent (pid_t pid)
{
    const juce::String stat (procFile (pid, "stat"));
    // "pid (name) state parent ...": the name may hold blanks and parentheses.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
    if (fields.size() < 2 || fields[0].isEmpty())
        return { 0, 0 };
    return { (char) fields[0][0], (pid_t) fields[1].getIntValue() };
}

/** True while a process runs: it exists and has not ended (a zombie has). */
inline bool isProcessRunning (pid_t pid)
{
    const auto state = processStateAndParent (pid).first;
    return state != 0 && state != 'Z' && state != 'X';
}

/** The processes that `pid` started, and those they started, to any depth. */
inline std::vector<pid_t> descendantsOf (pid_t pid)
{
    std::multimap<pid_t, pid_t> childrenOf;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        if (entry.getFileName().containsOnly ("0123456789"))
        {
            const auto child = (pid_t) entry.getFileName().getIntValue();
            childrenOf.emplace (processStateAndParent (child).second, child);
        }

    std::vector<pid_t> found;
    std::vector<pid_t> toVisit { pid };
    while (! toVisit.empty())
    {
        const auto parent = toVisit.back();
        toVisit.pop_back();
        for (auto [it, end] = childrenOf.equal_range (parent); it != end; ++it)
        {
            found.push_back (it->second);
            toVisit.push_back (it->second);
        }
    }
    return found;
}

/** The command line of a process, its arguments separated by blanks. */
inline juce::String commandLineOf (pid_t pid)
{
    auto arguments = procFile (pid, "cmdline");
    std::replace (arguments.begin(), arguments.end(), '\0', ' ');
    return juce::String (arguments).trim();
}

/** The output of a short command, run through the shell. */
inline juce::String commandOutput (const juce::String& command)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command }))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return output;
}
