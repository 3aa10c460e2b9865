#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"
#include "plugin_ui/WarningBox.h"

/** A document window that is on the desktop only while it is shown.

    The framework runs a timer at the display's refresh rate (100 Hz where the display names none)
    for every window on the desktop, hidden or not. A window that spends most of the program's life
    hidden therefore leaves the desktop when it is hidden and comes back when it is shown; its
    size, place, title bar and content stay with it. Made hidden, it is not on the desktop.
    A window about to be placed and shown joins the desktop first (joinDesktop), so that the
    placement counts the window manager's decorations, which it reports only for its windows.
    A language switch translates the windows on the desktop: one that joins it takes the current
    language then.
*/
class OnDesktopWhileShownWindow : public juce::DocumentWindow
{
public:
    OnDesktopWhileShownWindow (const juce::String& title, juce::Colour background, int requiredButtons)
        : DocumentWindow (title, background, requiredButtons, false)
    {
    }

    /** Puts the window on the desktop, still hidden, where there is a display. */
    void joinDesktop()
    {
        if (! isOnDesktop() && isDisplayAvailable())
        {
            addToDesktop();
            TranslatedTexts::updateAllIn (*this);
        }
    }

    void setVisible (bool shouldBeVisible) override
    {
        if (shouldBeVisible)
            joinDesktop();

        DocumentWindow::setVisible (shouldBeVisible);

        if (! shouldBeVisible && isOnDesktop())
            removeFromDesktop();
    }
};
