#include "app/MouseActivityTimer.h"

#include <type_traits>

MouseActivityTimer::MouseActivityTimer (juce::Timer& timerToRun, int interval, int rest)
    : timer (timerToRun), intervalMs (interval), restMs (rest)
{
    if (intervalMs <= 0)
        return;

    juce::Desktop::getInstance().addGlobalMouseListener (this);
    mouseUsed();
}

MouseActivityTimer::~MouseActivityTimer()
{
    if (intervalMs > 0)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

juce::Timer& MouseActivityTimer::timerOf (juce::TooltipWindow& window)
{
    // A private base: an explicit cast to it is the language's one way in, and adjusts the
    // address as for any base class.
    static_assert (std::is_base_of_v<juce::Timer, juce::TooltipWindow>, "the tooltip window polls with a timer");
    return *(juce::Timer*) &window;
}

void MouseActivityTimer::mouseUsed()
{
    if (! timer.isTimerRunning())
        timer.startTimer (intervalMs);

    // The rest is counted from the latest event.
    startTimer (restMs);
}

void MouseActivityTimer::timerCallback()
{
    stopTimer();
    timer.stopTimer();
}
