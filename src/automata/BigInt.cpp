/*
 * Does exact signed arithmetic on a sign and a vector of nine-digit limbs. Addition and
 * subtraction hand over to each other until the signs agree, then work on magnitudes alone.
 * Multiplication cuts long operands into pieces, regroups each piece into six-digit limbs, forms
 * uncarried column sums, then carries and regroups back. Long division scales both operands,
 * estimates one quotient limb at a time and corrects it. Steps that can leave zero limbs on top
 * finish with `trim`, because comparison, equality and the zero test all depend on that canonical
 * form.
 */
#include "automata/BigInt.h"

#include <algorithm>
#include <stdexcept>

namespace
{
    /** Operands longer than this many nine-digit limbs are multiplied piece by piece: a piece
        becomes at most 12 288 six-digit limbs, padded to 16 384, the largest length whose column
        sums stay inside 64 bits through every Karatsuba level.
    */
    constexpr size_t maxPieceLimbs = 8192;
    static_assert ((maxPieceLimbs * BigInt::digitsPerLimb + BigInt::digitsPerMultiplicationLimb - 1)
                       / BigInt::digitsPerMultiplicationLimb <= BigInt::maxMultiplyLimbs,
                   "a piece must fit the exact range of multiplyLimbs");

    // Deciding by length first is valid only because neither vector has a zero top limb; untrimmed
    // input would compare wrongly.
    int compareMagnitudes (const std::vector<int32_t>& a, const std::vector<int32_t>& b) noexcept
    {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;

        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;

        return 0;
    }

    void throwIfZeroDivisor (bool divisorIsZero)
    {
        if (divisorIsZero)
            throw std::domain_error ("Division by zero");
    }

    size_t nextPowerOfTwo (size_t n) noexcept
    {
        size_t p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }

    // Karatsuba on a power-of-two length n, leaving the column sums uncarried. `result` holds 2n
    // zeros on entry; `scratch` has room for 4n values.
    void multiplyInto (const int64_t* a, const int64_t* b, size_t n, int64_t* result, int64_t* scratch)
    {
        // The sums formed below double the limb bound at each level. From 16 384 down to 32 there
        // are nine levels, so limbs reach at most 512 × 10^6 and a column 32 × (512 × 10^6)^2,
        // about 8.4 × 10^18, just under the 64-bit limit of 9.2 × 10^18.
        if (n <= BigInt::schoolbookThreshold)
        {
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    result[i + j] += a[i] * b[j];
            return;
        }

        const size_t k = n / 2;
        // Both half products may use the whole scratch area, since nothing is kept there until
        // they return.
        multiplyInto (a, b, k, result, scratch);              // low halves, into result[0, 2k)
        multiplyInto (a + k, b + k, k, result + n, scratch);  // high halves, into result[n, 2n)

        int64_t* sumA = scratch;
        int64_t* sumB = scratch + k;
        int64_t* middle = scratch + 2 * k;

        for (size_t i = 0; i < k; ++i)
        {
            sumA[i] = a[k + i] + a[i];
            sumB[i] = b[k + i] + b[i];
        }

        std::fill (middle, middle + 2 * k, int64_t { 0 });
        // The sums and `middle` occupy the first 4k scratch values, so the nested call starts
        // after them; the 4k = 2n values left are exactly the 4k it needs for length k.
        multiplyInto (sumA, sumB, k, middle, scratch + 4 * k);

        for (size_t i = 0; i < 2 * k; ++i)
            middle[i] -= result[i] + result[n + i];

        // This must stay a separate pass: `result[k + i]` overlaps both half products, which the
        // loop above still reads.
        for (size_t i = 0; i < 2 * k; ++i)
            result[k + i] += middle[i];
    }

    // Adds `term` (nine-digit limbs) into `sum` starting at limb `offset`; `sum` must be long
    // enough to hold the total.
    void addShifted (std::vector<int32_t>& sum, const std::vector<int32_t>& term, size_t offset)
    {
        int32_t carry = 0;
        for (size_t i = 0; i < term.size() || carry != 0; ++i)
        {
            // There is no bounds check because the carry may run past the end of `term`. Two limbs
            // plus a carry reach at most 1 999 999 999, which fits 32 bits.
            auto& limb = sum[offset + i];
            limb += carry + (i < term.size() ? term[i] : 0);
            carry = limb >= BigInt::limbBase ? 1 : 0;
            if (carry != 0)
                limb -= BigInt::limbBase;
        }
    }
}

BigInt::BigInt (int64_t value)
{
    auto magnitude = static_cast<uint64_t> (value);

    if (value < 0)
    {
        sign = -1;
        // Negating in unsigned arithmetic wraps instead of overflowing, so the most negative value
        // yields its magnitude 2^63.
        magnitude = 0 - magnitude;
    }

    while (magnitude > 0)
    {
        limbs.push_back (static_cast<int32_t> (magnitude % limbBase));
        magnitude /= limbBase;
    }
}

void BigInt::trim() noexcept
{
    while (! limbs.empty() && limbs.back() == 0)
        limbs.pop_back();

    // Equality compares signs too, so a zero left with sign -1 would differ from the default zero.
    if (limbs.empty())
        sign = 1;
}

bool BigInt::isLess (const BigInt& x, const BigInt& y)
{
    if (x.sign != y.sign)
        return x.sign < y.sign;

    const auto order = compareMagnitudes (x.limbs, y.limbs);
    // Among negatives the larger magnitude is the smaller number: for -7 and -3 the order is 1, so
    // -7 is less.
    return x.sign > 0 ? order < 0 : order > 0;
}

BigInt BigInt::operator-() const
{
    BigInt result (*this);
    if (! result.isZero())
        result.sign = -sign;
    return result;
}

BigInt BigInt::abs() const
{
    BigInt result (*this);
    result.sign = 1;
    return result;
}

// Zero operands are answered first: negating zero keeps its sign +1, so passing a zero on to the
// other operation would never make the signs agree.
BigInt BigInt::add (const BigInt& x, const BigInt& y)
{
    if (y.isZero())
        return x;
    if (x.isZero())
        return y;

    if (x.sign != y.sign)
        return subtract (x, -y);

    // The copy of y also supplies the sign, which both operands share by now.
    BigInt result (y);
    int32_t carry = 0;

    for (size_t i = 0; i < std::max (x.limbs.size(), y.limbs.size()) || carry != 0; ++i)
    {
        // The limb is appended before a reference is taken, as growth may move the storage. 999
        // 999 999 + 1 gets here with a carry and ends as limbs 0, 1.
        if (i == result.limbs.size())
            result.limbs.push_back (0);

        auto& limb = result.limbs[i];
        limb += carry + (i < x.limbs.size() ? x.limbs[i] : 0);
        carry = limb >= limbBase ? 1 : 0;
        if (carry != 0)
            limb -= limbBase;
    }

    return result;
}

BigInt BigInt::subtract (const BigInt& x, const BigInt& y)
{
    if (y.isZero())
        return x;
    if (x.isZero())
        return -y;

    if (x.sign != y.sign)
        return add (x, -y);

    // The swapped call has equal signs and the larger magnitude first, so it goes straight to the
    // loop, where the borrow is sure to end within the limbs of `result`.
    if (compareMagnitudes (x.limbs, y.limbs) < 0)
        return -subtract (y, x);

    BigInt result (x);
    int32_t borrow = 0;

    for (size_t i = 0; i < y.limbs.size() || borrow != 0; ++i)
    {
        auto& limb = result.limbs[i];
        limb -= borrow + (i < y.limbs.size() ? y.limbs[i] : 0);
        borrow = limb < 0 ? 1 : 0;
        if (borrow != 0)
            limb += limbBase;
    }

    result.trim();
    return result;
}

void BigInt::multiplyBy (int32_t factor)
{
    // Widened first, so that the most negative factor has a magnitude too.
    int64_t m = factor;
    if (m < 0)
    {
        sign = -sign;
        m = -m;
    }

    int64_t carry = 0;
    for (size_t i = 0; i < limbs.size() || carry != 0; ++i)
    {
        if (i == limbs.size())
            limbs.push_back (0);

        // The product stays below 2^31 × 10^9, well inside 64 bits. The carry can itself exceed
        // one limb, so the loop may append two: 999 999 999 × 2 147 483 647 leaves limbs
        // 852516353, 147483644, 2.
        const int64_t current = limbs[i] * m + carry;
        limbs[i] = static_cast<int32_t> (current % limbBase);
        carry = current / limbBase;
    }

    // A factor of 0 leaves only zero limbs, and a negative factor flips the sign even of zero;
    // trimming repairs both.
    trim();
}

BigInt BigInt::times (int32_t factor) const
{
    BigInt result (*this);
    result.multiplyBy (factor);
    return result;
}

void BigInt::divideBy (int32_t divisor)
{
    throwIfZeroDivisor (divisor == 0);

    int64_t m = divisor;
    if (m < 0)
    {
        sign = -sign;
        m = -m;
    }

    int64_t carried = 0;
    for (size_t i = limbs.size(); i-- > 0;)
    {
        // `carried` is below m, so each quotient limb stays below 10^9. For 1 000 000 001 by 2,
        // the top limb gives 0 and carries 1, then 1 000 000 001 / 2 gives 500 000 000.
        const int64_t current = limbs[i] + carried * limbBase;
        limbs[i] = static_cast<int32_t> (current / m);
        carried = current % m;
    }

    trim();
}

int64_t BigInt::remainder (int32_t divisor) const
{
    throwIfZeroDivisor (divisor == 0);

    const int64_t m = divisor < 0 ? -static_cast<int64_t> (divisor) : divisor;
    int64_t carried = 0;

    for (size_t i = limbs.size(); i-- > 0;)
        carried = (carried * limbBase + limbs[i]) % m;

    return sign < 0 ? -carried : carried;
}

std::vector<int32_t> BigInt::rebaseLimbs (const std::vector<int32_t>& source, int fromDigits, int toDigits)
{
    std::vector<int32_t> result;
    if (source.empty())
        return result;

    int64_t powers[digitsPerLimb + 1];
    powers[0] = 1;
    for (int i = 1; i <= digitsPerLimb; ++i)
        powers[i] = powers[i - 1] * 10;

    int64_t current = 0;
    int currentDigits = 0;

    for (const auto limb : source)
    {
        // Fewer than `toDigits` digits are pending here, so `current` never exceeds 17 digits.
        // Going from 9 to 6, limbs 123456789, 7 first emit 456789 and keep 123, then 7 × 1000 +
        // 123 emits 7123.
        current += limb * powers[currentDigits];
        currentDigits += fromDigits;

        while (currentDigits >= toDigits)
        {
            result.push_back (static_cast<int32_t> (current % powers[toDigits]));
            current /= powers[toDigits];
            currentDigits -= toDigits;
        }
    }

    result.push_back (static_cast<int32_t> (current));

    while (! result.empty() && result.back() == 0)
        result.pop_back();

    return result;
}

std::vector<int64_t> BigInt::multiplyLimbs (const std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    const auto n = a.size();
    // Length 0 passes because `nextPowerOfTwo (0)` is 1, matching the maximum taken here; length 5
    // is refused, as it would round up to 8.
    if (b.size() != n || nextPowerOfTwo (n) != std::max<size_t> (n, 1))
        throw std::invalid_argument ("multiplyLimbs needs two arrays of one power-of-two length");

    std::vector<int64_t> result (2 * n, 0);
    std::vector<int64_t> scratch (4 * n);

    if (n > 0)
        multiplyInto (a.data(), b.data(), n, result.data(), scratch.data());

    return result;
}

BigInt BigInt::multiplyPiece (const int32_t* x, size_t xSize, const int32_t* y, size_t ySize)
{
    auto six = [] (const int32_t* limbs, size_t size)
    {
        return rebaseLimbs (std::vector<int32_t> (limbs, limbs + size), digitsPerLimb, digitsPerMultiplicationLimb);
    };

    const auto xSix = six (x, xSize);
    const auto ySix = six (y, ySize);
    const auto commonLength = std::max (xSix.size(), ySix.size());
    const auto paddedLength = commonLength == 0 ? 0 : nextPowerOfTwo (commonLength);

    std::vector<int64_t> a (paddedLength, 0), b (paddedLength, 0);
    std::copy (xSix.begin(), xSix.end(), a.begin());
    std::copy (ySix.begin(), ySix.end(), b.begin());

    const auto sums = multiplyLimbs (a, b);

    std::vector<int32_t> productSix;
    productSix.reserve (sums.size() + 1);
    int64_t carry = 0;

    // No carry remains after the last column: a product of two N-limb numbers fits in 2N limbs.
    for (const auto sum : sums)
    {
        const auto current = sum + carry;
        productSix.push_back (static_cast<int32_t> (current % multiplicationLimbBase));
        carry = current / multiplicationLimbBase;
    }

    BigInt result;
    result.limbs = rebaseLimbs (productSix, digitsPerMultiplicationLimb, digitsPerLimb);
    result.trim();
    return result;
}

BigInt BigInt::multiply (const BigInt& x, const BigInt& y)
{
    BigInt result;
    const auto xSize = x.limbs.size();
    const auto ySize = y.limbs.size();

    if (xSize <= maxPieceLimbs && ySize <= maxPieceLimbs)
    {
        result = multiplyPiece (x.limbs.data(), xSize, y.limbs.data(), ySize);
    }
    else
    {
        // The full product fits this length, and partial sums never exceed it, so `addShifted`
        // cannot run off the end.
        result.limbs.assign (xSize + ySize, 0);

        for (size_t xi = 0; xi < xSize; xi += maxPieceLimbs)
            for (size_t yi = 0; yi < ySize; yi += maxPieceLimbs)
            {
                const auto piece = multiplyPiece (x.limbs.data() + xi, std::min (maxPieceLimbs, xSize - xi),
                                                  y.limbs.data() + yi, std::min (maxPieceLimbs, ySize - yi));
                addShifted (result.limbs, piece.limbs, xi + yi);
            }
    }

    result.sign = x.sign * y.sign;
    // Must follow the sign assignment, so that a zero product with a negative operand gets sign +1
    // again.
    result.trim();
    return result;
}

std::pair<BigInt, BigInt> BigInt::divideWithRemainder (const BigInt& x, const BigInt& y)
{
    throwIfZeroDivisor (y.isZero());

    // Normalising makes the divisor's top limb large, so that the quotient digit estimated from
    // the top limbs alone is at most a few units too high.
    const auto norm = static_cast<int32_t> (limbBase / (y.limbs.back() + 1));
    // Scaling both operands by the same factor keeps the quotient and multiplies the remainder by
    // `norm`. A top limb of 4 gives norm 200 000 000 and a new top of at least 800 000 000,
    // without lengthening the divisor.
    const auto a = x.abs().times (norm);
    const auto b = y.abs().times (norm);
    const auto divisorSize = b.limbs.size();
    const int64_t divisorTop = b.limbs.back();

    // The running remainder stays below b, so it fits b's limb count plus one; it is kept at that
    // length, top limb 0 between steps, and updated in place.
    std::vector<int32_t> running (divisorSize + 1, 0);
    BigInt quotient;
    quotient.limbs.assign (a.limbs.size(), 0);

    for (size_t i = a.limbs.size(); i-- > 0;)
    {
        // running = running × 10^9 + limb i of a
        running.pop_back();
        running.insert (running.begin(), a.limbs[i]);

        // Dividing the two top limbs by `divisorTop` ignores the divisor's lower limbs, so the
        // estimate is never too low and correction only has to lower it.
        const int64_t s1 = running[divisorSize];
        const int64_t s2 = running[divisorSize - 1];

        // May exceed 10^9 by a little before the correction below; it still fits 32 bits.
        auto digit = static_cast<int32_t> ((s1 * limbBase + s2) / divisorTop);

        // running -= b × digit; what does not fit the limbs is left in `top`, negative or zero.
        int64_t productCarry = 0;
        int64_t borrow = 0;

        for (size_t j = 0; j <= divisorSize; ++j)
        {
            auto product = (j < divisorSize ? b.limbs[j] * static_cast<int64_t> (digit) : 0) + productCarry;
            productCarry = product / limbBase;
            product %= limbBase;

            auto current = running[j] - product - borrow;
            borrow = current < 0 ? 1 : 0;
            running[j] = static_cast<int32_t> (current + borrow * limbBase);
        }

        // While the remainder is negative, add b back and lower the digit.
        for (auto top = -(productCarry + borrow); top < 0; --digit)
        {
            int32_t carry = 0;
            for (size_t j = 0; j <= divisorSize; ++j)
            {
                auto& limb = running[j];
                limb += carry + (j < divisorSize ? b.limbs[j] : 0);
                carry = limb >= limbBase ? 1 : 0;
                limb -= carry * limbBase;
            }
            // A carry out of the highest limb cancels the missing unit. For 10^18 by 500 000 000
            // 999 999 999 the last estimate is 2, the subtraction leaves `top` at -1, and one
            // addition brings it to 0 with digit 1.
            top += carry;
        }

        quotient.limbs[i] = digit;
    }

    BigInt remainder;
    remainder.limbs = std::move (running);

    quotient.sign = x.sign * y.sign;
    quotient.trim();

    // For -7 by 2, norm is 333 333 333 and the scaled remainder is 333 333 333; dividing it by
    // `norm` is exact and gives 1, with the dividend's sign -1.
    remainder.sign = x.sign;
    remainder.trim();
    remainder.divideBy (norm);

    return { quotient, remainder };
}
