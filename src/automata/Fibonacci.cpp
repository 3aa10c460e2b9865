#include "automata/Fibonacci.h"

#include <stdexcept>

juce::String fibonacciWord (int n, juce::String a, juce::String b)
{
    if (n < 2)
        return b;

    // The lengths follow the same recurrence as the words: check them before building anything,
    // so that a large order fails at once instead of exhausting memory.
    int64_t lengthA = a.length();
    int64_t lengthB = b.length();

    if (lengthA == 0 && lengthB == 0)
        return b;

    for (int step = 1; step < n; ++step)
    {
        const auto next = lengthA + lengthB;
        if (next > maxFibonacciWordLength)
            throw std::length_error ("The Fibonacci word would be longer than "
                                     + std::to_string (maxFibonacciWordLength) + " characters");
        lengthA = lengthB;
        lengthB = next;
    }

    for (int step = 1; step < n; ++step)
    {
        auto next = b + a;
        a = std::move (b);
        b = std::move (next);
    }

    return b;
}

int64_t fibonacci (int n)
{
    if (n < 2)
        return n;

    constexpr int largestExact = 92;
    if (n > largestExact)
        throw std::out_of_range ("Fibonacci numbers past F(92) do not fit 64 bits");

    int64_t previous = 0;
    int64_t current = 1;

    for (int i = 2; i <= n; ++i)
    {
        const auto next = previous + current;
        previous = current;
        current = next;
    }

    return current;
}
