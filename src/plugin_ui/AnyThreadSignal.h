#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Runs a function on the message thread soon after any thread, the audio thread included,
    raises the signal, with nothing running in between while nobody raises it.

    Raising sets a flag and, unless a raise since the last delivery already did so, writes once to
    a descriptor that the message loop watches: it allocates nothing, takes no lock and never
    waits. Every signal of the process shares that descriptor; when it is readable, the message
    thread runs the function of each signal raised since. Where the message loop watches no
    descriptors of ours (other than Linux), a 50 ms timer looks at the flags instead, while any
    signal exists.

    Made, run and deleted on the message thread; raise() on any thread while the signal exists.
*/
class AnyThreadSignal
{
public:
    explicit AnyThreadSignal (std::function<void()> functionToRun);
    ~AnyThreadSignal();

    void raise() noexcept;

private:
    struct Hub;
    friend struct Hub;

    std::function<void()> function;
    std::atomic<bool> raised { false };
    juce::SharedResourcePointer<Hub> hub;

    JUCE_DECLARE_NON_COPYABLE (AnyThreadSignal)
};
