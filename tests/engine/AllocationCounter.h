#pragma once

/** Counts the heap allocations and frees (malloc, free and friends, hence also operator new and
    delete and JUCE's buffers) that the calling thread makes while a ScopedAllocationCount lives;
    freeing a null pointer does not count. Other threads are never
    counted. Counting needs the runner's own allocator hooks, which sanitizer builds leave out:
    there isAvailable() is false.
*/
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    /** Allocations and frees by this thread since construction. */
    long get() const noexcept;

    static bool isAvailable() noexcept;

private:
    long startCount;
    bool wasCounting;
};
