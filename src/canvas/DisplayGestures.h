#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/GestureDrop.h"
#include "canvas/PixelPainting.h"
#include "document/AudioMediator.h"
#include "document/DisplayStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Gesture;
class SoundsPlayer;
enum class CanvasTool : int;

/** The press point of the gesture layer, and the reference point of a Ctrl zoom. */
struct PointerAnchor
{
    float x = 0, y = 0;          // pixels of the layer
    float time = 0, pitch = 0;   // seconds, midics
};

/** The stroke a pen is drawing, in pixels of the gesture layer. Each point also keeps the time
    and pitch it stood for when it was fixed, so a zoom or a scroll between the clicks of a
    point-by-point stroke leaves its vertices where they were drawn.
*/
struct PenStroke
{
    juce::Array<juce::Point<int>> points;
    bool drawing = false;
    juce::Path path;
    juce::Array<juce::Point<float>> timesAndPitches;
};

/** The gesture layer's look: the lasso's green fill, and one typeface, DejaVu Sans, for
    everything the canvas writes, so that it reads the same on every machine.
*/
class DisplayGesturesLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DisplayGesturesLookAndFeel();

    void drawLasso (juce::Graphics&, juce::Component& lassoComp) override;

    /** The font of everything the canvas and its gestures write, at a height: DejaVu Sans where it
        is installed. */
    static juce::Font canvasFont (float height);
};

/** The canvas's gesture layer: the gestures over the time and pitch grid, with the select,
    navigate and pen tools.

    It keeps its own visible area (start time, lowest pitch, duration, pitch span) and pushes every
    change of it to the canvas holder; every change posts one asynchronous placement of all the
    gesture components. It owns the lasso selection that the hub, the gesture components and the
    tool bar use: a gesture's selected flag always equals its membership. It parents every gesture
    component of the hub (the hub tells it of each new one).

    The pens record their stroke in pixels and hand it, in seconds and midics, to the hub when
    it ends, sounding the engine's helper tone at the pitch under the pen meanwhile.

    Message thread.
*/
class DisplayGestures : public juce::Component,
                        public GestureDrop::Target,
                        public juce::ChangeListener,
                        public juce::LassoSource<Gesture*>,
                        private AudioMediator::GestureHost
{
public:
    explicit DisplayGestures (AudioMediator& hub);
    ~DisplayGestures() override;

    //==============================================================================
    /** Start time (s), lowest pitch (midics), duration (s) and pitch span, held within the
        canvas's limits; the holder follows. */
    void setVisibleArea (juce::Rectangle<float> area);
    juce::Rectangle<float> getVisibleArea() const noexcept { return visibleArea; }

    /** Fits the view to all gestures over the whole pitch range. */
    void showAllGestures();

    /** Brings a gesture into view and to the front. */
    void showGesture (Gesture& gesture);

    /** Empties the lasso selection, clears the hub's current gesture and switches every
        gesture's editors off. */
    void deselectAllGestures();

    /** Empties the lasso selection. */
    void clearSelection();

    /** Pans so that the pressed time and pitch come under the pointer (pixels of this layer). */
    void panView (juce::Point<float> pressedTimeAndPitch, juce::Point<float> pointer);

    /** The play position in seconds; repaints the strip between the old and the new play line. */
    void setPlayheadTime (float seconds);
    float getPlayheadTime() const noexcept { return playTime; }

    /** While the layer paints a part of its picture at scale 1: the picture's pixels and that
        part, in the layer's pixels, for gestures that paint themselves straight into it; null
        otherwise. */
    const PixelPainting::Target* getPictureTarget() const noexcept;

    /** The layer's copy of the display style, which the settings panel edits. */
    DisplayStyle& getDisplayStyle() noexcept { return displayStyle; }

    float xToTime (float x) const noexcept;
    float yToMidics (float y) const noexcept;

    AudioMediator& getHub() const noexcept { return hub; }

    /** Ends a stroke in progress without making a gesture and releases the helper tone; the tool
        bar calls it when the tool changes. */
    void cancelStroke();

    /** A gesture that is being deleted leaves the selection. */
    void forgetGesture (Gesture& gesture);

    const PenStroke& getPenStroke() const noexcept { return stroke; }
    bool isDrawingPointByPoint() const noexcept { return pointByPoint; }

    /** A text dropped at a point of the layer: a gesture or a group from the gesture list is
        copied there; anything else gets the "Oops!" message. */
    void dropDescription (const juce::String& description, juce::Point<float> position);

    /** Shows a message to the user, already translated; a non-blocking message box unless a test
        replaces it. */
    std::function<void (const juce::String& title, const juce::String& message)> showMessage;

    //==============================================================================
    void findLassoItemsInArea (juce::Array<Gesture*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<Gesture*>& getLassoSelection() override { return selection; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void childBoundsChanged (juce::Component*) override;
    void childrenChanged() override;

    void itemDropped (const SourceDetails&) override;

    /** The right end of the column in which the pitch labels are written. */
    static constexpr int pitchLabelsRight = 83;

private:
    /** The lasso selection, which keeps each gesture's selected flag equal to its membership. */
    class GestureSelection : public juce::SelectedItemSet<Gesture*>
    {
    public:
        void itemSelected (Gesture*) override;
        void itemDeselected (Gesture*) override;
    };

    /** The layer's picture of itself and its gestures, painted again only where a repaint marked
        it (DisplayGesturesPicture.cpp). */
    class LayerPicture;
    void keepPicture();

    void showGestureComponent (Gesture&) override;
    double getPixelsPerSecond() const override;
    void placeAllGesturesLater();
    void paintGrid (juce::Graphics&);
    std::vector<juce::Rectangle<int>> labelledGestureFrames() const;
    void repaintLabels();

    // Navigation (DisplayGesturesMouse.cpp)
    void navigateDrag (const juce::MouseEvent&);
    void zoomDrag (juce::Point<float> pointer);

    // The pens (PenDrawing.cpp)
    bool checkSelectedSound();
    void startStroke (juce::Point<int> p);
    void appendStrokePoint (juce::Point<int> p);
    void rebuildStrokePath (bool lastPointTwice);
    void startHelperTone (float y);
    void retuneHelperTone (float y);
    void releaseHelperTone();
    void finishStroke();
    void freehandPress (const juce::MouseEvent&);
    void freehandDrag (const juce::MouseEvent&);
    void freehandRelease();
    void pointByPointPress (const juce::MouseEvent&);
    void pointByPointMove (const juce::MouseEvent&, bool buttonHeld);
    void pointByPointDoubleClick();
    void reprojectStroke();
    bool withinStrokeTimeLimit (int pointerX) const;

    AudioMediator& hub;
    SoundsPlayer* player = nullptr;
    std::vector<PointerAnchor> anchors;
    int zoomDirectionX = 1, zoomDirectionY = 1;
    float durationAtPress = 25.0f;
    int zoomSignX = 1, zoomSignY = 1;
    juce::Rectangle<float> visibleArea;
    DisplayStyle displayStyle;
    GestureSelection selection;
    juce::LassoComponent<Gesture*> lasso;
    PenStroke stroke;
    bool pointByPoint = false;
    std::optional<CanvasTool> strokeTool;   // the pen of the stroke in progress, if any
    bool ctrlDown = false;
    bool shiftDown = false;
    float playTime = 0.0f;
    std::unique_ptr<DisplayGesturesLookAndFeel> lookAndFeel;
    LayerPicture* picture = nullptr;   // owned by the component as its cached image
    juce::Point<int> lastFixedPoint;
    juce::Point<float> lastFixedTimeAndPitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayGestures)
};
