#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the program's windows go: wholly on the screen's user area (the screen less the
    desktop's panels), the window manager's decorations included, at the size each window asks
    for wherever that fits. A window that asks for more than the screen has gets what there is.
    Message thread.
*/
namespace WindowPlacement
{
    /** The bounds to give a window: its own area, inside the decorations.

        `userArea` is the screen's user area; `frame` the decorations' widths round the window's
        own area (none without a window manager); `wanted` the size and place the window asks
        for, or only the size when `centred`, which puts the window in the middle of the user
        area. The size shrinks to what the user area has room for, and the place moves just
        enough for the decorations to lie inside the user area too.
    */
    juce::Rectangle<int> place (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                juce::Rectangle<int> wanted, bool centred);

    /** Gives a window those bounds on the screen it asks to be on (the main screen when it is
        centred). A window manager tells the size of its decorations only once it has taken the
        window on: until then none are counted, and the window is placed again as soon as they
        are known. Without a screen the window just takes `wanted`. */
    void fit (juce::ResizableWindow& window, juce::Rectangle<int> wanted, bool centred);

    /** The same, for the bounds the window has now. */
    void fit (juce::ResizableWindow& window);

    /** Shows a window that a command asks for in front of the program's other windows, with the
        keyboard focus. A window manager raises a window that asks to be the active one; without
        one nobody answers that request, and the window is raised above each other shown window
        of the program (those kept on top excepted, unless it is one of them) directly. */
    void bringToFront (juce::Component& window);

    /** Shows a window in front of the program's other windows, leaving the keyboard focus where
        it is. A window manager is asked to raise it (it may keep a window the user is busy with
        in front); without one it is raised as `bringToFront` raises it. */
    void bringForward (juce::Component& window);

    /** The options of a pop-up menu opened at a point of the screen where the user pressed or
        clicked: the menu's top left corner lies just below and right of the point, or its bottom
        just above it where there is no room below. The pointer thus lies beside the menu, not on
        an item: the framework chooses the item under the pointer when a button held since the
        menu opened is let go a moment later. */
    juce::PopupMenu::Options menuBesidePointer (juce::Point<int> screenPosition);
}
