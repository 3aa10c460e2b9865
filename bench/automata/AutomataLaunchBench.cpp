// The longest work a launch of the automata may ask for: the suite generation at the edge of the
// core's work bound, and the whole plan of the largest launch that is made into gestures. Both
// run on the automata view's own thread; these times are how long a launch takes to answer.
#include "automata/AutomataLaunch.h"

#include <benchmark/benchmark.h>

namespace
{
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

// Settings at the edge of the work bound: one more value is refused. Found by a search over the
// number of values for each line; the slowest of lines 1000, 700, 500, -500 and -1000.
constexpr int64_t edgeLine = 500, edgeCount = 4051;

void largestAllowedSuite (benchmark::State& state)
{
    if (! isRefused (periodic (edgeLine, edgeCount + 1)))
        state.SkipWithError ("the work bound moved: search the edge again");

    const auto settings = periodic (edgeLine, edgeCount);
    for (auto _ : state)
        benchmark::DoNotOptimize (generateSuite (settings));

    state.counters["values"] = (double) edgeCount;
}

// The largest launch that becomes gestures: line 1000 at the edge of the work bound gives 1295
// events, under the launch's 2000.
void largestLaunchPlan (benchmark::State& state)
{
    AutomataLaunchSettings settings;
    settings.generation = periodic (1000, 1295);
    settings.finite = false;
    settings.howManyElements = 1295;
    settings.eventDuration = 0.1f;
    settings.lowestPitch = 31.35f;
    settings.highestPitch = 95.21f;

    std::size_t events = 0;
    for (auto _ : state)
    {
        const auto plan = planAutomata (settings);
        if (! plan.wasOk())
            state.SkipWithError (plan.problem.toRawUTF8());
        events = plan.events.size();
    }

    state.counters["events"] = (double) events;
}
}

BENCHMARK (largestAllowedSuite)->Name ("AutomataLaunch/largest allowed suite (periodic, line 500, 4051 values)")->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (largestLaunchPlan)->Name ("AutomataLaunch/plan of the largest launch (line 1000, 1295 events)")->Unit (benchmark::kMillisecond)->Iterations (2);
