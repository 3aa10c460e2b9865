#include "automata/ModularInt.h"

#include <stdexcept>

ModularInt::ModularInt (BigInt v, int32_t m)
    : modulus (m)
{
    if (m == 0)
    {
        value = std::move (v);
        return;
    }

    // The truncating remainder has the dividend's sign; adding the modulus once and taking the
    // remainder again lifts a negative residue into range.
    const auto firstRemainder = v.remainder (m);
    value = BigInt ((firstRemainder + m) % m);
}

int32_t ModularInt::commonModulus (const ModularInt& x, const ModularInt& y)
{
    if (x.modulus == y.modulus)
        return x.modulus;
    if (x.modulus == 0)
        return y.modulus;
    if (y.modulus == 0)
        return x.modulus;

    throw std::logic_error ("Opération impossible entre entiers de modulo différents");
}

ModularInt ModularInt::add (const ModularInt& x, const ModularInt& y)
{
    const auto m = commonModulus (x, y);
    return { BigInt::add (x.value, y.value), m };
}

ModularInt ModularInt::subtract (const ModularInt& x, const ModularInt& y)
{
    const auto m = commonModulus (x, y);
    return { BigInt::subtract (x.value, y.value), m };
}

ModularInt ModularInt::multiply (const ModularInt& x, const ModularInt& y)
{
    const auto m = commonModulus (x, y);

    if (m == 0)
        return { BigInt::multiply (x.value, y.value), 0 };

    // The reduced product depends only on the operands' residues, so a large coefficient is
    // reduced first instead of being multiplied out in full. Both residues are below 2^31 in
    // magnitude, so their product fits 64 bits.
    return { BigInt (x.value.remainder (m) * y.value.remainder (m)), m };
}
