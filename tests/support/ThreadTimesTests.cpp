#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/ThreadTimes.h"

#include <fcntl.h>
#include <time.h>

#include <atomic>

namespace
{
double ownProcessorSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** A thread whose name has the parentheses and spaces that fool a reader splitting at the first
    ')', spending most of its processor time in the kernel (reading /dev/zero), then sleeping in
    short naps. */
class KernelBusyThread : public juce::Thread
{
public:
    KernelBusyThread() : Thread ("k) busy (x") {}

    void run() override
    {
        const int zero = open ("/dev/zero", O_RDONLY);
        static char buffer[1 << 16];
        while (zero >= 0 && ownProcessorSeconds() < busySeconds)
            [[maybe_unused]] auto read = ::read (zero, buffer, sizeof (buffer));
        if (zero >= 0)
            close (zero);

        for (int i = 0; i < naps; ++i)
            sleep (1);
        done = true;
        wait (-1);
    }

    static constexpr double busySeconds = 0.3;
    static constexpr int naps = 20;
    std::atomic<bool> done { false };
};
} // namespace

TEST (ThreadTimes, CountsEachThreadsUserAndSystemTimeAndItsWakeUpsWhateverItsName)
{
    const auto before = ThreadTimes::sampleThreads (getpid());

    KernelBusyThread thread;
    thread.startThread();
    ASSERT_TRUE (waitUntil (20000, [&] { return thread.done.load(); }));

    const auto used = ThreadTimes::usedBetween (before, ThreadTimes::sampleThreads (getpid()));
    const auto found = std::find_if (used.begin(), used.end(), [] (const auto& t) { return t.name == "k) busy (x"; });
    ASSERT_NE (found, used.end());

    // Reading /dev/zero is nearly all system time: user time alone would be a small part of it.
    EXPECT_NEAR (found->cpuSeconds, KernelBusyThread::busySeconds, 0.05);
    EXPECT_GE (found->switches, KernelBusyThread::naps);
    EXPECT_GE (ThreadTimes::processSeconds (getpid()), found->cpuSeconds);

    thread.notify();
    thread.stopThread (5000);
}
