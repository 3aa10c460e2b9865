#pragma once

#include <cstddef>

/**
    The sum of term (x[k]) over k < n in four interleaved lanes, so that each addition waits on
    the one four back rather than on the one before: a frame's sums run several times faster than
    in one chain. The order of the additions, and so the rounding, is fixed for a given n.
*/
template <typename Value, typename Term>
Value laneSum (const Value* x, size_t n, Term term) noexcept
{
    Value l0 {}, l1 {}, l2 {}, l3 {};
    size_t k = 0;

    for (; k + 4 <= n; k += 4)
    {
        l0 += term (x[k]);
        l1 += term (x[k + 1]);
        l2 += term (x[k + 2]);
        l3 += term (x[k + 3]);
    }

    for (; k < n; ++k)
        l0 += term (x[k]);

    return (l0 + l1) + (l2 + l3);
}
