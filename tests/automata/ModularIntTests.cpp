/*
 * Checks integers that carry their modulus: how a value is brought into range, which modulus a
 * result takes and when two operands may not be combined. A modulus of 0 stands for a plain
 * integer, which can be combined with either kind.
 */
#include "automata/AutomataTestSupport.h"
#include "automata/ModularInt.h"

using automata_test::fromDecimal;
using automata_test::toDecimal;

TEST (ModularInt, ReducesIntoRangeWhateverTheSign)
{
    // The remainder is moved into 0 to 11 for negative values too, so -7 becomes 5. Powers of ten
    // from 100 upwards leave 4 when divided by 12, so 10^30 + 5 gives 9 and its negative 12 - 9 =
    // 3. With modulus 0, -7 stays as it is.
    const struct { std::string value; int32_t modulus; std::string reduced; } cases[] {
        { "-7", 12, "5" },
        { "24", 12, "0" },
        { "-7", 0, "-7" },
        { "1000000000000000000000000000005", 12, "9" },
        { "-1000000000000000000000000000005", 12, "3" },
    };

    for (const auto& c : cases)
    {
        const ModularInt reduced (fromDecimal (c.value), c.modulus);
        EXPECT_EQ (toDecimal (reduced.getValue()), c.reduced) << c.value << " mod " << c.modulus;
        EXPECT_EQ (reduced.getModulus(), c.modulus);
    }
}

TEST (ModularInt, ArithmeticTakesTheNonZeroModulus)
{
    const ModularInt five (5, 12), nine (9, 12), two (2, 12), three (3, 0), twenty (20, 12), seven (7, 0);

    EXPECT_EQ (ModularInt::add (five, nine), ModularInt (2, 12));
    EXPECT_EQ (ModularInt::subtract (two, five), ModularInt (9, 12));
    EXPECT_EQ (ModularInt::add (three, twenty), ModularInt (11, 12));
    EXPECT_EQ (ModularInt::multiply (five, seven), ModularInt (11, 12));
    EXPECT_EQ (ModularInt::add (ModularInt(), nine), nine);
    EXPECT_EQ (ModularInt::add (ModularInt(), three), three);

    // A large coefficient times a residue: reducing first must give what the full product gives.
    const ModularInt coefficient (fromDecimal ("-123456789012345678901234567890123"), 0);
    EXPECT_EQ (ModularInt::multiply (coefficient, five),
               ModularInt (BigInt::multiply (coefficient.getValue(), five.getValue()), 12));
}

TEST (ModularInt, DifferentModuliAreRefused)
{
    const ModularInt a (5, 12), b (5, 7);

    // The three operations share one signature, so a single loop can call them through pointers.
    for (auto operation : { &ModularInt::add, &ModularInt::subtract, &ModularInt::multiply })
    {
        try
        {
            operation (a, b);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::logic_error& error)
        {
            // The exact text is compared, so changing the message's wording or language breaks
            // this test.
            EXPECT_STREQ (error.what(), "Opération impossible entre entiers de modulo différents");
        }
    }

    EXPECT_EQ (a, ModularInt (5, 12));
    EXPECT_EQ (b, ModularInt (5, 7));
}
