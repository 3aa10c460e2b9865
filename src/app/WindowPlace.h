#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Puts a window where a settings file says it was, from the text the framework's
    `getWindowStateAsString` gives: an optional "fs" (full screen), x, y, width and height, and on
    Linux an optional "frame" with four border sizes.

    The text is used only when it has that form and each number is one a screen could have (places
    within a million pixels of the origin, sizes from 1 to a million, borders up to ten thousand):
    a damaged or hand-edited file could otherwise make the framework's arithmetic on the place
    overflow. Nothing is placed without a screen. Returns whether the window was placed; otherwise
    it stays where it is.
*/
bool restoreWindowPlace (juce::ResizableWindow& window, const juce::String& savedPlace);

/** Whether `restoreWindowPlace` would use the text. */
bool isUsableWindowPlace (const juce::String& savedPlace);
