#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

/** Helpers for benchmarks that time a subject against an anchor in the same run. */
namespace bench_support
{
using Clock = std::chrono::steady_clock;

/** Seconds that `work` takes. */
template <typename Work>
double secondsOf (Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** Seconds of the clock `clockId` that `work` takes. */
template <typename Work>
double clockSecondsOf (clockid_t clockId, Work&& work)
{
    const auto now = [clockId]
    {
        timespec t {};
        clock_gettime (clockId, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    };

    const auto start = now();
    work();
    return now() - start;
}

/** Processor seconds (user + system, all the process's threads) that `work` takes: on a shared
    machine, unlike the wall clock, this leaves out the time other programs had the processor. */
template <typename Work>
double cpuSecondsOf (Work&& work)   { return clockSecondsOf (CLOCK_PROCESS_CPUTIME_ID, std::forward<Work> (work)); }

/** Processor seconds (user + system) of the calling thread alone that `work` takes: the work
    this thread does, without the process's other threads (a plug-in's idle message loop). */
template <typename Work>
double threadCpuSecondsOf (Work&& work)   { return clockSecondsOf (CLOCK_THREAD_CPUTIME_ID, std::forward<Work> (work)); }

/** One step of a subject and one of its anchor, each timed on the clock `clockId` and added to
    its total; the benchmark's own clock runs for the subject only. Each ends with
    ClobberMemory, so that neither's writes can be left out. */
template <typename Subject, typename Anchor>
void timeStepAndAnchor (benchmark::State& state, clockid_t clockId, double& subjectSeconds, double& anchorSeconds,
                        Subject&& subject, Anchor&& anchor)
{
    subjectSeconds += clockSecondsOf (clockId, [&] { subject(); benchmark::ClobberMemory(); });

    state.PauseTiming();
    anchorSeconds += clockSecondsOf (clockId, [&] { anchor(); benchmark::ClobberMemory(); });
    state.ResumeTiming();
}

/** The middle value (the mean of the two middle ones for an even count); 0 for none. Per-step
    times of a step timed many times: a step the machine paused for another program lands at the
    top, and the median stays with the others. */
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.size() / 2;
    std::nth_element (values.begin(), values.begin() + (long) middle, values.end());
    const auto upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;

    return 0.5 * (upper + *std::max_element (values.begin(), values.begin() + (long) middle));
}

/** Has the allocator finish its clean-up of what was freed so far. The C library merges freed
    small blocks lazily, in the next allocation of a kilobyte or more: without this, a timed step
    pays for the blocks the step before it freed (an anchor's whole element tree, a document
    removed). Unlike malloc_trim, this gives no memory back, which the next step would fault in.
    One allocation sorts at most 10,000 freed blocks and stops at one that fits it exactly: after
    tens of thousands of blocks were freed, ask for several `allocations`, of sizes that differ. */
inline void settleAllocator (size_t allocations = 1)
{
    for (size_t i = 0; i < allocations; ++i)
    {
        void* volatile block = std::malloc (4096 + 16 * i);
        std::free (block);
    }
}

/** Adds the smallest of the repetitions to the mean, median and spread Google Benchmark reports,
    for runs with --benchmark_repetitions on a shared machine. */
inline void withMinimum (benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics ("min", [] (const std::vector<double>& v)
                                 { return v.empty() ? 0.0 : *std::min_element (v.begin(), v.end()); });
}

/** The subject's and the anchor's time per unit in microseconds, and their ratio. */
inline void reportRatio (benchmark::State& state, double subjectSeconds, double anchorSeconds, double units)
{
    state.counters["subject_us"] = subjectSeconds / units * 1.0e6;
    state.counters["anchor_us"] = anchorSeconds / units * 1.0e6;
    state.counters["ratio"] = anchorSeconds > 0.0 ? subjectSeconds / anchorSeconds : 0.0;
}
} // namespace bench_support
