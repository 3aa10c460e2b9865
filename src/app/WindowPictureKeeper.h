#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the picture each window of the program is drawn into, so that drawing a window never
    has a window manager tell it its place while a pop-up menu is open.

    On X11 the framework lets go of a window's picture after three seconds without drawing, and
    the first drawing after that places the window again where it already is. A window manager
    answers with word of the window's place, and the framework closes any pop-up menu when a
    window with a title bar hears of its place, as when that window is dragged. So the first
    click after a rest that opened a menu, and drew its window for it (the menu bar's highlight,
    a pressed button), had the menu closed as soon as the answer came: a menu bar's menu, a
    right-click's menu, a combo box's list. One pixel of each shown window with a title bar is
    drawn again every second, which keeps its picture. Elsewhere than on X11 it does nothing.
*/
class WindowPictureKeeper : private juce::Timer
{
public:
    WindowPictureKeeper();
    ~WindowPictureKeeper() override;

    /** The framework's time without drawing after which a window's picture goes, in ms. */
    static constexpr int pictureLifetimeMs = 3000;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (WindowPictureKeeper)
};
