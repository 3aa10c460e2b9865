#include "app/WindowPlacement.h"

#include "app/NativeWindows.h"

namespace
{
    /** How long, after a window was placed, its decorations are waited for: a window manager
        takes a new window on within a moment, and without one they never come. */
    constexpr int frameCheckInterval = 50;
    constexpr int frameChecks = 60;

    const juce::Displays::Display* screenFor (juce::Rectangle<int> wanted, bool centred)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        return centred ? displays.getPrimaryDisplay() : displays.getDisplayForRect (wanted);
    }

    /** Places the window again for what it asked for, once its decorations are known. The
        window's own bounds are no guide meanwhile: the window manager may still be reporting
        where an earlier request put it. */
    void placeAgainOnceFrameIsKnown (juce::Component::SafePointer<juce::ResizableWindow> window,
                                     juce::Rectangle<int> wanted, bool centred, int checksLeft)
    {
        juce::Timer::callAfterDelay (frameCheckInterval, [window, wanted, centred, checksLeft]
        {
            auto* w = window.getComponent();
            if (w == nullptr)
                return;

            auto* peer = w->getPeer();
            const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
            if (! frame)
            {
                if (checksLeft > 1)
                    placeAgainOnceFrameIsKnown (window, wanted, centred, checksLeft - 1);
                return;
            }

            if (const auto* display = screenFor (wanted, centred))
                if (const auto bounds = WindowPlacement::place (display->userArea, *frame, wanted, centred); w->getBounds() != bounds)
                    w->setBounds (bounds);
        });
    }
}

namespace
{
    /** Whether a window manager looks after the program's windows: it tells the decorations of
        a window with a title bar of its own once it has taken it on (a window that draws its own
        title bar has none to tell). */
    bool windowManagerIsRunning()
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        {
            auto* peer = juce::ComponentPeer::getPeer (i);
            if ((peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0 && peer->getFrameSizeIfPresent())
                return true;
        }
        return false;
    }
}

juce::Rectangle<int> WindowPlacement::place (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                             juce::Rectangle<int> wanted, bool centred)
{
    const auto room = frame.subtractedFrom (userArea);
    const int width = juce::jlimit (1, juce::jmax (1, room.getWidth()), wanted.getWidth());
    const int height = juce::jlimit (1, juce::jmax (1, room.getHeight()), wanted.getHeight());

    auto bounds = centred ? juce::Rectangle<int> (width, height).withCentre (room.getCentre())
                          : wanted.withSize (width, height);

    bounds.setPosition (juce::jlimit (room.getX(), juce::jmax (room.getX(), room.getRight() - width), bounds.getX()),
                        juce::jlimit (room.getY(), juce::jmax (room.getY(), room.getBottom() - height), bounds.getY()));
    return bounds;
}

void WindowPlacement::fit (juce::ResizableWindow& window, juce::Rectangle<int> wanted, bool centred)
{
    const auto* display = screenFor (wanted, centred);
    if (display == nullptr)
    {
        window.setBounds (wanted);
        return;
    }

    auto* peer = window.getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    window.setBounds (place (display->userArea, frame ? *frame : juce::BorderSize<int>(), wanted, centred));

    if (peer != nullptr && ! frame)
        placeAgainOnceFrameIsKnown (&window, wanted, centred, frameChecks);
}

void WindowPlacement::fit (juce::ResizableWindow& window)
{
    fit (window, window.getBounds(), false);
}

namespace
{
    /** Without a window manager: the X server restacks each other window just below this one,
        the back ones first, so that they keep their order among themselves (the desktop lists
        them back to front). Menus and tooltips are left alone. The framework's X11 toBehind
        (7.0.5) stacks the window it is given below the peer it is called on, the reverse of what
        its name says; the end-to-end test of command windows reads the real stacking and would
        show a change. */
    void stackAboveTheOthers (juce::Component& window, juce::ComponentPeer& peer)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* otherWindow = desktop.getComponent (i);
            auto* other = otherWindow != nullptr ? otherWindow->getPeer() : nullptr;
            if (other != nullptr && other != &peer && otherWindow->isVisible() && (window.isAlwaysOnTop() || ! otherWindow->isAlwaysOnTop()))
                peer.toBehind (other);
        }
    }
}

void WindowPlacement::bringToFront (juce::Component& window)
{
    window.setVisible (true);
    window.toFront (true);

    // A window manager raises a window that asks to be the active one; without one nobody
    // answers that request.
    if (auto* peer = window.getPeer(); peer != nullptr && ! windowManagerIsRunning())
        stackAboveTheOthers (window, *peer);
}

void WindowPlacement::bringForward (juce::Component& window)
{
    window.setVisible (true);
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    // The framework's toFront without the focus still asks X11 for the window's activation,
    // which a window manager answers with the focus too.
    if (windowManagerIsRunning())
        NativeWindows::askToRaise (*peer);
    else
        stackAboveTheOthers (window, *peer);
    peer->handleBroughtToFront();
}

juce::PopupMenu::Options WindowPlacement::menuBesidePointer (juce::Point<int> screenPosition)
{
    // A point as the target: the framework puts the menu below it (above it where there is no
    // room), not over it as it does at a bare mouse position. No component is attached: with
    // one, the release of the button that opened the menu, when a window manager hands it over
    // again after its own handling of the press, lands on that component and closes the menu.
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });
}
