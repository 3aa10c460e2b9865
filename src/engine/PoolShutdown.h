#pragma once

#include <juce_core/juce_core.h>

/** Ends every thread of `pool` and waits for each to have ended, so that the pool's destructor
    finds none left to stop. Call it once the pool's jobs are removed.

    JUCE's own shutdown of a pool gives each thread 500 ms after the stop request and then kills
    it, which leaves locks held and, on Linux, aborts the program when the killed thread unwinds.
    A thread that a busy machine has not yet scheduled (a pool made and deleted at once, as every
    document hub of a test is) can miss those 500 ms. Here one job per thread tells its own
    thread to end, and each holds its thread until every thread has taken one, so that no thread
    is left waiting for work. Waits at most `timeoutMs` at each step; whatever is left then is
    left to the pool's destructor.
*/
void stopPoolThreads (juce::ThreadPool& pool, int timeoutMs = 30000);
