#pragma once

#include <juce_events/juce_events.h>

/** Delivers the change messages, async calls and timers that are due, for tests that run on the
    message thread.
*/
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Delivers messages until `done` holds or `milliseconds` have passed; returns `done()`. The
    limit is only there so that a fault ends the test: it is never what the test waits for. */
template <typename Condition>
bool pumpMessagesUntil (Condition done, int milliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
    return done();
}
