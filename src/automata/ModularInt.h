#pragma once

#include "automata/BigInt.h"

/** A `BigInt` reduced modulo a machine modulus: the number the automata compute with.

    A modulus of 0 means no modulus (an ordinary integer, such as a binomial coefficient). For a
    positive modulus m the value always lies in 0 .. m-1. Sums, differences and products of two
    values take the common modulus, or the non-zero one when the other is 0; two different non-zero
    moduli are refused with std::logic_error and leave both operands unchanged.

    A plain value type; copies are independent.
*/
class ModularInt
{
public:
    /** 0 with modulus 0. */
    ModularInt() = default;

    /** `value` reduced modulo `modulus` (kept as it is when the modulus is 0). */
    ModularInt (BigInt value, int32_t modulus);

    static ModularInt add (const ModularInt& x, const ModularInt& y);
    static ModularInt subtract (const ModularInt& x, const ModularInt& y);
    static ModularInt multiply (const ModularInt& x, const ModularInt& y);

    const BigInt& getValue() const noexcept     { return value; }
    int32_t getModulus() const noexcept         { return modulus; }

    /** The lowest limb of the value (0 for zero): the whole value for any modulus up to 10^9. */
    int32_t getMachineValue() const noexcept    { return value.getLowestLimb(); }

    bool operator== (const ModularInt& other) const noexcept   { return modulus == other.modulus && value == other.value; }
    bool operator!= (const ModularInt& other) const noexcept   { return ! operator== (other); }

private:
    BigInt value;
    int32_t modulus = 0;

    static int32_t commonModulus (const ModularInt& x, const ModularInt& y);
};
