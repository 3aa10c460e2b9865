/*
 * Both accessors share one index calculation, which tests for emptiness before the modulo divides
 * by the length: with 3 values, position 7 reads element 1.
 */
#include "automata/Suite.h"

#include <stdexcept>

size_t Suite::indexOf (uint64_t position) const
{
    if (values.empty())
        throw std::out_of_range ("Attempted to index empty Suite");

    return static_cast<size_t> (position % values.size());
}

ModularInt& Suite::operator[] (uint64_t position)
{
    return values[indexOf (position)];
}

const ModularInt& Suite::operator[] (uint64_t position) const
{
    return values[indexOf (position)];
}
