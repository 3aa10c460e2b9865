#include <gtest/gtest.h>

#include "engine/PoolShutdown.h"

// A thread that JUCE's own shutdown of a pool kills fails the test through its assertion.
TEST (PoolShutdown, EveryThreadHasEndedBeforeThePoolGoes)
{
    juce::ThreadPool pool (4);
    juce::WaitableEvent ran;
    juce::Thread* worker = nullptr;
    pool.addJob ([&] { worker = juce::Thread::getCurrentThread(); ran.signal(); });
    ASSERT_TRUE (ran.wait (10000));

    stopPoolThreads (pool);
    ASSERT_NE (worker, nullptr);
    EXPECT_FALSE (worker->isThreadRunning());
    EXPECT_EQ (pool.getNumJobs(), 0);

    // pools made and ended at once, before the machine has scheduled all their threads
    for (int round = 0; round < 20; ++round)
    {
        juce::ThreadPool another (8);
        stopPoolThreads (another);
        EXPECT_EQ (another.getNumJobs(), 0);
    }
}
