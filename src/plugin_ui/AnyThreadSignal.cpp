/*
 * Lets any thread request a function call that then runs on JUCE's message thread. raise() only
 * sets an atomic flag and may wake the hub; deliver() later walks the registered signals and runs
 * the function of each one whose flag was set. Signals must be created and destroyed on the
 * message thread, because the list deliver() walks has no lock.
 */
#include "plugin_ui/AnyThreadSignal.h"

#if JUCE_LINUX
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

#include <cstdint>

struct AnyThreadSignal::Hub : private juce::Timer
{
    Hub()
    {
       #if JUCE_LINUX
        // Non-blocking, so the read in deliver() cannot stall the message thread.
        descriptor = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (descriptor >= 0)
        {
            juce::LinuxEventLoop::registerFdCallback (descriptor, [this] (int) { deliver(); });
            return;
        }
       #endif
        // Without a descriptor kick() does nothing, and raised flags wait for the next 50 ms tick.
        startTimer (50);
    }

    ~Hub() override
    {
        stopTimer();
       #if JUCE_LINUX
        if (descriptor >= 0)
        {
            // Unregistered before closing, so the event loop never watches a closed descriptor.
            juce::LinuxEventLoop::unregisterFdCallback (descriptor);
            close (descriptor);
        }
       #endif
    }

    /** Any thread: makes the descriptor readable, once until the next delivery. */
    void kick() noexcept
    {
       #if JUCE_LINUX
        if (descriptor >= 0 && ! kicked.exchange (true))
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = write (descriptor, &one, sizeof (one));
        }
       #endif
    }

    void deliver()
    {
        // Cleared before the flags are read: a raise after this point kicks again.
        kicked = false;
       #if JUCE_LINUX
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (descriptor, &count, sizeof (count));
       #endif

        signals.call ([] (AnyThreadSignal& signal)
        {
            // The flag is cleared before the call, so a raise made while the function runs sets it
            // afresh.
            if (signal.raised.exchange (false) && signal.function != nullptr)
                signal.function();
        });
    }

    void timerCallback() override { deliver(); }

    int descriptor = -1;
    std::atomic<bool> kicked { false };
    juce::ListenerList<AnyThreadSignal> signals;
};

AnyThreadSignal::AnyThreadSignal (std::function<void()> functionToRun) : function (std::move (functionToRun))
{
    hub->signals.add (this);
}

AnyThreadSignal::~AnyThreadSignal()
{
    hub->signals.remove (this);
}

void AnyThreadSignal::raise() noexcept
{
    // Three raises before a delivery run the function once.
    if (! raised.exchange (true))
        hub->kick();
}
