#pragma once

#include <juce_core/juce_core.h>

/** Tells the user about a failure in an asynchronous warning box (the calling code carries on at
    once). Without a display, as in tests and tools, the warning goes to the standard error stream
    as one line instead. Message thread.
*/
void showWarningBox (const juce::String& title, const juce::String& message);

/** Whether windows can be shown: DISPLAY is set and names a reachable screen. An unset DISPLAY
    counts as none, although the windowing layer would otherwise try ":0". */
bool isDisplayAvailable();
