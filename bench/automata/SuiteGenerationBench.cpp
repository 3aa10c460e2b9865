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
}

BENCHMARK_CAPTURE (generation, defaults, SuiteGenerationSettings())->Name ("SuiteGeneration/defaults")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (generation, line1000, periodic (1000, 20))->Name ("SuiteGeneration/periodic line 1000, 20 values")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (generation, lineMinus1000, periodic (-1000, 20))->Name ("SuiteGeneration/periodic line -1000, 20 values")->Unit (benchmark::kMillisecond);
