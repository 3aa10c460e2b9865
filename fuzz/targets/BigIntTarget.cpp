/*
 * Runs a little calculator on the input: each step reads an operation byte, applies it to the two
 * latest values and appends the result. The results are checked inside the step by undoing the
 * operation or computing it another way, and then for the form of their limbs. It uses no state
 * outside the function, so the same bytes give the same run.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "automata/BigInt.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
using fuzzing::check;

// Operands stay small enough for a few thousand operations a second, yet large enough for the
// Karatsuba path (above 32 limbs) and the piecewise products.
constexpr size_t maximumLimbs = 1500;

// Reads the input from front to back. Past the end it gives zero bytes, so a number cut short by
// the end of the input still decodes.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }

    // Copies the bytes in the machine's own order: 05 00 00 00 read as an int32_t is 5 on a
    // little-endian machine. Copying also avoids a misaligned read from the input.
    template <typename Integer>
    Integer integer()
    {
        uint8_t bytes[sizeof (Integer)] = {};
        for (auto& b : bytes)
            b = byte();
        Integer value;
        std::memcpy (&value, bytes, sizeof (Integer));
        return value;
    }
};

bool isLessInMagnitude (const BigInt& a, const BigInt& b)
{
    return BigInt::isLess (a.abs(), b.abs());
}

// Together the three checks leave one right answer, that of division rounding towards zero. For -7
// by 2 it is quotient -3 and remainder -1; quotient -4 and remainder 1 would pass the first two
// checks but not the sign check.
void checkDivision (const BigInt& a, const BigInt& b)
{
    if (b.isZero())
    {
        bool threw = false;
        // Only std::domain_error counts as the refusal; another exception would leave the
        // function.
        try { BigInt::divideWithRemainder (a, b); } catch (const std::domain_error&) { threw = true; }
        check (threw, "a division by zero did not throw");
        return;
    }

    const auto [quotient, remainder] = BigInt::divideWithRemainder (a, b);
    check (BigInt::add (BigInt::multiply (quotient, b), remainder) == a, "quotient x divisor + remainder is not the dividend");
    check (isLessInMagnitude (remainder, b), "the remainder is not smaller than the divisor");
    check (remainder.isZero() || remainder.isNegative() == a.isNegative(), "the remainder has not the dividend's sign");
}

// Holds the short routes for a 32-bit divisor, divideBy() and remainder(), against the long
// division of the same numbers.
void checkMachineDivision (const BigInt& a, int32_t divisor)
{
    if (divisor == 0)
    {
        bool threw = false;
        try { a.remainder (0); } catch (const std::domain_error&) { threw = true; }
        check (threw, "a remainder by zero did not throw");
        return;
    }

    const auto [quotient, remainder] = BigInt::divideWithRemainder (a, BigInt (divisor));
    // divideBy() changes its object, so it works on a copy; the remainder below still needs the
    // undivided value.
    auto divided = a;
    divided.divideBy (divisor);
    check (divided == quotient, "dividing by a machine integer differs from the long division");
    check (BigInt (a.remainder (divisor)) == remainder, "the remainder by a machine integer differs from the long division");
}
} // namespace

int fuzzing::fuzzBigInt (const uint8_t* data, size_t size)
{
    Input input { data, size };
    // Two values from the start, so that even the first operation has both operands. An empty
    // input makes both 0.
    std::vector<BigInt> values { BigInt (input.integer<int64_t>()), BigInt (input.integer<int64_t>()) };

    // At most 64 steps, which bounds the time one input takes however long it is.
    for (int step = 0; step < 64 && ! input.empty(); ++step)
    {
        const auto operation = input.byte() % 8;
        // These refer into the vector, so nothing may be appended or erased before the step is
        // done with them; the result is therefore built apart.
        const auto& a = values[values.size() - 1];
        const auto& b = values[values.size() - 2];
        BigInt result;

        switch (operation)
        {
            case 0:
                result = BigInt (input.integer<int64_t>());
                break;

            case 1:
                result = BigInt::add (a, b);
                check (BigInt::subtract (result, b) == a, "(a + b) - b is not a");
                check (BigInt::add (b, a) == result, "a + b is not b + a");
                break;

            case 2:
                // A product has at most as many limbs as its factors together, so this test bounds
                // it beforehand: 800 and 700 limbs are multiplied, 800 and 701 are not. A skipped
                // step appends nothing, but its operation byte is used up, so the loop still
                // advances.
                if (a.getLimbs().size() + b.getLimbs().size() > maximumLimbs)
                    continue;
                result = BigInt::multiply (a, b);
                check (BigInt::multiply (b, a) == result, "a x b is not b x a");
                // Dividing the product by one factor gives the division a long dividend that
                // leaves no remainder.
                if (! b.isZero())
                    checkDivision (result, b);
                break;

            case 3:
                checkDivision (a, b);
                // The refusal of a zero divisor has been checked just above; dividing by 1 instead
                // lets the step go on with a itself.
                result = BigInt::divideWithRemainder (a, b.isZero() ? BigInt (1) : b).first;
                break;

            case 4:
            {
                const auto factor = input.integer<int32_t>();
                result = a.times (factor);
                check (result == BigInt::multiply (a, BigInt (factor)), "a x factor differs from the long product");
                break;
            }

            case 5:
            {
                const auto divisor = input.integer<int32_t>();
                checkMachineDivision (a, divisor);
                result = a;
                // With a divisor of 0 the value is passed on undivided.
                if (divisor != 0)
                    result.divideBy (divisor);
                break;
            }

            case 6:
                result = -a;
                check (-result == a, "-(-a) is not a");
                check (BigInt::add (a, result).isZero(), "a + (-a) is not zero");
                check (result.isZero() || result.isNegative() != a.isNegative(), "-a has the sign of a");
                break;

            // The remaining operation, 7, squares the latest value: up to 750 limbs are squared,
            // 751 are skipped.
            default:
                if (2 * a.getLimbs().size() > maximumLimbs)
                    continue;
                result = BigInt::multiply (a, a);
                check (! result.isNegative(), "a square is negative");
                break;
        }

        // Limbs run from the lowest to the highest, and the highest is never 0. Zero therefore has
        // no limbs at all, and a single limb of 0 would fail here.
        check (result.getLimbs().empty() || result.getLimbs().back() != 0, "a value carries a top limb of 0");
        for (auto limb : result.getLimbs())
            check (limb >= 0 && limb < BigInt::limbBase, "a limb lies outside 0 ... 10^9 - 1");

        values.push_back (std::move (result));
        // Operands come from the last two values only, so dropping the oldest bounds the memory
        // without changing a later step.
        if (values.size() > 4)
            values.erase (values.begin());
    }

    return 0;
}
