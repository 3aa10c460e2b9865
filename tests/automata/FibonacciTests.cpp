/*
 * Checks the recurrences for words and for numbers, and the limits beyond which both throw instead
 * of building a huge string or overflowing.
 */
#include "automata/Fibonacci.h"

#include <gtest/gtest.h>

#include <climits>

TEST (Fibonacci, WordFollowsTheRecurrenceFromTheSecondSeed)
{
    // Each word is the previous one followed by the one before it: "yx" + "y" gives "yxy", and
    // "yxy" + "yx" gives "yxyyx". Orders up to 1 give the second seed.
    const struct { int order; const char* word; } xy[] {
        { -3, "y" }, { 0, "y" }, { 1, "y" }, { 2, "yx" }, { 3, "yxy" }, { 4, "yxyyx" },
    };
    for (const auto& c : xy)
        EXPECT_EQ (fibonacciWord (c.order, "x", "y"), c.word) << "order " << c.order;

    const char* binary[] { "01", "010", "01001", "01001010", "0100101001001" };
    for (int order = 1; order <= 5; ++order)
        EXPECT_EQ (fibonacciWord (order, "0", "01"), binary[order - 1]) << "order " << order;

    // Spaces in the seeds are carried along.
    EXPECT_EQ (fibonacciWord (2, "0", "0 1"), "0 10");
    // Lengths add up like the words: 3, 4, 7, 11, 18, 29, 47, 76, 123, 199 for orders 1 to 10.
    EXPECT_EQ (fibonacciWord (10, "0", "0 1").length(), 199);
}

TEST (Fibonacci, WordsTooLongToBuildAreRefusedAtOnce)
{
    EXPECT_THROW (fibonacciWord (60, "0", "01"), std::length_error);
    EXPECT_THROW (fibonacciWord (INT_MAX, "", "1"), std::length_error);
    // Two empty seeds stay empty at any order, so it is the length that is refused and not the
    // order.
    EXPECT_EQ (fibonacciWord (INT_MAX, "", ""), "");
}

TEST (Fibonacci, NumbersAreExactOrRefused)
{
    // 92 is the last index whose number fits in an int64_t. A negative index comes back unchanged.
    const struct { int n; int64_t value; } cases[] {
        { -4, -4 }, { 0, 0 }, { 1, 1 }, { 2, 1 }, { 10, 55 }, { 46, 1'836'311'903 },
        { 47, 2'971'215'073 }, { 92, 7'540'113'804'746'346'429 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fibonacci (c.n), c.value) << "F(" << c.n << ")";

    EXPECT_THROW (fibonacci (93), std::out_of_range);
    EXPECT_THROW (fibonacci (INT_MAX), std::out_of_range);
}
