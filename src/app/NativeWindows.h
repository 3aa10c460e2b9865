#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the program asks of the windowing system that the framework has no call for.
    Message thread.
*/
namespace NativeWindows
{
    /** Asks for a top-level window to be raised above the others, keyboard focus left alone. On
        X11 a window manager takes the request as one to restack the window, which it may refuse;
        without one the X server raises it at once. Elsewhere the framework's own toFront without
        the focus. */
    void askToRaise (juce::ComponentPeer& peer);

    /** Whether a window manager looks after the program's windows: decorates them, raises the
        one clicked and brings forward the one that asks to be active. Asked of the X server
        once, the first time. Elsewhere always. */
    bool hasWindowManager();
}
