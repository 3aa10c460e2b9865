/*
 * Queues one job per pool thread and makes the jobs meet at a shared rendezvous. Each job flags
 * its thread to exit, records it and waits; the last arrival releases them all, and the caller
 * then waits for the recorded threads to end.
 */
#include "engine/PoolShutdown.h"

#include <atomic>

namespace
{
struct Rendezvous
{
    explicit Rendezvous (int threadCount) : expected (threadCount) {}

    const int expected;
    std::atomic<int> arrived { 0 };
    // Manual reset: one signal releases every waiter, including any that waits later.
    juce::WaitableEvent allArrived { true };
    juce::CriticalSection lock;
    juce::Array<juce::Thread*> threads;
};

struct EndThisThread : juce::ThreadPoolJob
{
    EndThisThread (Rendezvous& r, int timeout) : juce::ThreadPoolJob ("end pool thread"), rendezvous (r), timeoutMs (timeout) {}

    JobStatus runJob() override
    {
        if (auto* thread = juce::Thread::getCurrentThread())
        {
            thread->signalThreadShouldExit();
            const juce::ScopedLock hold (rendezvous.lock);
            rendezvous.threads.add (thread);
        }

        if (++rendezvous.arrived == rendezvous.expected)
            rendezvous.allArrived.signal();

        // Holding this thread makes the next of these jobs go to another one.
        rendezvous.allArrived.wait (timeoutMs);
        return jobHasFinished;
    }

    Rendezvous& rendezvous;
    const int timeoutMs;
};
} // namespace

void stopPoolThreads (juce::ThreadPool& pool, int timeoutMs)
{
    Rendezvous rendezvous (pool.getNumThreads());
    juce::OwnedArray<EndThisThread> jobs;
    // The pool is told not to delete the jobs, since the array owns them.
    for (int i = 0; i < rendezvous.expected; ++i)
        pool.addJob (jobs.add (new EndThisThread (rendezvous, timeoutMs)), false);

    rendezvous.allArrived.wait (timeoutMs);
    rendezvous.allArrived.signal();   // frees those that came when some never did
    // Running jobs are not interrupted; they get time to return because they use this function's
    // locals.
    pool.removeAllJobs (false, timeoutMs);

    const juce::ScopedLock hold (rendezvous.lock);
    for (auto* thread : rendezvous.threads)
        thread->waitForThreadToExit (timeoutMs);
}
