/*
 * Checks an equation parser from text to numbers: a text is compiled first, then evaluated for
 * single values of x or for a whole block of them. Compiling leaves the parser either ready or
 * holding an error message, and in the second state evaluation still works but gives 0. The tests
 * cover the results, the wording of the errors in English and French, the replacing of non-finite
 * results by 0, and the exact agreement between block and single evaluation.
 */
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "engine/EquationParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TEST (EquationParser, EvaluatesTheVariableConstantsAndFunctions)
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    // The inputs are picked so that a wrong rule shows. With x = 2.5, round gives 3 and trunc(-x)
    // gives -2, so the sum is 1; rounding halves to even would give 0. With x = 7, x % 2 and
    // mod(x, 3) are both 1, which makes 2.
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
        // Stops at a text that does not compile, because evaluating it would give 0 and hide the
        // real cause behind a wrong number.
        ASSERT_TRUE (equation.compile (c.text)) << c.text << ": " << equation.getError();
        EXPECT_NEAR (equation.evaluate (c.x), c.expected, 1e-12) << c.text;
    }
}

TEST (EquationParser, FailureIsReportedOnceAndEvaluatesToZero)
{
    // An empty text, an open bracket, two operators in a row, an unknown function and an unknown
    // variable: x is the only variable name accepted here.
    for (const auto* text : { "", "sin(x", "2 +* x", "unknown(x)", "y" })
    {
        EquationParser equation;
        EXPECT_FALSE (equation.compile (text)) << text;
        EXPECT_FALSE (equation.isCompiled());
        // Only the fixed beginning with the quoted text is compared; the reasons that follow it
        // have their own test below.
        EXPECT_TRUE (equation.getError().startsWith ("The equation \"" + juce::String (text) + "\" cannot be used: ")) << equation.getError();
        EXPECT_EQ (equation.evaluate (1.0), 0.0);
    }

    // A later good equation clears the error.
    EquationParser equation;
    // The result is ignored on purpose: this call only leaves an error behind for the next one to
    // clear.
    equation.compile ("sin(x");
    EXPECT_TRUE (equation.compile ("x"));
    EXPECT_TRUE (equation.getError().isEmpty());
    EXPECT_EQ (equation.evaluate (0.5), 0.5);
}

// Positions in the messages count characters from 1, so the surplus bracket in "sin(x))" is at
// character 7. The expected texts are the untranslated ones, which holds only while no language
// mappings are installed.
TEST (EquationParser, AFaultIsToldInTheUsersTermsAndLanguage)
{
    // Where the parser's own words would be "Internal error", "token" and positions from 0.
    const struct { const char* text; const char* says; } cases[] = {
        { "sin(x)*+",     "it ends with \"+\", which has no value after it." },
        { "-",            "it ends with \"-\", which has no value after it." },
        { "sin(x",        "a bracket is opened and never closed: a \")\" is missing." },
        { "sin(x))",      "the closing bracket at character 7 has nothing to close, or closes empty brackets." },
        { "",             "it is empty. Write a formula of x, such as sin(x)." },
        { "*x",           "the operator \"*\" at character 1 has no value before it." },
        { "foo(x)",       "\"foo\" at character 1 is unknown: an equation knows x, pi, epsilon, infinity and functions such as sin, cos, pow and sqrt." },
        { "sin x",        "the function \"sin\" at character 1 takes its value in brackets, as in sin(x)." },
        { "x $",          "the sign \"$\" at character 3 has no meaning in an equation." },
        { "1e",           "\"1e\" at character 1 is not a number." },
        { "2x",           "\"x\" at character 2 follows a value with no operator between them: write 2*x, not 2x." },
        { "x(2)",         "the bracket at character 2 follows a value with no operator between them: write 2*(x+1), not 2(x+1)." },
        { "x+",           "it ends too early: a value or a closing bracket is missing at its end." },
        { "sin(x, 1)",    "the function \"sin\" is given more values than it takes." },
        { "pow(x)",       "the function \"pow\" is given fewer values than it needs." },
        { ",x",           "the comma at character 1 is out of place: commas only separate the values given to a function, as in pow(x, 2)." },
        { "\"abc\"",      "it holds a text in quotation marks: an equation computes with numbers only." },
        { "x ? 1",        "a choice with \"?\" lacks its \":\" and the value taken otherwise, as in x < pi ? 1 : -1." },
        { "x : 1",        "the \":\" is out of place: a choice is written as x < pi ? 1 : -1." },
        { "\xc3\xa9t\xc3\xa9 + x", "\"\xc3\xa9t\xc3\xa9\" at character 1 is unknown: an equation knows x, pi, epsilon, infinity and functions such as sin, cos, pow and sqrt." },
    };

    for (const auto& c : cases)
    {
        EquationParser equation;
        EXPECT_FALSE (equation.compile (c.text)) << c.text;
        // The accented row is UTF-8, so both the equation and the reason must go through fromUTF8
        // to be compared as characters instead of bytes.
        EXPECT_EQ (equation.getError(), "The equation \"" + juce::String::fromUTF8 (c.text) + "\" cannot be used: " + juce::String::fromUTF8 (c.says));
    }

    // In the user's language, from the factory's translations.
    juce::LocalisedStrings::setCurrentMappings (Translations::load (juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Languages/fr.txt")).release());
    // Compiling and fetching the message both happen while the French mappings are installed, so
    // the test does not depend on which of the two translates.
    EquationParser equation;
    equation.compile ("sin(x)*+");
    const auto french = equation.getError();
    // The mappings are shared by the whole process. They are removed before the comparison, so
    // even a failure here leaves the other tests with English messages. JUCE owns the installed
    // object and deletes it now, which is why it was released from its smart pointer above.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "e" is one.
    EXPECT_EQ (french, juce::String::fromUTF8 ("L'\xc3\xa9quation \xc2\xab sin(x)*+ \xc2\xbb ne peut pas \xc3\xaatre utilis\xc3\xa9" "e : "
                                               "elle se termine par \xc2\xab + \xc2\xbb, qui n'est suivi d'aucune valeur."));
}

TEST (EquationParser, ValuesThatAreNotFiniteGiveZero)
{
    EquationParser equation;
    // Division by zero is not a compile error: the equation is valid and only its value at x = 0
    // is replaced. The same parser must then still give 1/2 = 0.5.
    ASSERT_TRUE (equation.compile ("1/x"));
    EXPECT_EQ (equation.evaluate (0.0), 0.0);
    EXPECT_EQ (equation.evaluate (2.0), 0.5);

    // Compiling again on the same object replaces the former equation.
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
    // 150 values spread evenly from -1 to 7.5, so the negative range and both sides of the limits
    // in the conditions above are met.
    for (int i = 0; i < 150; ++i)
        xs.push_back (-1.0 + 8.5 * i / 149.0);
    // The even steps would miss 0 and pi, so both are put in by hand: 1/x divides by zero at the
    // first, and x - pi is zero at the second.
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
                // With a length of 7 there are 21 full blocks and a last one of 3 values.
                const auto count = (int) std::min ((size_t) length, xs.size() - start);
                double values[EquationParser::blockLength];
                equation.evaluateBlock (xs.data() + start, values, count);

                // Equality is exact, with no tolerance. Since NaN never equals itself, this also
                // demands that a block turns non-finite results into 0 as single evaluation does.
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (values[i], equation.evaluate (xs[start + (size_t) i])) << c.text << " at x = " << xs[start + (size_t) i];
            }
        }
    }

    // An equation that did not compile gives zeros.
    EquationParser broken;
    broken.compile ("sin(x");
    // Values other than zero, so that an output array left untouched would add up to 6 and fail.
    double values[3] = { 1.0, 2.0, 3.0 };
    broken.evaluateBlock (xs.data(), values, 3);
    EXPECT_EQ (values[0] + values[1] + values[2], 0.0);
}
