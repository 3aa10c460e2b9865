#include <gtest/gtest.h>

#include "engine/EquationParser.h"

#include <cmath>
#include <limits>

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
