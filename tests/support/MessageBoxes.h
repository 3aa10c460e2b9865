#pragma once

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The message box in front (a modal alert window), when there is one. */
inline juce::AlertWindow* messageBoxInFront()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** Answers the message box in front as its button number `button` would (1 is OK, 0 Cancel). */
inline void answerMessageBox (int button)
{
    if (auto* box = messageBoxInFront())
        box->exitModalState (button);
    pumpMessages (50);
}

/** Closes every message box still open, so that none is left for the next test. */
inline void closeMessageBoxes()
{
    for (int i = 0; i < 20 && messageBoxInFront() != nullptr; ++i)
        answerMessageBox (0);
}
