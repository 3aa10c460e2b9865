#include "engine/VoiceSchedule.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<int> VoiceSchedule::build (std::vector<Entry> given)
{
    std::vector<int> order;
    order.reserve (given.size());
    for (int i = 0; i < (int) given.size(); ++i)
        if (std::isfinite (given[(size_t) i].start) && std::isfinite (given[(size_t) i].end)
            && given[(size_t) i].end >= given[(size_t) i].start)
            order.push_back (i);

    std::stable_sort (order.begin(), order.end(), [&given] (int a, int b) { return given[(size_t) a].start < given[(size_t) b].start; });

    std::vector<int> positions (given.size(), -1);
    entries.clear();
    entries.reserve (order.size());

    for (auto index : order)
    {
        positions[(size_t) index] = (int) entries.size();
        const auto& e = given[(size_t) index];
        entries.push_back ({ e.start, e.end, e.end, e.item });
    }

    // Each node's latest end covers its whole subtree; the leaves are the even indices. The
    // tree is as high as the array is long rounded up to a power of two, so nodes may have a
    // right child past the end: that child stands for the last leaf's running latest end.
    const auto count = (long) entries.size();
    rootLevel = -1;
    if (count == 0)
        return positions;

    long lastIndex = 0;
    double lastLatest = 0.0;
    for (long i = 0; i < count; i += 2)
    {
        lastIndex = i;
        lastLatest = entries[(size_t) i].latestEnd = entries[(size_t) i].end;
    }

    int level = 1;
    for (; (1L << level) <= count; ++level)
    {
        const auto half = 1L << (level - 1);
        const auto firstNode = (half << 1) - 1;
        const auto step = half << 2;

        for (auto i = firstNode; i < count; i += step)
        {
            const auto leftLatest = entries[(size_t) (i - half)].latestEnd;
            const auto rightLatest = i + half < count ? entries[(size_t) (i + half)].latestEnd : lastLatest;
            entries[(size_t) i].latestEnd = std::max ({ entries[(size_t) i].end, leftLatest, rightLatest });
        }

        // The running last leaf's ancestor one level up: to its left when bit `level` is set.
        lastIndex = ((lastIndex >> level) & 1) != 0 ? lastIndex - half : lastIndex + half;
        if (lastIndex < count)
            lastLatest = std::max (lastLatest, entries[(size_t) lastIndex].latestEnd);
    }

    rootLevel = level - 1;
    return positions;
}
