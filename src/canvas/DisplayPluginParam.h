#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioMediator;

/** The canvas's parameter layer: the strip at the bottom where plug-in parameter curves are shown
    and drawn. Message thread.
*/
class DisplayPluginParam : public juce::Component
{
public:
    explicit DisplayPluginParam (AudioMediator& hub);
    ~DisplayPluginParam() override;

    void paint (juce::Graphics&) override;

    /** Start time (s), lowest value, duration (s), value span; the time is held within the
        canvas's limits. */
    void setVisibleArea (juce::Rectangle<float> area);
    juce::Rectangle<float> getVisibleArea() const noexcept { return visibleArea; }

    /** Fits the time range to all gestures, with the value range 0..1. */
    void showAllGestures();

    /** Pans so that the pressed time and value come under the pointer (pixels of this layer). */
    void panView (juce::Point<float> pressedTimeAndValue, juce::Point<float> pointer);

    /** The play position in seconds, set by the canvas's timer while playing. */
    void setPlayTime (float seconds);

private:
    AudioMediator& hub;
    juce::Rectangle<float> visibleArea { 0.0f, 0.0f, 25.0f, 1.0f };
    float playTime = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPluginParam)
};
