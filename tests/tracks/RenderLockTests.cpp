#include <gtest/gtest.h>

#include "support/DescheduledEditor.h"
#include "tracks/RenderLock.h"

TEST (RenderLock, AnEditWaitingForABlockDoesNotHoldUpTheNextOne)
{
    // An edit that queues on the lock (as juce::ScopedLock does) is handed it when the block
    // ends, and the next block waits until the editing thread runs; one that polls is not.
    struct Case { const char* edit; bool queues; bool nextBlockGoesAhead; };
    const Case cases[] = { { "juce::ScopedLock", true, false }, { "ScopedEditLock", false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edit);
        juce::CriticalSection lock;
        std::atomic<bool> edited { false };

        const auto wentAhead = nextBlockGoesAheadOfAWaitingEdit (lock, [&]
        {
            if (c.queues)
            {
                const juce::ScopedLock sl (lock);
                edited = true;
            }
            else
            {
                const render_lock::ScopedEditLock sl (lock);
                edited = true;
            }
        });

        if (! wentAhead.has_value())
            GTEST_SKIP() << noAnswerFromTheEditingThread;

        EXPECT_EQ (*wentAhead, c.nextBlockGoesAhead);
        EXPECT_TRUE (edited) << "the edit is made once the block is done";
    }
}

TEST (RenderLock, TheRenderTakesTheLockOnceAnEditLetsGo)
{
    juce::CriticalSection lock;
    std::atomic<bool> rendered { false };
    std::atomic<pid_t> renderThread { 0 };
    std::thread render;
    {
        const render_lock::ScopedEditLock edit (lock);
        render = std::thread ([&]
        {
            renderThread = gettid();
            const render_lock::ScopedRenderLock block (lock);
            rendered = true;
        });
        // Once the render thread sleeps it waits for the lock: a block that did not wait would
        // have rendered by then.
        waitUntil (60000, [&] { return rendered || (renderThread != 0 && isAsleep (renderThread)); });
        EXPECT_FALSE (rendered) << "no block renders during an edit";
    }
    render.join();
    EXPECT_TRUE (rendered);
}
