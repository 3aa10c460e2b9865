#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
