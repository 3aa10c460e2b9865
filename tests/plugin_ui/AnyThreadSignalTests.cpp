#include <gtest/gtest.h>

#include "plugin_ui/AnyThreadSignal.h"
#include "support/MessageLoop.h"

#include <memory>
#include <thread>

TEST (AnyThreadSignal, RaisesFromAnotherThreadRunTheFunctionOnceOnTheMessageThread)
{
    int runs = 0, otherRuns = 0;
    bool alwaysOnMessageThread = true;
    AnyThreadSignal signal ([&]
    {
        ++runs;
        alwaysOnMessageThread = alwaysOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    });
    AnyThreadSignal other ([&] { ++otherRuns; });

    pumpMessages (50);
    EXPECT_EQ (runs, 0) << "nothing runs while nobody raises";

    std::thread ([&] { for (int i = 0; i < 100; ++i) signal.raise(); }).join();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return runs > 0; }));
    pumpMessages (50);
    EXPECT_EQ (runs, 1) << "raises before the delivery make one run";
    EXPECT_EQ (otherRuns, 0) << "only the raised signal runs";
    EXPECT_TRUE (alwaysOnMessageThread);

    // Raised again once it has run, on this thread too: it runs again.
    signal.raise();
    other.raise();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return runs == 2 && otherRuns == 1; }));
}

TEST (AnyThreadSignal, ASignalDeletedByAnothersFunctionIsLeftOut)
{
    // Two signals raised together, each of which deletes the other: whichever runs first, the
    // other is gone before its turn.
    int runs = 0;
    std::unique_ptr<AnyThreadSignal> a, b;
    a = std::make_unique<AnyThreadSignal> ([&] { ++runs; b.reset(); });
    b = std::make_unique<AnyThreadSignal> ([&] { ++runs; a.reset(); });
    AnyThreadSignal last ([&] { ++runs; });

    a->raise();
    b->raise();
    last.raise();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return runs >= 2; }));
    pumpMessages (50);
    EXPECT_EQ (runs, 2);
    EXPECT_TRUE ((a == nullptr) != (b == nullptr));
}
