#include <benchmark/benchmark.h>

#include "document/Envelope.h"

#include <cmath>

// What the render pays per gesture and block: one evaluation of a drawn curve.
static void envelopeValueAt (benchmark::State& state)
{
    Envelope<double, double> envelope ((int) state.range (0));
    for (int i = 0; i < 200; ++i)
        envelope.addPoint (i / 199.0, 0.5 + 0.5 * std::sin (i * 0.1));

    double t = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (envelope.getValueAt (t));
        t += 0.0013;
        if (t > 1.0)
            t -= 1.0;
    }
}
BENCHMARK (envelopeValueAt)->Arg (Envelope<double, double>::linearMode)->Arg (Envelope<double, double>::cubicMode);
