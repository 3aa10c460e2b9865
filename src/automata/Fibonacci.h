#pragma once

#include <juce_core/juce_core.h>

/** The longest word `fibonacciWord` builds, in characters. */
constexpr int64_t maxFibonacciWordLength = 1 << 24;

/** The term of order n of the Fibonacci-word recurrence started from the seeds a and b: b when
    n < 2, otherwise (a, b) is replaced n - 1 times by (b, b followed by a) and the final b is the
    result. Spaces in the seeds are carried along unchanged.

    Throws std::length_error when the word would be longer than `maxFibonacciWordLength`
    characters; returns at once for empty seeds, whatever the order.
*/
juce::String fibonacciWord (int n, juce::String a, juce::String b);

/** F(n) with F(0) = 0, F(1) = 1, F(n) = F(n - 2) + F(n - 1); n itself for a negative n.
    Iterative and exact; throws std::out_of_range past F(92), the last that fits 64 bits.
*/
int64_t fibonacci (int n);
