#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

/** Runs a program with an environment of the test's choosing, capturing its standard error, so
    that a test can start the real application, signal it and wait for its exit.
*/
class ProgramRun
{
public:
    ProgramRun (const juce::File& executable, const std::map<std::string, std::string>& environmentChanges,
                const std::vector<std::string>& variablesToRemove = {})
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
        stderrFile.deleteFile();
    }

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }
    void signal (int signalNumber) const { kill (pid, signalNumber); }

    /** Waits for the program to end; false when it is still running after the timeout. */
    bool waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! exited && juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = status;
                break;
            }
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
