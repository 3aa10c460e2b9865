#pragma once

#include "automata/ModularInt.h"

#include <vector>

/** Line 0 of the automata's number triangle: a list of values read cyclically.

    Position p reads element p modulo the length, the position taken as an unsigned number. An
    empty suite has no position: every indexed access then throws std::out_of_range with
    "Attempted to index empty Suite".
*/
class Suite
{
public:
    Suite() = default;

    /** `size` default values (0, modulus 0). */
    explicit Suite (size_t size) : values (size) {}

    ModularInt& operator[] (uint64_t position);
    const ModularInt& operator[] (uint64_t position) const;

    size_t size() const noexcept      { return values.size(); }
    bool isEmpty() const noexcept     { return values.empty(); }

private:
    std::vector<ModularInt> values;

    size_t indexOf (uint64_t position) const;
};
