#include "automata/AutomataTestSupport.h"
#include "automata/RecurrenceSolver.h"

using automata_test::referenceCases;
using automata_test::splitFields;
using automata_test::toDecimal;

namespace
{
Suite suiteOf (const std::vector<int>& values, int32_t modulus = 12)
{
    Suite suite (values.size());
    for (size_t i = 0; i < values.size(); ++i)
        suite[i] = ModularInt (values[i], modulus);
    return suite;
}

const std::vector<int> partSuite { 1, 3, 8, 2, 5 };

// Returns the message so that it can be compared as text. If nothing is thrown, the returned
// sentence matches none of the expected messages; an exception of another type passes through to
// the test.
template <typename Call>
std::string outOfRangeMessage (Call&& call)
{
    try
    {
        call();
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
    return "no std::out_of_range";
}
}

TEST (RecurrenceSolver, LinesBelowTheSuiteCombineNeighbours)
{
    RecurrenceSolver add (suiteOf (partSuite), RecurrenceOperation::add);
    RecurrenceSolver sub (suiteOf (partSuite), RecurrenceOperation::subtract);

    // Columns past the end wrap, so L(0, 5) is 1 again and L(1, 4) = 5 + 1 = 6. L(2, 0) = 4 + 11 =
    // 15, which is 3 modulo 12. Subtraction takes the left neighbour from the right one: 3 - 1 = 2
    // in column 0, and 1 - 5 = -4, thus 8, in column 4.
    const struct { RecurrenceSolver& solver; int line, column, value; } cases[] {
        { add, 0, 0, 1 }, { add, 0, 4, 5 }, { add, 0, 5, 1 }, { add, 0, 6, 3 },
        { add, 1, 0, 4 }, { add, 1, 4, 6 }, { add, 2, 0, 3 },
        { sub, 1, 0, 2 }, { sub, 1, 4, 8 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.solver.valueAt (c.line, c.column), ModularInt (c.value, 12)) << "L(" << c.line << ", " << c.column << ")";
}

TEST (RecurrenceSolver, TheImposedValueIsMetAtEveryColumn)
{
    // With ADD, an odd column has the coefficient -1 on the free value; the solved value
    // compensates for it.
    for (auto operation : { RecurrenceOperation::add, RecurrenceOperation::subtract })
        for (int column = 0; column < 10; ++column)
        {
            // A new solver for each column, because each successful fixAntecedent adds one more
            // line above, and only line -1 is looked at here.
            RecurrenceSolver solver (suiteOf (partSuite), operation);
            solver.fixAntecedent ({ column, ModularInt (-3, 12) });
            EXPECT_EQ (solver.valueAt (-1, column), ModularInt (9, 12)) << "column " << column;
        }
}

TEST (RecurrenceSolver, LinesAboveTheSolvedOnesAreRefused)
{
    RecurrenceSolver solver (suiteOf (partSuite), RecurrenceOperation::add);
    EXPECT_EQ (outOfRangeMessage ([&] { solver.valueAt (-1, 0); }), "Pas assez d'antécédents fixés");

    // One imposed value opens exactly one line: -1 can now be read, and -2 still cannot.
    solver.fixAntecedent ({ 0, ModularInt (2, 12) });
    EXPECT_EQ (solver.valueAt (-1, 0), ModularInt (2, 12));
    EXPECT_EQ (outOfRangeMessage ([&] { solver.valueAt (-2, 0); }), "Pas assez d'antécédents fixés");

    EXPECT_THROW (solver.valueAt (0, -1), std::out_of_range);

    RecurrenceSolver empty (Suite(), RecurrenceOperation::add);
    EXPECT_EQ (outOfRangeMessage ([&] { empty.valueAt (0, 0); }), "Attempted to index empty Suite");
}

TEST (RecurrenceSolver, AFailedAntecedentLeavesTheSolvedLinesReadable)
{
    // Suite values of two moduli make the evaluation of the new line fail midway.
    Suite mixed (2);
    mixed[0] = ModularInt (1, 12);
    mixed[1] = ModularInt (2, 7);
    RecurrenceSolver solver (std::move (mixed), RecurrenceOperation::add);

    // At column 3 the value on line -1 depends on the suite's columns 0 to 2, which mix the moduli
    // 12 and 7, so combining them throws.
    EXPECT_THROW (solver.fixAntecedent ({ 3, ModularInt (1, 12) }), std::logic_error);
    EXPECT_EQ (solver.getNumSolvedLines(), 0u);
    EXPECT_THROW (solver.valueAt (-1, 0), std::out_of_range);
    EXPECT_THROW (solver.fixAntecedent ({ 0, ModularInt (1, 12) }), std::out_of_range);
    EXPECT_EQ (solver.valueAt (0, 2), ModularInt (1, 12));
}

TEST (RecurrenceSolver, BinomialCoefficientsAreExact)
{
    // A k below 0 or above n and any negative n give 0, which the coefficient formulas rely on at
    // the edges. C(70, 35) is already beyond 64 bits.
    const struct { int n, k; std::string value; } cases[] {
        { 5, 7, "0" }, { -3, 0, "0" }, { -3, 2, "0" }, { 5, -1, "0" }, { 5, 0, "1" }, { 0, 0, "1" },
        { 70, 35, "112186277816662845432" },
        { 100, 50, "100891344545564193334812497256" },
        { 200, 100, "90548514656103281165404177077484163874504589675413336841320" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (toDecimal (binomial (c.n, c.k)), c.value) << "C(" << c.n << ", " << c.k << ")";

    const auto middle = binomial (1000, 500);
    EXPECT_EQ (toDecimal (middle).size(), 300u);
    EXPECT_EQ (middle.remainder (12), 0);
}

TEST (RecurrenceSolver, CoefficientsEqualTheirBinomialDefinitions)
{
    RecurrenceSolver add (suiteOf (partSuite), RecurrenceOperation::add);
    RecurrenceSolver sub (suiteOf (partSuite), RecurrenceOperation::subtract);
    auto signed_ = [] (bool negative, const BigInt& c) { return negative ? -c : c; };

    for (auto* solver : { &add, &sub })
    {
        const bool isAdd = solver == &add;

        for (const int a : { 0, 1, 7, 40 })
        {
            // Line a combines a + 1 neighbours with the weights C(a, i), stored from the leftmost
            // one on. Subtraction alternates the signs, so a = 2 would give 1, -2, 1.
            const auto coefficients = solver->suiteCoefficients (a, 3);
            ASSERT_EQ (coefficients.size(), static_cast<size_t> (a + 1));
            for (int i = 0; i <= a; ++i)
                EXPECT_EQ (coefficients[static_cast<size_t> (a - i)], signed_ (! isAdd && i % 2 != 0, binomial (a, i)));
        }

        // For line -k and column b, suite values enter only when b is at least k; { 1, 0 }, { 3, 2
        // } and the negative column of { 4, -2 } have none. As an example with addition, line -1
        // with the free value x in column 0 has s0 - x in column 1 and s1 - s0 + x in column 2.
        for (const auto& [k, b] : { std::pair { 1, 0 }, { 1, 6 }, { 3, 2 }, { 3, 17 }, { 12, 40 }, { 4, -2 } })
        {
            const auto onSuite = solver->suiteCoefficients (-k, b);
            ASSERT_EQ (onSuite.size(), static_cast<size_t> (std::max (0, b - k + 1)));
            for (int i = 0; i <= b - k; ++i)
                EXPECT_EQ (onSuite[static_cast<size_t> (i)], signed_ (isAdd && (b + i + k) % 2 != 0, binomial (b - i - 1, k - 1)));

            const auto onFreeValues = solver->freeValueCoefficients (-k, b);
            ASSERT_EQ (onFreeValues.size(), static_cast<size_t> (k));
            // The free values are stored in reverse, so the weight C(b, j) is found at k - 1 - j.
            for (int j = 0; j < k; ++j)
                EXPECT_EQ (onFreeValues[static_cast<size_t> (k - 1 - j)], signed_ (isAdd && (b + j) % 2 != 0, binomial (b, j)));
        }
    }
}

TEST (RecurrenceSolver, MatchesTheTriangleBuiltLineByLine)
{
    for (const auto& c : referenceCases ("solver"))
    {
        // operation, suite, antecedents (column:value;...), line, values at columns 0..19
        SCOPED_TRACE (c[0] + " suite " + c[1] + " antecedents " + c[2] + " line " + c[3]);

        std::vector<int> suite;
        for (const auto& value : splitFields (c[1], ','))
            suite.push_back (std::stoi (value));

        RecurrenceSolver solver (suiteOf (suite), c[0] == "SUB" ? RecurrenceOperation::subtract : RecurrenceOperation::add);

        int numAntecedents = 0;
        // A single dash stands for no antecedents. The others are applied in the order of the
        // file, each one opening the next line upwards.
        if (c[2] != "-")
            for (const auto& entry : splitFields (c[2], ';'))
            {
                const auto parts = splitFields (entry, ':');
                solver.fixAntecedent ({ std::stoi (parts[0]), ModularInt (std::stoi (parts[1]), 12) });
                ++numAntecedents;
            }

        const auto line = std::stoi (c[3]);
        const auto expected = splitFields (c[4], ',');
        for (size_t b = 0; b < expected.size(); ++b)
            EXPECT_EQ (std::to_string (solver.valueAt (line, static_cast<int> (b)).getMachineValue()), expected[b]) << "column " << b;

        // With n antecedents the line -n - 1 must still be refused, which shows that no more lines
        // were opened than values were imposed.
        EXPECT_THROW (solver.valueAt (-numAntecedents - 1, 0), std::out_of_range);
    }
}
