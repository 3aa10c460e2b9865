/*
 * Checks big-integer arithmetic against hand-worked values, against a second way to the same
 * result and against reference cases. Some tests compare limbs directly and so do not depend on
 * the decimal conversions, while the table-driven ones read operands with fromDecimal and compare
 * results through toDecimal. The inputs gather where such code tends to break: zero with a sign,
 * carries across limbs, the extremes of machine integers and products large enough to be split.
 */
#include "automata/AutomataTestSupport.h"

#include <climits>

using automata_test::fromDecimal;
using automata_test::referenceCases;
using automata_test::toDecimal;

namespace
{
// Works by squaring, one binary digit of the exponent at a time: for 5, binary 101, the result
// takes base and then base^4. An exponent of 0 or less gives 1.
BigInt power (BigInt base, int exponent)
{
    BigInt result (1);
    for (; exponent > 0; exponent /= 2)
    {
        if (exponent % 2 != 0)
            result = BigInt::multiply (result, base);
        base = BigInt::multiply (base, base);
    }
    return result;
}

// 10^(9 × limbs) - 1: every limb at its maximum, the worst case for the column sums.
BigInt allNines (int limbs)
{
    // The power is a 1 above `limbs` zero limbs, and taking 1 away borrows through them all: two
    // limbs give 10^18 - 1, stored as { 999999999, 999999999 }.
    return BigInt::subtract (power (BigInt (BigInt::limbBase), limbs), BigInt (1));
}
}

TEST (BigInt, ZeroIsCanonicalWhateverProducesIt)
{
    // Several of these come from negative operands, where a computed minus sign could stay on the
    // zero. The quotient of 3 / -7 is one: its signs differ, but it truncates to 0 and must have
    // the sign 1.
    const std::vector<BigInt> zeros { BigInt(), BigInt (0), -BigInt (0), BigInt::subtract (5, 5),
                                      BigInt (-5).times (0), BigInt::multiply (-5, 0), BigInt::add (-3, 3),
                                      BigInt::divideWithRemainder (-6, 3).second,
                                      BigInt::divideWithRemainder (3, -7).first };

    for (const auto& zero : zeros)
    {
        EXPECT_TRUE (zero.getLimbs().empty());
        EXPECT_EQ (zero.getSign(), 1);
    }

    EXPECT_FALSE (BigInt::isLess (-BigInt (0), BigInt (0)));
}

TEST (BigInt, LimbsAreBaseOneBillionLeastSignificantFirst)
{
    // The limbs hold the magnitude only and the sign is kept apart, so -10^9 has the same limbs as
    // 10^9.
    EXPECT_EQ (BigInt (-1'000'000'000).getLimbs(), (std::vector<int32_t> { 0, 1 }));
    EXPECT_EQ (BigInt (-1'000'000'000).getSign(), -1);
    EXPECT_EQ (BigInt::add (999'999'999, 1).getLimbs(), (std::vector<int32_t> { 0, 1 }));

    BigInt twoToThe64 (1);
    for (int i = 0; i < 64; ++i)
        twoToThe64.multiplyBy (2);
    // 2^64 is 18 446744073 709551616, cut into nines from the right and stored with the lowest
    // group first.
    EXPECT_EQ (twoToThe64.getLimbs(), (std::vector<int32_t> { 709551616, 446744073, 18 }));
}

TEST (BigInt, SignsOfSumsDifferencesAndComparisons)
{
    EXPECT_EQ (BigInt::subtract (3, 5), BigInt (-2));
    EXPECT_EQ (BigInt::subtract (-3, -5), BigInt (2));
    EXPECT_EQ (BigInt::add (3, -5), BigInt (-2));
    EXPECT_EQ (BigInt (7).times (-1), BigInt (-7));
    EXPECT_EQ (BigInt::add (-5, 0), BigInt (-5));
    EXPECT_EQ (BigInt::subtract (0, -5), BigInt (5));

    EXPECT_TRUE (BigInt::isLess (-1, 0));
    EXPECT_FALSE (BigInt::isLess (0, -1));
    // Between two negative numbers the one with more limbs is the smaller, so the comparison of
    // lengths has to be turned round.
    EXPECT_TRUE (BigInt::isLess (-1'000'000'000, -1));
    EXPECT_FALSE (BigInt::isLess (-1, -1));
}

TEST (BigInt, DivisionTruncatesAndTheRemainderTakesTheDividendsSign)
{
    const auto big = "10000000000000000000000000000000000012345";      // 10^40 + 12345
    const auto divisor = "100000000000000000001";                        // 10^20 + 1

    // The large rows follow from (10^20 + 1) × (10^20 - 1) = 10^40 - 1, which leaves 12346 of
    // 10^40 + 12345. Changing the divisor's sign changes the quotient's sign only, while the
    // remainder goes with the dividend: -7 = 2 × -3 - 1.
    const struct { std::string x, y, quotient, remainder; } cases[] {
        { "-7", "2", "-3", "-1" },
        { "7", "-2", "-3", "1" },
        { "6", "3", "2", "0" },
        { "3", "7", "0", "3" },
        { big, divisor, "99999999999999999999", "12346" },
        { std::string ("-") + big, divisor, "-99999999999999999999", "-12346" },
        { big, std::string ("-") + divisor, "-99999999999999999999", "12346" },
    };

    for (const auto& c : cases)
    {
        const auto [quotient, remainder] = BigInt::divideWithRemainder (fromDecimal (c.x), fromDecimal (c.y));
        EXPECT_EQ (toDecimal (quotient), c.quotient) << c.x << " / " << c.y;
        EXPECT_EQ (toDecimal (remainder), c.remainder) << c.x << " % " << c.y;
    }
}

TEST (BigInt, ZeroDivisorIsRefused)
{
    BigInt x (5);
    EXPECT_THROW (BigInt::divideWithRemainder (x, BigInt()), std::domain_error);
    EXPECT_THROW (x.divideBy (0), std::domain_error);
    EXPECT_THROW ((void) x.remainder (0), std::domain_error);
    // divideBy works in place, so the zero divisor has to be refused before any limb is changed.
    EXPECT_EQ (x, BigInt (5));
}

TEST (BigInt, KaratsubaProductEqualsRepeatedSmallProducts)
{
    // 3^500 × 7^300: 40 and 43 six-digit limbs, padded to 64, so one Karatsuba level.
    BigInt threes (1), sevens (1), bySmallSteps (1);
    for (int i = 0; i < 500; ++i)
        threes.multiplyBy (3);
    for (int i = 0; i < 300; ++i)
        sevens.multiplyBy (7);
    for (int i = 0; i < 500; ++i)
        bySmallSteps.multiplyBy (3);
    for (int i = 0; i < 300; ++i)
        bySmallSteps.multiplyBy (7);

    const auto product = BigInt::multiply (threes, sevens);
    const auto text = toDecimal (product);

    // The comparison value was built with multiplyBy alone, one small factor at a time, so it does
    // not pass through the product of two large numbers that is being checked.
    EXPECT_EQ (product, bySmallSteps);
    // 500 × log10(3) + 300 × log10(7) is about 492.09, which makes 493 digits.
    EXPECT_EQ (text.size(), 493u);
    EXPECT_EQ (text.substr (0, 12), "123038028645");
    EXPECT_EQ (product.getLowestLimb(), 761'790'001);
    // 3^500 leaves 9 when divided by 12, as even powers of 3 do, and 7^300 leaves 1 because 49 = 4
    // × 12 + 1, so the product leaves 9.
    EXPECT_EQ (product.remainder (12), 9);
    EXPECT_EQ (product.remainder (1'000'000'007), 486'432'389);
}

TEST (BigInt, ProductsStayExactBeyondTheRangeOfOneKaratsubaPass)
{
    // (10^m - 1)^2 = 10^2m - 2 × 10^m + 1. 8192 limbs fill the largest padded length exactly;
    // 20000 limbs (180 000 digits) have to be multiplied in pieces.
    for (const int limbs : { 8192, 20000 })
    {
        const auto nines = allNines (limbs);
        const auto square = BigInt::multiply (nines, nines);

        // The square is written down limb by limb from the formula: a 1, zeros up to the middle,
        // one limb ending in 8, then nines. With a single limb, 999999999^2 is { 1, 999999998 }.
        std::vector<int32_t> expected (static_cast<size_t> (2 * limbs), 0);
        expected[0] = 1;
        expected[static_cast<size_t> (limbs)] = 999'999'998;
        std::fill (expected.begin() + limbs + 1, expected.end(), 999'999'999);

        EXPECT_EQ (square.getLimbs(), expected) << limbs << " limbs";
        // Here the operands are as unequal as they can be, thousands of limbs against one, and
        // times() gives a separate way to the same product.
        EXPECT_EQ (BigInt::multiply (nines, BigInt (-12)), nines.times (-12)) << limbs << " limbs";
    }
}

TEST (BigInt, MachineIntegerExtremesAreExact)
{
    // The magnitude 2^63 does not fit in an int64_t, so the value cannot simply be negated before
    // it is cut into limbs. INT32_MIN has the same problem as a factor and as a divisor.
    EXPECT_EQ (toDecimal (BigInt (INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ (toDecimal (BigInt (INT64_MAX)), "9223372036854775807");
    EXPECT_EQ (toDecimal (BigInt (3).times (INT32_MIN)), "-6442450944");

    auto x = fromDecimal ("-6442450944");
    x.divideBy (INT32_MIN);
    EXPECT_EQ (x, BigInt (3));
}

TEST (BigInt, MatchesPythonIntegers)
{
    for (const auto& c : referenceCases ("int64"))
        EXPECT_EQ (toDecimal (BigInt (std::stoll (c[0]))), c[0]);

    // Fields 0 and 1 are the operands and field 2 the result. "less" stores its answer as 1 for
    // true, and "divmod" has the remainder in field 3.
    for (const char* kind : { "add", "sub", "mul", "less", "divmod" })
    {
        for (const auto& c : referenceCases (kind))
        {
            const auto x = fromDecimal (c[0]);
            const auto y = fromDecimal (c[1]);
            const std::string op = kind;
            // The operands can be very long, so the trace shows only their first 40 characters.
            SCOPED_TRACE (op + " " + c[0].substr (0, 40) + " " + c[1].substr (0, 40));

            if (op == "add")
                EXPECT_EQ (toDecimal (BigInt::add (x, y)), c[2]);
            else if (op == "sub")
                EXPECT_EQ (toDecimal (BigInt::subtract (x, y)), c[2]);
            else if (op == "mul")
                EXPECT_EQ (toDecimal (BigInt::multiply (x, y)), c[2]);
            else if (op == "less")
                EXPECT_EQ (BigInt::isLess (x, y), c[2] == "1");
            else
            {
                const auto [quotient, remainder] = BigInt::divideWithRemainder (x, y);
                EXPECT_EQ (toDecimal (quotient), c[2]);
                EXPECT_EQ (toDecimal (remainder), c[3]);
            }
        }
    }
}

TEST (BigInt, MachineIntegerOperationsMatchPython)
{
    for (const char* kind : { "times", "divby", "rem" })
    {
        for (const auto& c : referenceCases (kind))
        {
            const auto x = fromDecimal (c[0]);
            const auto m = static_cast<int32_t> (std::stoll (c[1]));
            const std::string op = kind;
            SCOPED_TRACE (op + " " + c[0] + " " + c[1]);

            if (op == "times")
                EXPECT_EQ (toDecimal (x.times (m)), c[2]);
            else if (op == "rem")
                EXPECT_EQ (std::to_string (x.remainder (m)), c[2]);
            else
            {
                // divideBy changes its object, so it gets a copy, whereas times() and remainder()
                // return their results.
                auto quotient = x;
                quotient.divideBy (m);
                EXPECT_EQ (toDecimal (quotient), c[2]);
            }
        }
    }
}
