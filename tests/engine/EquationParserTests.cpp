#include <gtest/gtest.h>

#include "engine/EquationParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TEST (EquationParser, EvaluatesTheVariableConstantsAndFunctions)
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    const struct { const char* text; double x, expected; } cases[] = {
        { "sin(x)",                   pi / 2, 1.0 },
        { "pi",                       0.0,    pi },  // exact, not muparser's shortened one
        { "epsilon",                  0.0,    std::numeric_limits<double>::epsilon() },
        { "x^2 + 1",                  3.0,    10.0 },
        { "x < pi ? -1 : 1",          4.0,    1.0 },
        { "pow(2, x)",                3.0,    8.0 },
        { "floor(x) + ceil(x)",       1.5,    3.0 },
        { "round(x) + trunc(-x)",     2.5,    1.0 },
        { "frac(x)",                  2.25,   0.25 },
        { "sgn(-x) + sgn(0)",         2.0,    -1.0 },
        { "clamp(0, x, 1)",           5.0,    1.0 },
        { "hypot(3, x)",              4.0,    5.0 },
        { "x % 2 + mod(x, 3)",        7.0,    2.0 },
        { "sec(0) + cot(pi/4)",       0.0,    2.0 },
    };

    for (const auto& c : cases)
    {
        EquationParser equation;
        ASSERT_TRUE (equation.compile (c.text)) << c.text << ": " << equation.getError();
        EXPECT_NEAR (equation.evaluate (c.x), c.expected, 1e-12) << c.text;
    }
}

TEST (EquationParser, FailureIsReportedOnceAndEvaluatesToZero)
{
    for (const auto* text : { "", "sin(x", "2 +* x", "unknown(x)", "y" })
    {
        EquationParser equation;
        EXPECT_FALSE (equation.compile (text)) << text;
        EXPECT_FALSE (equation.isCompiled());
        EXPECT_TRUE (equation.getError().startsWith ("The equation \"" + juce::String (text) + "\" cannot be used: ")) << equation.getError();
        EXPECT_EQ (equation.evaluate (1.0), 0.0);
    }

    // A later good equation clears the error.
    EquationParser equation;
    equation.compile ("sin(x");
    EXPECT_TRUE (equation.compile ("x"));
    EXPECT_TRUE (equation.getError().isEmpty());
    EXPECT_EQ (equation.evaluate (0.5), 0.5);
}

TEST (EquationParser, ValuesThatAreNotFiniteGiveZero)
{
    EquationParser equation;
    ASSERT_TRUE (equation.compile ("1/x"));
    EXPECT_EQ (equation.evaluate (0.0), 0.0);
    EXPECT_EQ (equation.evaluate (2.0), 0.5);

    ASSERT_TRUE (equation.compile ("infinity"));
    EXPECT_EQ (equation.evaluate (0.0), 0.0);
}

TEST (EquationParser, BlocksGiveExactlyTheValuesOfOneByOneEvaluation)
{
    // Equations a block runs step by step, and those it must evaluate value by value (a condition
    // chooses per value), with values that are not finite among them.
    const struct { const char* text; bool inBlocks; } cases[] = {
        { "sin(x)*0.5+sin(2*x)*0.25",         true },
        { "x^2 - x^3 + x^4 - 2*x + 1",        true },
        { "pow(x, 1.5) / (x - pi)",           true },   // infinite at pi, NaN below 0
        { "(x > pi) + (x <= 1) * 2 - (x == 0) + (x != 3) + (x >= 2 && x < 4) + (x < 1 || x > 5)", true },
        { "x % 2 + mod(x, 3) + floor(x) - sgn(x - 3)", true },
        { "sum(x, 1, sin(x)) + min(x, 2, 3) - max(1, cos(x))", true },
        { "clamp(-0.5, sin(3*x), 0.5) + hypot(x, 1)", true },
        { "-x + pi * epsilon",                true },
        { "1/x",                              true },
        { "0.25",                             true },
        { "x < pi ? sin(x) : -1",             false },
    };

    std::vector<double> xs;
    for (int i = 0; i < 150; ++i)
        xs.push_back (-1.0 + 8.5 * i / 149.0);
    xs[3] = 0.0;
    xs[40] = juce::MathConstants<double>::pi;

    for (const auto& c : cases)
    {
        EquationParser equation;
        ASSERT_TRUE (equation.compile (c.text)) << c.text << ": " << equation.getError();
        EXPECT_EQ (equation.evaluatesInBlocks(), c.inBlocks) << c.text;

        // Blocks of several lengths, the last one short.
        for (int length : { 1, 7, EquationParser::blockLength })
        {
            for (size_t start = 0; start < xs.size(); start += (size_t) length)
            {
                const auto count = (int) std::min ((size_t) length, xs.size() - start);
                double values[EquationParser::blockLength];
                equation.evaluateBlock (xs.data() + start, values, count);

                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (values[i], equation.evaluate (xs[start + (size_t) i])) << c.text << " at x = " << xs[start + (size_t) i];
            }
        }
    }

    // An equation that did not compile gives zeros.
    EquationParser broken;
    broken.compile ("sin(x");
    double values[3] = { 1.0, 2.0, 3.0 };
    broken.evaluateBlock (xs.data(), values, 3);
    EXPECT_EQ (values[0] + values[1] + values[2], 0.0);
}
