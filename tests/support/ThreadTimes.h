#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

/** What the kernel counts for one thread of a running process: its processor time (user and
    system) and its context switches, voluntary (it waited: a sleep, a poll, a lock) and not (it was
    preempted). Each switch is one wake-up of the thread.
*/
struct ThreadSample
{
    pid_t id = 0;
    juce::String name;
    double cpuSeconds = 0.0;
    juce::int64 switches = 0;
};

namespace ThreadTimes
{
/** Reads one line of /proc/.../stat. The name between the parentheses may itself hold spaces
    and parentheses, so the fields are counted from the last ')'. Empty when the line is not one. */
inline std::optional<ThreadSample> parseStat (const std::string& line)
{
    const auto open = line.find ('(');
    const auto close = line.rfind (')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;

    // After the name: state, ppid, pgrp, session, tty_nr, tpgid, flags, minflt, cminflt, majflt,
    // cmajflt, utime, stime (the 14th and 15th fields of the line).
    std::istringstream rest (line.substr (close + 1));
    std::vector<std::string> fields;
    for (std::string field; fields.size() < 13 && rest >> field;)
        fields.push_back (field);
    if (fields.size() < 13)
        return std::nullopt;

    ThreadSample sample;
    sample.name = juce::String (line.substr (open + 1, close - open - 1));
    const auto ticks = std::stod (fields[11]) + std::stod (fields[12]);
    sample.cpuSeconds = ticks / (double) sysconf (_SC_CLK_TCK);
    return sample;
}

/** The context switches in the text of /proc/.../status, voluntary and not. */
inline juce::int64 parseSwitches (const juce::String& status)
{
    juce::int64 total = 0;
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
            total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return total;
}

/** The processor time of a whole process, its ended threads included; 0 when it is gone. */
inline double processSeconds (pid_t pid)
{
    const auto sample = parseStat (juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString().toStdString());
    return sample ? sample->cpuSeconds : 0.0;
}

/** Every live thread of a process, by thread id. */
inline std::map<pid_t, ThreadSample> sampleThreads (pid_t pid)
{
    std::map<pid_t, ThreadSample> threads;
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task")
                           .findChildFiles (juce::File::findDirectories, false);
    for (const auto& task : tasks)
    {
        auto sample = parseStat (task.getChildFile ("stat").loadFileAsString().toStdString());
        if (! sample)
            continue;   // ended between the listing and the read
        sample->id = (pid_t) task.getFileName().getIntValue();
        sample->switches = parseSwitches (task.getChildFile ("status").loadFileAsString());
        threads[sample->id] = *sample;
    }
    return threads;
}

/** What each thread used between two samples, the busiest first. A thread that began in between
    counts from zero; one that ended in between is left out (its time still counts in the
    process's total). */
inline std::vector<ThreadSample> usedBetween (const std::map<pid_t, ThreadSample>& before,
                                              const std::map<pid_t, ThreadSample>& after)
{
    std::vector<ThreadSample> used;
    for (const auto& [tid, end] : after)
    {
        ThreadSample change = end;
        if (const auto start = before.find (tid); start != before.end())
        {
            change.cpuSeconds -= start->second.cpuSeconds;
            change.switches -= start->second.switches;
        }
        used.push_back (change);
    }
    std::sort (used.begin(), used.end(), [] (const auto& a, const auto& b)
    {
        return a.cpuSeconds != b.cpuSeconds ? a.cpuSeconds > b.cpuSeconds : a.switches > b.switches;
    });
    return used;
}
} // namespace ThreadTimes
