#pragma once

#include "automata/Suite.h"

#include <juce_core/juce_core.h>

/** How each line of the number triangle is made from the line before it: L(a + 1, b) is
    L(a, b) + L(a, b + 1) for `add`, L(a, b + 1) - L(a, b) for `subtract`.
*/
enum class RecurrenceOperation
{
    add = 0,
    subtract = 1
};

/** A value imposed on one line above line 0, at a column of that line. */
struct FixedAntecedent
{
    int32_t column = 0;
    ModularInt value;
};

/** The binomial coefficient C(n, k), exact; 0 when k < 0, when k > n >= 0 and for every
    negative n (so C(-3, 0) is 0, which the closed forms of the solver rely on).
*/
BigInt binomial (int32_t n, int32_t k);

/** Computes any value L(a, b) of the number triangle whose line 0 is a suite read cyclically.

    Lines below line 0 follow from the suite alone. Line -m lies before line 0 and is fixed only
    up to its value at column 0, the free value c(m); each `fixAntecedent` imposes a value at one
    column of the next line up and solves its free value. Values are evaluated from closed forms
    with exact binomial coefficients, never by building lines, and every sum is a `ModularInt`.

    Errors: reading a line above the solved ones throws std::out_of_range ("Pas assez
    d'antécédents fixés"); a negative column on a line at or below line 0 throws
    std::out_of_range; reading the suite when it is empty throws std::out_of_range ("Attempted to
    index empty Suite"); mixed non-zero moduli throw std::logic_error.

    Message-thread object: not thread-safe. The cost of one value grows with the square of the
    line number (or of the column, above line 0): callers bound what they ask for.
*/
class RecurrenceSolver
{
public:
    RecurrenceSolver (Suite suite, RecurrenceOperation operation);

    /** Imposes a value on the next unsolved line above line 0 and solves that line's free value.
        When this throws, the antecedent stays recorded without a free value, so every later call
        throws too, while the lines solved before stay readable.
    */
    void fixAntecedent (const FixedAntecedent& antecedent);

    /** L(line, column). */
    ModularInt valueAt (int32_t line, int32_t column) const;

    /** The coefficients of the suite values in L(line, column), from the first suite position read. */
    std::vector<BigInt> suiteCoefficients (int32_t line, int32_t column) const;

    /** The coefficients of the free values c(1), c(2), ... in L(line, column); empty for line >= 0. */
    std::vector<BigInt> freeValueCoefficients (int32_t line, int32_t column) const;

    /** The sum of coefficient i × suite value at position start + i. */
    ModularInt sumOverSuite (const std::vector<BigInt>& coefficients, uint64_t start) const;

    /** The sum of coefficient i × c(i + 1). */
    ModularInt sumOverFreeValues (const std::vector<BigInt>& coefficients) const;

    /** How many lines above line 0 can be read. */
    size_t getNumSolvedLines() const noexcept   { return freeValues.size(); }

private:
    Suite suite;
    RecurrenceOperation operation;
    std::vector<FixedAntecedent> antecedents;
    std::vector<ModularInt> freeValues;   // element m - 1 is c(m), line -m at column 0

    int signBelow (int64_t t) const noexcept;
    int signAbove (int64_t t) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecurrenceSolver)
};
