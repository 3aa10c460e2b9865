#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>

/** How the render thread and the edits of what it reads share a lock that the render holds for
    whole blocks, while an edit holds it only for a swap or a few pointer moves.

    juce::CriticalSection is a priority-inheriting mutex, which hands ownership straight to a
    waiter when it is released. An edit that queued on the lock during a block would so own it
    the moment the block ended, and the next block would wait until the scheduler got round to
    the editing thread and it had finished: milliseconds on a busy machine, for a change of
    microseconds. So an edit never queues: it polls the lock, taking it only when it is free,
    and the render, which then finds it held only by an edit in progress, spins for that short
    while before it sleeps.
*/
namespace render_lock
{
/** Held by the render thread for a block. Spins a few microseconds for an edit in progress
    before it waits the ordinary way (for an edit preempted while it holds the lock). */
class ScopedRenderLock
{
public:
    explicit ScopedRenderLock (const juce::CriticalSection& lockToTake) noexcept : lock (lockToTake)
    {
        for (int spins = 0; spins < spinsBeforeWaiting; ++spins)
            if (lock.tryEnter())
                return;

        lock.enter();
    }

    ~ScopedRenderLock() noexcept { lock.exit(); }

private:
    // About 20 µs of attempts: longer than an edit holds the lock.
    static constexpr int spinsBeforeWaiting = 2000;
    const juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedRenderLock)
};

/** Takes a lock by polling it, never queued on it: spins, then yields the processor between
    attempts, then sleeps a little between them. */
template <int yieldsBeforeSleeping>
class ScopedPollingLock
{
public:
    explicit ScopedPollingLock (const juce::CriticalSection& lockToTake) noexcept : lock (lockToTake)
    {
        for (int attempts = 0; ! lock.tryEnter(); ++attempts)
        {
            if (attempts >= yieldsBeforeSleeping)
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            else if (attempts >= spinsBeforeYielding)
                std::this_thread::yield();
        }
    }

    ~ScopedPollingLock() noexcept { lock.exit(); }

private:
    static constexpr int spinsBeforeYielding = 64;
    const juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedPollingLock)
};

/** Held by an edit (the message thread, or any thread but the render). Waits for a block in
    flight by polling; it yields for a good while before it sleeps (a block that takes long). */
using ScopedEditLock = ScopedPollingLock<4096>;

/** For a lock that every thread, the render's among them, holds only briefly (a curve's
    points): each polls it as an edit does, so it is never handed to a thread that is not
    running. It soon sleeps rather than yields: a real-time render thread that yields lets no
    thread of lower priority run, and the holder may be one waiting for its processor. */
using ScopedBriefLock = ScopedPollingLock<128>;
} // namespace render_lock
