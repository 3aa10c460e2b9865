#pragma once

#include <juce_events/juce_events.h>

/** Delivers the change messages, async calls and timers that are due, for tests that run on the
    message thread.
*/
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
