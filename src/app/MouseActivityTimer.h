#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a timer that watches the mouse running only while the mouse is in use.

    Any mouse event the framework reports (a move, a press, a drag, the wheel, entering or leaving
    a component of any of the program's windows) starts the timer at its interval if it had
    stopped; once the mouse has rested for `restMs` the timer stops. A poll of what lies under the
    mouse (a tooltip's) then runs while there is something new to see, and not while the program
    sits idle. The events come from the framework's global mouse listeners, which the program's
    text editors and side panels keep in place anyway.

    Message thread.
*/
class MouseActivityTimer : private juce::MouseListener,
                           private juce::Timer
{
public:
    /** Runs `timerToRun` every `intervalMs` from now until the mouse has rested `restMs`. An
        interval of 0 leaves the timer alone (the tooltip window of a touch screen has none). */
    MouseActivityTimer (juce::Timer& timerToRun, int intervalMs, int restMs);
    ~MouseActivityTimer() override;

    /** The framework's tooltip window looks under the mouse with a timer it keeps to itself. */
    static juce::Timer& timerOf (juce::TooltipWindow& window);

private:
    void mouseMove (const juce::MouseEvent&) override                                { mouseUsed(); }
    void mouseEnter (const juce::MouseEvent&) override                               { mouseUsed(); }
    void mouseExit (const juce::MouseEvent&) override                                { mouseUsed(); }
    void mouseDown (const juce::MouseEvent&) override                                { mouseUsed(); }
    void mouseDrag (const juce::MouseEvent&) override                                { mouseUsed(); }
    void mouseUp (const juce::MouseEvent&) override                                  { mouseUsed(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { mouseUsed(); }

    void mouseUsed();
    void timerCallback() override;

    juce::Timer& timer;
    const int intervalMs, restMs;

    JUCE_DECLARE_NON_COPYABLE (MouseActivityTimer)
};
