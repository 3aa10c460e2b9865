#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The gestures of a piece by their span of time, so that a render block finds the few that
    sound at its time without looking at the others.

    An immutable index of closed intervals [start, end] built on the message thread (sorted by
    start, with the latest end of every subtree kept in an implicit balanced tree over the
    sorted array); a query visits only the entries that contain the time, in O(log n + k), and
    allocates nothing. An entry can be retired in place (its item set to null) so that a voice
    leaves the index at once, without a rebuild.
*/
class VoiceSchedule
{
public:
    struct Entry
    {
        double start = 0.0, end = 0.0;
        void* item = nullptr;
    };

    VoiceSchedule() = default;

    /** Builds the index from entries in any order; entries with a start or end that is not a
        number, or an end before the start, are left out. Returns, for every entry given, its
        position in the index (-1 for one left out). Message thread: allocates. */
    std::vector<int> build (std::vector<Entry> entries);

    /** Calls visit (item) for every live entry with start <= time <= end. Allocates nothing. */
    template <typename Visit>
    void forEachAt (double time, Visit&& visit) const noexcept;

    /** Drops the entry at a position build() returned: it is no longer visited. */
    void retire (int position) noexcept
    {
        if (juce::isPositiveAndBelow (position, (int) entries.size()))
            entries[(size_t) position].item = nullptr;
    }

    int size() const noexcept { return (int) entries.size(); }

private:
    struct Node
    {
        double start, end, latestEnd;
        void* item;
    };

    std::vector<Node> entries;
    int rootLevel = -1;
};

//==============================================================================
template <typename Visit>
void VoiceSchedule::forEachAt (double time, Visit&& visit) const noexcept
{
    const auto count = (long) entries.size();
    if (count == 0 || rootLevel < 0)
        return;

    // Depth-first over the implicit tree: a node at level k sits at an index whose lowest k bits
    // are ones; its children lie 2^(k-1) to either side. Small subtrees are scanned in order.
    struct Frame { long index; int level; bool leftDone; };
    Frame stack[64];
    int top = 0;
    stack[top++] = { (1L << rootLevel) - 1, rootLevel, false };

    while (top > 0)
    {
        const auto frame = stack[--top];

        if (frame.level <= 3)
        {
            const auto first = frame.index >> frame.level << frame.level;
            const auto last = juce::jmin (count, first + (1L << (frame.level + 1)) - 1);

            for (auto i = first; i < last && entries[(size_t) i].start <= time; ++i)
                if (entries[(size_t) i].end >= time && entries[(size_t) i].item != nullptr)
                    visit (entries[(size_t) i].item);
        }
        else if (! frame.leftDone)
        {
            const auto left = frame.index - (1L << (frame.level - 1));
            stack[top++] = { frame.index, frame.level, true };

            if (left >= count || entries[(size_t) left].latestEnd >= time)
                stack[top++] = { left, frame.level - 1, false };
        }
        else if (frame.index < count && entries[(size_t) frame.index].start <= time)
        {
            const auto& node = entries[(size_t) frame.index];
            if (node.end >= time && node.item != nullptr)
                visit (node.item);

            stack[top++] = { frame.index + (1L << (frame.level - 1)), frame.level - 1, false };
        }
    }
}
