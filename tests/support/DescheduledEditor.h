#pragma once

#include "support/ProgramRun.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

/** True while a thread of this process sleeps in the kernel, as one waiting for a lock does (or
    one in a sleep between its attempts to take it); its state is read from /proc. */
inline bool isAsleep (pid_t threadId)
{
    const auto state = processStateAndParent (threadId).first;
    return state == 'S' || state == 'D';
}

/** True while a thread of this process waits for `lock`: queued on it, asleep in the wait on the
    mutex's own word (which a priority-inheriting mutex hands over to when it is released), or
    in a sleep between its attempts to take it. A thread can be asleep for another reason
    before it queues (under a sanitizer, in the sanitizer's own locks), or be in the wait's
    system call but preempted before it has queued: the lock released then would find no one
    waiting. */
inline bool sleepsWaitingFor (pid_t threadId, const juce::CriticalSection& lock)
{
    // "number first-argument ...", or "running".
    const auto call = juce::StringArray::fromTokens (juce::String (procFile (threadId, "syscall")).trim(), " ", "");
    if (call.size() < 2)
        return false;

    const auto number = call[0].getIntValue();
    if (number == SYS_nanosleep || number == SYS_clock_nanosleep)
        return true;

    // juce::CriticalSection is the mutex alone, whose word comes first. The thread may sleep in
    // that call before it has queued (on a page fault, an allocation of the kernel's): queued, it
    // sleeps in the kernel's real-time mutex, which the kernel names (where it names nothing, the
    // thread's sleep is the only sign left).
    if (number != SYS_futex || (std::uintptr_t) call[1].getHexValue64() != reinterpret_cast<std::uintptr_t> (&lock))
        return false;

    const juce::String sleepsIn (procFile (threadId, "wchan"));
    return (sleepsIn.isEmpty() || sleepsIn == "0") ? isAsleep (threadId) : sleepsIn.contains ("rt_mutex");
}

/** The times the kernel has put a thread of this process on a processor, and its time on one
    (read from /proc): a change says that the thread ran in between. */
inline std::string runsOf (pid_t threadId)
{
    const auto fields = juce::StringArray::fromTokens (juce::String (procFile (threadId, "schedstat")).trim(), " ", "");
    return (fields[0] + " " + fields[2]).toStdString();
}

/** Why a test of nextBlockGoesAheadOfAWaitingEdit tells nothing when it has no answer. */
inline constexpr const char* noAnswerFromTheEditingThread =
    "the system does not let two threads share one processor at chosen priorities, or the editing thread never came to its wait, "
    "or ran between the render's release of the lock and its next try";

/** Whether the block after an edit began to wait goes ahead while the editing thread is not
    running, as on a busy machine.

    A render thread holds `lock` as a block in flight does, while `edit` runs on the calling thread
    (the message thread, whose edits these are), placed for that while on the same processor at
    idle priority, so that the edit runs only while the render sleeps. Once the editing thread
    sleeps in its wait for the lock (however long a busy machine takes to run it), the render
    releases the lock and at once tries to take it again for its next block, without giving up the processor. Returns
    whether it got it (a lock handed straight to the waiting editor would not be free until the
    scheduler had run the editor); nothing where the system does not let the threads be placed
    so, where the editing thread did not come to its wait within a minute (the processor's
    other work never let it run), or where it ran between the release and the render's try (a
    thread at idle priority still gets a sliver of a busy processor, and a lock handed to it may
    then be free again).
*/
inline std::optional<bool> nextBlockGoesAheadOfAWaitingEdit (const juce::CriticalSection& lock, std::function<void()> edit)
{
    const auto processor = sched_getcpu();
    if (processor < 0)
        return std::nullopt;

    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET ((size_t) processor, &one);
    const auto placeOnProcessor = [&one] { return pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0; };

    std::atomic<int> renderPlaced { 0 }, editorPlaced { 0 };   // 1 placed, -1 refused
    const auto editor = gettid();
    std::optional<bool> result;

    std::thread render ([&]
    {
        if (! placeOnProcessor())
        {
            renderPlaced = -1;
            return;
        }

        lock.enter();
        renderPlaced = 1;

        while (editorPlaced == 0)
            juce::Thread::sleep (1);

        // The editor runs while this thread sleeps, up to its wait for the lock. An editor that
        // has not come to it within the limit (an edit that never waits, or a thread at idle
        // priority that a load on the processor never lets run) tells nothing.
        bool editorWaits = false;
        if (editorPlaced > 0)
            for (const auto end = juce::Time::getMillisecondCounter() + 60000;
                 ! (editorWaits = sleepsWaitingFor (editor, lock)) && juce::Time::getMillisecondCounter() < end;)
                juce::Thread::sleep (1);

        const auto runsBefore = editorWaits ? runsOf (editor) : std::string();
        lock.exit();

        if (editorWaits)
        {
            result = lock.tryEnter();
            if (*result)
                lock.exit();
            if (runsOf (editor) != runsBefore)
                result.reset();
        }
    });

    while (renderPlaced == 0)
        std::this_thread::yield();

    if (renderPlaced < 0)
    {
        render.join();
        return std::nullopt;
    }

    // Put back afterwards (lowering the priority needs no privilege, raising it again may: a
    // runner without it goes on at idle priority).
    cpu_set_t affinityBefore;
    const auto hadAffinity = pthread_getaffinity_np (pthread_self(), sizeof (affinityBefore), &affinityBefore) == 0;
    int policyBefore = SCHED_OTHER;
    sched_param priorityBefore {};
    pthread_getschedparam (pthread_self(), &policyBefore, &priorityBefore);

    const sched_param idle {};
    const auto placed = placeOnProcessor() && pthread_setschedparam (pthread_self(), SCHED_IDLE, &idle) == 0;
    editorPlaced = placed ? 1 : -1;

    if (placed)
        edit();

    pthread_setschedparam (pthread_self(), policyBefore, &priorityBefore);
    if (hadAffinity)
        pthread_setaffinity_np (pthread_self(), sizeof (affinityBefore), &affinityBefore);

    render.join();
    return result;
}
