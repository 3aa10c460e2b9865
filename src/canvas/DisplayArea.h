#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/DisplayGestures.h"
#include "canvas/DisplayPluginParam.h"
#include "canvas/GestureDrop.h"
#include "canvas/PlayheadStartTimeDragger.h"
#include "document/DisplayStyle.h"
#include "engine/PlayStateListener.h"

#include <functional>
#include <memory>

class AudioMediator;
class SoundsPlayer;

/** The canvas of the main window: a holder of the gesture layer above, the parameter layer in a
    strip at the bottom (min (250 px, its height)), and the start marker over both.

    It keeps its own copy of the visible area (the gesture layer pushes its own into it), the
    playback start time and the play time. It is the one place that keeps the three views in
    step: whatever moves the canvas's time range (the gesture layer's navigation, a jump from the
    gesture list, showing everything, paging) moves the parameter strip's time range and the start
    marker with it, and the strip's own pan and wheel move the canvas's time range through it.
    Its 33 ms timer follows the engine while it plays, and runs only then (the engine tells it
    when it starts and stops): it hands the play time to both layers, which repaint only the strip
    their play line crossed, pages both layers when the play time leaves the view, and stops
    playback at 3600 s. Stopped, the play line moves when the engine says its position moved.
    Message thread.
*/
class DisplayArea : public juce::Component,
                    public GestureDrop::Target,
                    public juce::ChangeListener,
                    private PlayStateListener,
                    private juce::Timer
{
public:
    DisplayArea (AudioMediator& hub, SoundsPlayer& player);
    ~DisplayArea() override;

    /** Start time (s), lowest pitch, duration (s), pitch span of the holder, held within the
        canvas's limits. The parameter strip takes the same start and duration, keeping its own
        value range, and the start marker moves. The gesture layer calls it after every change
        of its own area. */
    void setVisibleArea (juce::Rectangle<float> area);
    juce::Rectangle<float> getVisibleArea() const noexcept { return visibleArea; }

    /** Moves the canvas's time range (start and duration, s), for the strip's own pan and wheel,
        scrolling to the start and paging: the gesture layer takes it with its own pitch range,
        and the strip and the start marker follow it. */
    void setVisibleTime (float start, float duration);

    /** Shows the start marker at the playback start time, or hides it when that lies outside the
        view (it stays shown up to one second left of it). */
    void updatePlayheadStartMarker();

    void setPlayheadStartTime (float seconds);
    double getPlayheadStartTime() const noexcept { return playbackStartTime; }

    /** The play time the timer last read. */
    float getPlayTime() const noexcept { return playTime; }

    /** The canvas scrolls to 0 s, keeping its zoom and the layers' pitch and value ranges. */
    void scrollToStart();

    /** Fits the holder's own area to all gestures. */
    void showAllGestures();

    DisplayGestures* getDisplayGestures() const noexcept      { return gestureLayer.get(); }
    DisplayPluginParam* getDisplayPluginParam() const noexcept { return parameterLayer.get(); }
    PlayheadStartTimeDragger& getStartMarker() noexcept       { return startMarker; }

    void setDisplayStyle (DisplayStyle style);
    const DisplayStyle& getDisplayStyle() const noexcept { return displayStyle; }

    /** The holder's conversions, over its own size and area. */
    float xToTime (float x) const noexcept;
    float yToMidics (float y) const noexcept;

    /** What the 33 ms timer does: public so that tests can drive it a tick at a time. While
        the engine is stopped the play line shows its position, where the next start plays from. */
    void followPlayback();

    /** True while the timer runs: while the engine plays. */
    bool isFollowingPlayback() const noexcept { return isTimerRunning(); }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void itemDropped (const SourceDetails&) override;

private:
    void placeStartMarker();
    float enginePlayTime() const;
    void showPlayTime();
    void timerCallback() override { followPlayback(); }
    void playStateChanged (int) override;
    void playPositionMoved() override;

    AudioMediator& hub;
    SoundsPlayer& player;
    PlayheadStartTimeDragger startMarker;
    std::unique_ptr<DisplayGestures> gestureLayer;
    std::unique_ptr<DisplayPluginParam> parameterLayer;
    juce::Rectangle<float> visibleArea;
    DisplayStyle displayStyle;
    float playbackStartTime = 0.0f;
    float playTime = 0.0f;
    juce::Range<int> handleBesideLabels;   // the start marker's handle as the strip's labels were last written around it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayArea)
};
