#include "app/WindowPlacement.h"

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
