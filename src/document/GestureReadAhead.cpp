#include "document/GestureReadAhead.h"

GestureReadAhead::GestureReadAhead (std::vector<juce::ValueTree> gestureTrees)
    : trees (std::move (gestureTrees)),
      values (trees.size()),
      states (std::make_unique<std::atomic<int>[]> (trees.size()))
{
    for (size_t i = 0; i < trees.size(); ++i)
        states[i].store (unread, std::memory_order_relaxed);

    if (trees.size() >= fewestForAThread)
        reader = std::thread ([this] { readAhead(); });
}

GestureReadAhead::~GestureReadAhead()
{
    stopping = true;

    if (reader.joinable())
        reader.join();
}

void GestureReadAhead::readAhead()
{
    for (size_t i = 0; i < trees.size() && ! stopping.load (std::memory_order_relaxed); ++i)
    {
        // A tree the caller took over first is skipped.
        auto expected = (int) unread;
        if (! states[i].compare_exchange_strong (expected, reading, std::memory_order_acquire))
            continue;

        values[i] = Gesture::StoredValues::read (trees[i]);
        states[i].store (read, std::memory_order_release);
    }
}

Gesture::StoredValues GestureReadAhead::take (size_t index)
{
    jassert (index < trees.size());

    // Not reached yet: read here, and the thread skips it.
    auto expected = (int) unread;
    if (states[index].compare_exchange_strong (expected, taken, std::memory_order_acquire))
        return Gesture::StoredValues::read (trees[index]);

    // Taken before: read again, here, as it is now.
    if (expected == taken)
        return Gesture::StoredValues::read (trees[index]);

    // Being read now: a few microseconds.
    while (states[index].load (std::memory_order_acquire) != read)
        std::this_thread::yield();

    states[index].store (taken, std::memory_order_relaxed);
    return std::move (values[index]);
}
