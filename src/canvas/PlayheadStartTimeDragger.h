#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SoundsPlayer;

/** The canvas's start marker: a thin line over the canvas's full height with a handle at its foot,
    marking where playback starts. Dragging it moves the playback start time and, while the piece
    is not playing, the engine's play position, so the sound at the marker can be heard while it
    is held. Only its line and its handle take presses. Message thread.
*/
class PlayheadStartTimeDragger : public juce::Component
{
public:
    explicit PlayheadStartTimeDragger (SoundsPlayer& player);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int handleWidth = 30;
    static constexpr int handleHeight = 20;

private:
    SoundsPlayer& player;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadStartTimeDragger)
};
