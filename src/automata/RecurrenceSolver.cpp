#include "automata/RecurrenceSolver.h"

#include <stdexcept>

namespace
{
    const char* const notEnoughAntecedents = "Pas assez d'antécédents fixés";

    bool isOdd (int64_t t) noexcept    { return t % 2 != 0; }

    BigInt withSign (const BigInt& magnitude, int sign)
    {
        return sign < 0 ? -magnitude : magnitude;
    }
}

BigInt binomial (int32_t n, int32_t k)
{
    int64_t top = n;
    int64_t bottom = k;

    if (top - bottom < bottom)
        bottom = top - bottom;

    if (bottom < 0)
        return {};

    BigInt result (1);
    for (int64_t i = 1; i <= bottom; ++i)
    {
        result.multiplyBy (static_cast<int32_t> (top));
        result.divideBy (static_cast<int32_t> (i));
        --top;
    }

    return result;
}

RecurrenceSolver::RecurrenceSolver (Suite suiteToUse, RecurrenceOperation operationToUse)
    : suite (std::move (suiteToUse)), operation (operationToUse)
{
}

int RecurrenceSolver::signBelow (int64_t t) const noexcept
{
    return operation == RecurrenceOperation::subtract && isOdd (t) ? -1 : 1;
}

int RecurrenceSolver::signAbove (int64_t t) const noexcept
{
    return operation == RecurrenceOperation::add && isOdd (t) ? -1 : 1;
}

// Each row or column of binomials is built incrementally from its neighbour (every division is
// exact), rather than each coefficient from scratch, which would make a value cost the cube of
// the line number.
std::vector<BigInt> RecurrenceSolver::suiteCoefficients (int32_t line, int32_t column) const
{
    if (line >= 0)
    {
        const int64_t a = line;
        std::vector<BigInt> coefficients (static_cast<size_t> (a + 1));
        BigInt c (1);   // C(a, i)

        for (int64_t i = 0; i <= a; ++i)
        {
            if (i > 0)
            {
                c.multiplyBy (static_cast<int32_t> (a - i + 1));
                c.divideBy (static_cast<int32_t> (i));
            }

            coefficients[static_cast<size_t> (a - i)] = withSign (c, signBelow (i));
        }

        return coefficients;
    }

    const int64_t k = -static_cast<int64_t> (line);
    const int64_t b = column;
    const int64_t count = std::max<int64_t> (0, b - k + 1);
    const int64_t r = k - 1;
    std::vector<BigInt> coefficients (static_cast<size_t> (count));
    BigInt c (1);   // C(b - i - 1, r), which is C(r, r) for the last entry

    for (int64_t i = count - 1; i >= 0; --i)
    {
        const int64_t n = b - i - 1;

        if (i != count - 1)
        {
            c.multiplyBy (static_cast<int32_t> (n));
            c.divideBy (static_cast<int32_t> (n - r));
        }

        coefficients[static_cast<size_t> (i)] = withSign (c, signAbove (b + i + k));
    }

    return coefficients;
}

std::vector<BigInt> RecurrenceSolver::freeValueCoefficients (int32_t line, int32_t column) const
{
    if (line >= 0)
        return {};

    const int64_t k = -static_cast<int64_t> (line);
    const int64_t b = column;
    std::vector<BigInt> coefficients (static_cast<size_t> (k));
    BigInt c (b >= 0 ? 1 : 0);   // C(b, j): 0 throughout for a negative column

    for (int64_t j = 0; j < k; ++j)
    {
        if (j > 0 && b >= 0)
        {
            c.multiplyBy (static_cast<int32_t> (b - j + 1));   // reaches 0 once j passes b
            c.divideBy (static_cast<int32_t> (j));
        }

        coefficients[static_cast<size_t> (k - 1 - j)] = withSign (c, signAbove (b + j));
    }

    return coefficients;
}

ModularInt RecurrenceSolver::sumOverSuite (const std::vector<BigInt>& coefficients, uint64_t start) const
{
    ModularInt sum;
    for (size_t i = 0; i < coefficients.size(); ++i)
        sum = ModularInt::add (sum, ModularInt::multiply (ModularInt (coefficients[i], 0), suite[start + i]));

    return sum;
}

ModularInt RecurrenceSolver::sumOverFreeValues (const std::vector<BigInt>& coefficients) const
{
    if (coefficients.size() > freeValues.size())
        throw std::out_of_range (notEnoughAntecedents);

    ModularInt sum;
    for (size_t i = 0; i < coefficients.size(); ++i)
        sum = ModularInt::add (sum, ModularInt::multiply (ModularInt (coefficients[i], 0), freeValues[i]));

    return sum;
}

ModularInt RecurrenceSolver::valueAt (int32_t line, int32_t column) const
{
    if (static_cast<int64_t> (freeValues.size()) < -static_cast<int64_t> (line))
        throw std::out_of_range (notEnoughAntecedents);

    if (line >= 0)
    {
        // Positions of the suite are never negative.
        if (column < 0)
            throw std::out_of_range ("A line at or below the suite has no negative column");

        return sumOverSuite (suiteCoefficients (line, column), static_cast<uint64_t> (column));
    }

    return ModularInt::add (sumOverFreeValues (freeValueCoefficients (line, column)),
                            sumOverSuite (suiteCoefficients (line, column), 0));
}

void RecurrenceSolver::fixAntecedent (const FixedAntecedent& antecedent)
{
    antecedents.push_back (antecedent);
    const auto line = -static_cast<int32_t> (antecedents.size());

    // The new line is evaluated with its free value at 0, so p is everything but that value's
    // contribution. Whatever fails, the placeholder must not stay behind as a solved value.
    freeValues.emplace_back();
    ModularInt p;

    try
    {
        p = valueAt (line, antecedent.column);
    }
    catch (...)
    {
        freeValues.pop_back();
        throw;
    }

    freeValues.pop_back();

    // The new free value's coefficient is C(column, 0) = 1 with the sign σ(column); for a negative
    // column it is 0, counted as +1.
    const int g = antecedent.column >= 0 ? signAbove (antecedent.column) : 1;
    freeValues.push_back (ModularInt::multiply (ModularInt::subtract (antecedent.value, p),
                                                ModularInt (BigInt (g), 0)));
}
