#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/GestureDrop.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "document/AudioMediator.h"
#include "document/DisplayStyle.h"

#include <memory>
#include <vector>

class DisplayArea;
class ParamPluginChooser;

/** The canvas's parameter layer: the strip at the bottom of the canvas where the plug-in
    parameter curves live. Its time axis is the canvas's (project seconds), its vertical axis the
    normalised parameter value 0..1, growing upwards. Every curve of the hub is a child, placed
    over the layer's visible area.

    It draws a dark background, a time grid and the play position; it pans and zooms in time with
    the navigate tool and the wheel, moving the gesture layer's time range with it; a right press
    offers the parameter chooser; gestures and groups dragged from the gesture list are copied
    where they are dropped, in time, at their own pitch.

    A curve's name shows in the program's one tooltip window. The layer keeps no tooltip window
    of its own: one inside the layer showed each name a second time, and stayed on the strip
    when the pointer went on to another of the program's windows, which such a window does not
    watch.

    Message thread.
*/
class DisplayPluginParam : public juce::Component,
                           public GestureDrop::Target,
                           public juce::ChangeListener,
                           public ParamEnvelopeEditor::Layer,
                           private AudioMediator::ParameterCurveHost
{
public:
    explicit DisplayPluginParam (AudioMediator& hub);
    ~DisplayPluginParam() override;

    /** Start time (s), lowest value, duration (s), value span. The time is held within the
        canvas's limits (start ≥ 0, duration 3..3600 s), the lowest value at 0 or above; the span
        is kept. The curves are placed again on the next turn of the message loop.
    */
    void setVisibleArea (juce::Rectangle<float> area);
    juce::Rectangle<float> getVisibleArea() const noexcept override { return visibleArea; }

    /** Fits the time range to all gestures (at least 25 s, one second of room on each side),
        with the value range 0..1. */
    void showAllGestures();

    /** Pans so that the pressed time and value come under the pointer (pixels of this layer). */
    void panView (juce::Point<float> pressedTimeAndValue, juce::Point<float> pointer);

    /** The play position in seconds, set by the canvas's timer while playing. */
    void setPlayTime (float seconds);
    float getPlayTime() const noexcept { return playTime; }

    /** The chooser opened last from the layer's menu (hidden once closed); null before. The
        chooser follows the curve flags of the document by itself. */
    ParamPluginChooser* getParamPluginChooser() const noexcept { return parameterChooser.get(); }

    /** Shows the menu of a right press, just below the press (a point on the screen): "List Of
        Plugin Parameters". */
    void showParameterMenu (juce::Point<int> screenPosition);

    /** The menu item's action: a new parameter chooser on the document's "Tracks", in place of
        the one open before.
    */
    void openParameterChooser();

    /** The time and value under a pixel of the layer. */
    float xToTime (float x) const noexcept;
    float yToValue (float y) const noexcept;

    //==============================================================================
    /** The layer's own pan: the start moves by the time difference within 0..(3600 − duration),
        the lowest value by the value difference, kept so the range stays within 0..1. Nothing
        when a size is not positive or nothing moves.
    */
    static std::optional<juce::Rectangle<float>> pannedArea (juce::Rectangle<float> area, int width, int height,
                                                             juce::Point<float> pressedTimeAndValue, juce::Point<float> pointer);

    /** One step of the Ctrl zoom: the duration shrinks (moving right) or grows (moving left) by
        0.002 s per pixel of distance `dx` from the press point, times `zoomSign`, kept within
        1 s and 10 × the duration at the press; the span becomes 1; the pressed time and value
        keep their places. Before the visible-area limits.
    */
    static juce::Rectangle<float> zoomedArea (juce::Rectangle<float> area, juce::Point<float> pressedTimeAndValue, int dx,
                                              int zoomSign, bool movingRight, float durationAtPress);

    /** The wheel's zoom in time around `time`; the value range is only held within 0..1. */
    static juce::Rectangle<float> wheelZoomedArea (juce::Rectangle<float> area, float time, float deltaY);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void itemDropped (const SourceDetails&) override;

    bool isZoomMode() const noexcept       { return zoomMode; }
    juce::PopupMenu* getMenu() const noexcept { return menu.get(); }

    /** The typeface of the grid's labels. */
    static juce::Font labelFont();

    /** The x range of the start marker's handle over this layer, empty while the marker is
        hidden: the time labels are written beside it. */
    juce::Range<int> startMarkerHandle() const;

    /** Paints the time labels again, as when the start marker's handle moved. */
    void repaintTimeLabels();

private:
    struct PressRecord
    {
        juce::Point<int> pixel;
        float time = 0.0f, value = 0.0f;
    };

    void showParameterCurve (ParamEnvelopeEditor&) override;

    void placeCurves();
    void schedulePlacement();
    PressRecord recordAt (juce::Point<float> position) const;
    DisplayArea* getCanvas() const;

    /** Gives the canvas this layer's new time range; the gesture layer keeps its own pitch range. */
    void moveCanvasTime (float start, float duration);

    float pitchOfCopy (const juce::String& dropDescription) const;

    /** A non-blocking message box with the information icon; one line on the standard error
        stream where no window can be shown. */
    static void showInformation (const juce::String& title, const juce::String& message);

    AudioMediator& hub;
    std::unique_ptr<juce::PopupMenu> menu;
    std::vector<PressRecord> pressRecords;
    int zoomDirection = 1;
    float durationAtPress = 25.0f;
    int zoomSign = 1;
    juce::Rectangle<float> visibleArea { 0.0f, 0.0f, 0.0f, 0.0f };
    const DisplayStyle displayStyle;
    bool zoomMode = false;
    float playTime = 0.0f;
    std::unique_ptr<ParamPluginChooser> parameterChooser;   // its close button only hides it
    bool placementPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPluginParam)
};
