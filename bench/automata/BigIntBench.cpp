#include "automata/BigInt.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// A value of exactly `digits` decimal digits, the same for every run.
BigInt randomValue (int digits, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int32_t> digit (0, 9);

    BigInt value (1 + digit (random) % 9);
    for (int i = 1; i < digits; ++i)
    {
        value.multiplyBy (10);
        value = BigInt::add (value, BigInt (digit (random)));
    }
    return value;
}

void multiplication (benchmark::State& state)
{
    const auto digits = static_cast<int> (state.range (0));
    const auto x = randomValue (digits, 1);
    const auto y = randomValue (digits, 2);

    for (auto _ : state)
        benchmark::DoNotOptimize (BigInt::multiply (x, y));
}

// A dividend of twice the digits, so that quotient and divisor both have `digits` digits.
void division (benchmark::State& state)
{
    const auto digits = static_cast<int> (state.range (0));
    const auto x = randomValue (2 * digits, 3);
    const auto y = randomValue (digits, 4);

    for (auto _ : state)
        benchmark::DoNotOptimize (BigInt::divideWithRemainder (x, y));
}
}

BENCHMARK (multiplication)->Name ("BigInt/multiply")->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (division)->Name ("BigInt/divideWithRemainder")->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);
