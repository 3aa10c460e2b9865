#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
