#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

/** Closes every modal window a test left open (message boxes, dialogs): under a display they
    would block the mouse of the tests that follow. */
inline void closeModalWindows()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages (20);
}

/** The message box that is open now, or null after waiting up to half a second for one. */
inline juce::AlertWindow* waitForMessageBox()
{
    for (int i = 0; i < 50; ++i)
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
            return box;
        pumpMessages (10);
    }
    return nullptr;
}
