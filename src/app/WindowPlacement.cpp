#include "app/WindowPlacement.h"

#include "app/NativeWindows.h"

#include <limits>

namespace
{
    /** How long, after a window was placed, its decorations are waited for: a window manager
        takes a new window on within a moment. */
    constexpr int frameCheckInterval = 50;
    constexpr int frameChecks = 60;

    constexpr int anyTop = std::numeric_limits<int>::min();

    // The latest placement asked for a window: one still waiting for the decorations gives way.
    const juce::Identifier placementProperty { "placementRequest" };

    /** What a window asked for. */
    struct Request
    {
        juce::Rectangle<int> wanted;
        bool centred = false;
        int top = anyTop;
        std::function<void()> whenPlaced;

        void placed() const
        {
            if (whenPlaced)
                whenPlaced();
        }
    };

    const juce::Displays::Display* screenFor (const Request& request)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        return request.centred ? displays.getPrimaryDisplay() : displays.getDisplayForRect (request.wanted);
    }

    juce::Rectangle<int> boundsFor (const juce::Displays::Display& display, juce::BorderSize<int> frame, const Request& request)
    {
        const auto area = request.top == anyTop ? display.userArea
                                                : WindowPlacement::areaBelow (display.userArea, frame, request.wanted.getHeight(), request.top);
        return WindowPlacement::place (area, frame, request.wanted, request.centred);
    }

    bool isLatest (juce::Component& window, int requestNumber)
    {
        return (int) window.getProperties()[placementProperty] == requestNumber;
    }

    /** Places the window again for what it asked for, once its decorations are known. The
        window's own bounds are no guide meanwhile: the window manager may still be reporting
        where an earlier request put it. */
    void placeAgainOnceFrameIsKnown (juce::Component::SafePointer<juce::ResizableWindow> window, Request request,
                                     int requestNumber, int checksLeft)
    {
        juce::Timer::callAfterDelay (frameCheckInterval, [window, request, requestNumber, checksLeft]
        {
            auto* w = window.getComponent();
            if (w == nullptr || ! isLatest (*w, requestNumber))
                return;

            auto* peer = w->getPeer();
            const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
            if (! frame && checksLeft > 1)
            {
                placeAgainOnceFrameIsKnown (window, request, requestNumber, checksLeft - 1);
                return;
            }

            if (const auto* display = screenFor (request); display != nullptr && frame)
                if (const auto bounds = boundsFor (*display, *frame, request); w->getBounds() != bounds)
                    w->setBounds (bounds);

            request.placed();
        });
    }

    void fitFor (juce::ResizableWindow& window, Request request)
    {
        static int lastRequestNumber = 0;
        const auto requestNumber = ++lastRequestNumber;
        window.getProperties().set (placementProperty, requestNumber);

        const auto* display = screenFor (request);
        if (display == nullptr)
        {
            window.setBounds (request.wanted);
            request.placed();
            return;
        }

        auto* peer = window.getPeer();
        const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
        window.setBounds (boundsFor (*display, frame ? *frame : juce::BorderSize<int>(), request));

        if (peer != nullptr && ! frame && NativeWindows::hasWindowManager())
            placeAgainOnceFrameIsKnown (&window, std::move (request), requestNumber, frameChecks);
        else
            request.placed();
    }

    /** Stacks each other shown window of the program just below `window`, where no window
        manager keeps the stacking order. The X server restacks them the back ones first, so that
        they keep their order among themselves (the desktop lists them back to front). Menus and
        tooltips, and the windows kept on top when `window` is not one of them, are left alone.
        The framework's X11 toBehind (7.0.5) stacks the window it is given below the peer it is
        called on, the reverse of what its name says; the end-to-end tests of the windows read
        the real stacking and would show a change. */
    void stackOthersBelow (juce::Component& window)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr || NativeWindows::hasWindowManager())
            return;

        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* otherWindow = desktop.getComponent (i);
            auto* other = otherWindow != nullptr ? otherWindow->getPeer() : nullptr;
            if (other != nullptr && other != peer && otherWindow->isVisible() && (window.isAlwaysOnTop() || ! otherWindow->isAlwaysOnTop()))
                peer->toBehind (other);
        }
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

juce::Rectangle<int> WindowPlacement::areaBelow (juce::Rectangle<int> userArea, juce::BorderSize<int> frame, int wantedHeight, int top)
{
    const auto below = userArea.withTop (juce::jlimit (userArea.getY(), userArea.getBottom(), top));
    return below.getHeight() >= wantedHeight + frame.getTopAndBottom() ? below : userArea;
}

void WindowPlacement::fit (juce::ResizableWindow& window, juce::Rectangle<int> wanted, bool centred, std::function<void()> whenPlaced)
{
    fitFor (window, { wanted, centred, anyTop, std::move (whenPlaced) });
}

void WindowPlacement::fit (juce::ResizableWindow& window)
{
    fit (window, window.getBounds(), false);
}

void WindowPlacement::fitBelow (juce::ResizableWindow& window, juce::Rectangle<int> wanted, int top)
{
    fitFor (window, { wanted, false, top, {} });
}

void WindowPlacement::useTitleBarOfDesktop (juce::DocumentWindow& window)
{
    window.setUsingNativeTitleBar (NativeWindows::hasWindowManager());
}

void WindowPlacement::bringToFront (juce::Component& window)
{
    window.setVisible (true);
    window.toFront (true);
    stackOthersBelow (window);
}

void WindowPlacement::bringForward (juce::Component& window)
{
    window.setVisible (true);
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    // The framework's toFront without the focus still asks X11 for the window's activation,
    // which a window manager answers with the focus too.
    if (NativeWindows::hasWindowManager())
        NativeWindows::askToRaise (*peer);
    else
        stackOthersBelow (window);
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

//==============================================================================
WindowPlacement::RaiseWhenPressed::RaiseWhenPressed()
{
    NativeWindows::hasWindowManager();   // asked now, not first while a press is handled
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

WindowPlacement::RaiseWhenPressed::~RaiseWhenPressed()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void WindowPlacement::RaiseWhenPressed::mouseDown (const juce::MouseEvent& e)
{
    // Only the program's windows: a menu or a tooltip is no window of its own to raise.
    auto* pressed = e.eventComponent != nullptr ? e.eventComponent->getTopLevelComponent() : nullptr;
    if (dynamic_cast<juce::TopLevelWindow*> (pressed) == nullptr || NativeWindows::hasWindowManager())
        return;

    // Not while a menu or a dialog is open: one that the press opened stays in front. At once,
    // before the release: a button clicked may bring another window forward then.
    if (juce::Component::getCurrentlyModalComponent() == nullptr)
        stackOthersBelow (*pressed);
}
