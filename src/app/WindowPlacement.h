#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    /** The part of the user area that a window kept below `top` (a screen y) may take: the part
        below it, where that has room for the window's height and its decorations; otherwise the
        whole user area (a window over what lies above is still of use, one squeezed is not). */
    juce::Rectangle<int> areaBelow (juce::Rectangle<int> userArea, juce::BorderSize<int> frame, int wantedHeight, int top);

    /** Gives a window those bounds on the screen it asks to be on (the main screen when it is
        centred). A window manager tells the size of its decorations only once it has taken the
        window on: until then none are counted, and the window is placed again as soon as they
        are known. Without a screen the window just takes `wanted`.

        `whenPlaced`, when given, is called once the place is final: at once where no window
        manager is waited for, otherwise once the window has been placed for its decorations (or
        they never came). A later fit of the same window takes over from one still waiting.
    */
    void fit (juce::ResizableWindow& window, juce::Rectangle<int> wanted, bool centred,
              std::function<void()> whenPlaced = {});

    /** The same, for the bounds the window has now. */
    void fit (juce::ResizableWindow& window);

    /** As fit(), not centred, with the window and its decorations below `top` (a screen y)
        where the screen has room for them there (see areaBelow()). */
    void fitBelow (juce::ResizableWindow& window, juce::Rectangle<int> wanted, int top);

    /** Gives a window the native title bar where a window manager draws one, and the framework's
        own, with the window's buttons, where none does: a window with neither could not be
        closed or moved. */
    void useTitleBarOfDesktop (juce::DocumentWindow& window);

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

    /** While it exists, a press of a mouse button in one of the program's windows raises that
        window above the program's other windows (those kept on top stay above it) where no
        window manager does so: without one, a window clicked stays behind those that cover it.
        The main window keeps one for the program's run. */
    class RaiseWhenPressed : private juce::MouseListener
    {
    public:
        RaiseWhenPressed();
        ~RaiseWhenPressed() override;

    private:
        void mouseDown (const juce::MouseEvent&) override;

        JUCE_DECLARE_NON_COPYABLE (RaiseWhenPressed)
    };
}
