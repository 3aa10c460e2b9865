#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events made in code and handed straight to a component's mouse callbacks, so component
    behaviour can be tested without a window (no peer is needed).
*/
struct SyntheticMouse
{
    explicit SyntheticMouse (juce::Component& target) : component (target) {}

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, pressPosition, now, clicks, false);
    }

    void press (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressPosition = position;
        component.mouseDown (event (position, mods));
    }

    void drag (juce::Point<float> position)   { component.mouseDrag (event (position, juce::ModifierKeys::leftButtonModifier)); }
    void release (juce::Point<float> position) { component.mouseUp (event (position)); }
    void doubleClick (juce::Point<float> position) { component.mouseDoubleClick (event (position, {}, 2)); }

    juce::Component& component;
    juce::Point<float> pressPosition;
};
