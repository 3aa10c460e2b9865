#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/** The exact signed integer of the automata.

    A plain value type: the magnitude is held in base 1 000 000 000 (nine decimal digits per
    limb), least significant limb first, with a separate sign of +1 or -1. Zero has no limbs and
    sign +1, and no value ever carries a most significant limb of 0. Every operation is exact for
    operands of any size; only `multiplyBy` and `divideBy` work in place.

    Division truncates toward zero and the remainder takes the sign of the dividend: -7 by 2
    gives (-3, -1), 7 by -2 gives (-3, 1). A zero divisor throws std::domain_error.

    Not thread-safe beyond what a std::vector is; values may be copied freely between threads.
*/
class BigInt
{
public:
    static constexpr int32_t limbBase = 1'000'000'000;
    static constexpr int digitsPerLimb = 9;
    static constexpr int32_t multiplicationLimbBase = 1'000'000;
    static constexpr int digitsPerMultiplicationLimb = 6;
    static constexpr size_t schoolbookThreshold = 32;

    /** Zero. */
    BigInt() = default;

    /** The given machine integer; every 64-bit value, the most negative one included. */
    BigInt (int64_t value);

    /** Strict less-than. */
    static bool isLess (const BigInt& x, const BigInt& y);

    bool operator== (const BigInt& other) const noexcept   { return sign == other.sign && limbs == other.limbs; }
    bool operator!= (const BigInt& other) const noexcept   { return ! operator== (other); }

    /** The value with its sign flipped; zero stays zero with sign +1. */
    BigInt operator-() const;

    /** The absolute value. */
    BigInt abs() const;

    static BigInt add (const BigInt& x, const BigInt& y);
    static BigInt subtract (const BigInt& x, const BigInt& y);

    /** Multiplies this value by a machine integer, in place. */
    void multiplyBy (int32_t factor);

    /** A copy multiplied by a machine integer. */
    BigInt times (int32_t factor) const;

    /** Divides this value by a non-zero machine integer in place, truncating; the remainder is
        discarded. Throws std::domain_error for a zero divisor.
    */
    void divideBy (int32_t divisor);

    /** The remainder of the truncating division by a non-zero machine integer: it has the sign
        of this value and a magnitude below that of the divisor. Throws std::domain_error for a
        zero divisor.
    */
    int64_t remainder (int32_t divisor) const;

    /** x × y: schoolbook on six-digit limbs up to `schoolbookThreshold` limbs, Karatsuba above. */
    static BigInt multiply (const BigInt& x, const BigInt& y);

    /** (quotient, remainder) of the truncating division of x by a non-zero y. Throws
        std::domain_error when y is zero.
    */
    static std::pair<BigInt, BigInt> divideWithRemainder (const BigInt& x, const BigInt& y);

    /** Regroups the decimal digits of a little-endian limb array from `fromDigits` digits per limb
        to `toDigits` digits per limb (both at most 9); the result has no zero limb at the top.
    */
    static std::vector<int32_t> rebaseLimbs (const std::vector<int32_t>& limbs, int fromDigits, int toDigits);

    /** The 2N uncarried column sums of the product of two limb arrays of the same length N, a power
        of two (or 0). Exact while N is at most `maxMultiplyLimbs` with limbs below 1 000 000.
    */
    static std::vector<int64_t> multiplyLimbs (const std::vector<int64_t>& a, const std::vector<int64_t>& b);

    /** The longest padded six-digit operand `multiplyLimbs` can take before its 64-bit column sums
        could overflow; `multiply` splits longer operands into pieces.
    */
    static constexpr size_t maxMultiplyLimbs = 16384;

    const std::vector<int32_t>& getLimbs() const noexcept   { return limbs; }
    int32_t getSign() const noexcept                        { return sign; }
    bool isZero() const noexcept                            { return limbs.empty(); }
    bool isNegative() const noexcept                        { return sign < 0; }

    /** The least significant limb, 0 for zero: the machine value of anything below 10^9. */
    int32_t getLowestLimb() const noexcept                  { return limbs.empty() ? 0 : limbs.front(); }

private:
    std::vector<int32_t> limbs;
    int32_t sign = 1;

    void trim() noexcept;
    static BigInt multiplyPiece (const int32_t* x, size_t xSize, const int32_t* y, size_t ySize);
};
