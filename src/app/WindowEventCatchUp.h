#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Has the framework dispatch the windowing system's events that reached the program but wait
    undispatched, so that a window uncovered by a closed file dialog, menu or list is drawn again.

    On X11 the framework dispatches events when the connection to the X server has something to
    read. A window of the program that goes away outside that dispatch (a file dialog or a
    combo box's list closed from a posted callback) is destroyed with a wait for the server; the
    wait reads the events the closing caused, among them those asking the windows below to draw
    what it uncovered, into the connection's queue. The connection then has nothing left to read,
    so these events wait until another one comes (a move of the pointer), and the uncovered
    windows go on showing the closed window's picture.

    Attached to a window that stays on the desktop (the main window), this looks at that queue at
    each of the window's display frames, which the framework runs for it anyway, and has whatever
    waits there dispatched. Looking makes no call to the server. Elsewhere than on X11 it does
    nothing.
*/
class WindowEventCatchUp
{
public:
    explicit WindowEventCatchUp (juce::Component& windowThatStaysOnTheDesktop);
    ~WindowEventCatchUp();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (WindowEventCatchUp)
};
