#pragma once

/** Whether the desktop's main input is a touch screen, decided once per run at the first call.
    The track strip and the chain editor then offer long presses and touch-only panels. The
    environment variable SCRIBTONE_TOUCH_INPUT ("1" or "0"), read at that first call, overrides
    the answer, so that the touch paths can be tried on any machine. Message thread.
*/
bool isTouchInput();

/** On a touch screen, a press held this long, moving no further than `longPressSlop` pixels,
    opens what a right-click would; the menus still open `menuDismissDelayMs` after the finger
    lifts are closed. */
inline constexpr int longPressMs = 750, longPressSlop = 5, menuDismissDelayMs = 250;
