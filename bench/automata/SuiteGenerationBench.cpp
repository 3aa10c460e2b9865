#include "automata/AutomataLaunch.h"
#include "automata/SuiteGeneration.h"

#include <benchmark/benchmark.h>

namespace
{
void generation (benchmark::State& state, SuiteGenerationSettings settings)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (generateSuite (settings));
}

SuiteGenerationSettings periodic (int64_t line, int64_t count)
{
    SuiteGenerationSettings settings;
    settings.suiteType = "PERIODIC";
    settings.chosenLine = line;
    settings.howManyElements = count;
    return settings;
}

bool isRefused (const SuiteGenerationSettings& settings)
{
    try
    {
        generateSuite (settings);
        return false;
    }
    catch (const std::out_of_range&)
    {
        return true;
    }
}

// The longest generation the core allows: one value more is refused for too much work. Found by
// a search over the number of values for lines 1000, 700, 500, -500 and -1000; this is the
// slowest of them. A launch runs it on the automata view's own thread: this is how long the
// launch takes to answer.
void largestAllowedSuite (benchmark::State& state)
{
    if (! isRefused (periodic (500, 4052)))
        state.SkipWithError ("the work bound moved: search the edge again");

    generation (state, periodic (500, 4051));
}

// The whole plan of the largest launch that becomes gestures: line 1000 at the edge of the work
// bound gives 1295 events, under the launch's 2000.
void largestLaunchPlan (benchmark::State& state)
{
    AutomataLaunchSettings settings;
    settings.generation = periodic (1000, 1295);
    settings.finite = false;
    settings.howManyElements = 1295;
    settings.eventDuration = 0.1f;
    settings.lowestPitch = 31.35f;
    settings.highestPitch = 95.21f;

    for (auto _ : state)
    {
        const auto plan = planAutomata (settings);
        if (plan.events.size() != 1295)
            state.SkipWithError ("the launch was refused");
    }
}
}

BENCHMARK_CAPTURE (generation, defaults, SuiteGenerationSettings())->Name ("SuiteGeneration/defaults")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (generation, line1000, periodic (1000, 20))->Name ("SuiteGeneration/periodic line 1000, 20 values")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (generation, lineMinus1000, periodic (-1000, 20))->Name ("SuiteGeneration/periodic line -1000, 20 values")->Unit (benchmark::kMillisecond);
BENCHMARK (largestAllowedSuite)->Name ("SuiteGeneration/largest allowed (periodic line 500, 4051 values)")->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (largestLaunchPlan)->Name ("AutomataLaunch/plan of the largest launch (line 1000, 1295 events)")->Unit (benchmark::kMillisecond)->Iterations (2);
