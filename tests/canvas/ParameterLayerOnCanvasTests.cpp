// The parameter layer inside the canvas: the strip shares the gesture layer's time range (wheel and
// navigate pan on the strip move both; Ctrl zoom only the strip; every change of the canvas's range
// moves the strip), presses reach a curve only with the select tool, and the playhead's timer moves
// the strip's play line.
#include "CanvasTestSupport.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "canvas/VisibleArea.h"
#include "plugin_ui/WarningBox.h"

#include <functional>

using Area = juce::Rectangle<float>;

namespace
{
/** The canvas of CanvasFixture: its strip lies at y 400..650 and shows 0..25 s and values 0..1. */
struct StripOnCanvas : CanvasFixture
{
    StripOnCanvas()
    {
        strip.setVisibleArea ({ 0.0f, 0.0f, 10.0f, 1.0f });
        pumpMessages();
    }

    /** The canvas's point for a time and a value of the strip. */
    juce::Point<float> onStrip (float seconds, float value) const
    {
        return { seconds * 100.0f, 400.0f + (1.0f - value) * 250.0f };
    }

    DisplayPluginParam& strip = *canvas.getDisplayPluginParam();
};

/** What a window on the screen shows of a component: a picture kept from one painting to the
    next, of which each painting redraws only the parts that repaints marked meanwhile. The
    component owns it once given it. */
class ScreenPicture : public juce::CachedComponentImage
{
public:
    explicit ScreenPicture (juce::Component& shown) : component (shown) {}

    /** The picture as the screen would show it now. */
    const juce::Image& current()
    {
        if (image.getBounds() != component.getLocalBounds())
        {
            image = juce::Image (juce::Image::RGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
            invalidateAll();
        }

        for (const auto& part : marked)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (part);
            component.paintEntireComponent (g, true);
        }
        marked.clear();
        return image;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                             { marked = juce::RectangleList<int> (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { marked.add (area); return true; }
    void releaseResources() override                          {}

private:
    juce::Component& component;
    juce::Image image;
    juce::RectangleList<int> marked;
};
} // namespace

TEST_F (StripOnCanvas, TheStripTakesTheBottomOfTheCanvas)
{
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 400, 1000, 250));
    EXPECT_EQ (&mouse.componentAt (onStrip (5, 0.5f)), &strip);
}

TEST_F (StripOnCanvas, TheWheelOverTheStripZoomsBothLayersInTime)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    auto& target = mouse.componentAt (onStrip (4, 0.5f));
    target.mouseWheelMove (mouse.eventFor (target, onStrip (4, 0.5f), {}), wheel);

    EXPECT_EQ (strip.getVisibleArea(), Area (2, 0, 5, 1));
    EXPECT_EQ (layer.getVisibleArea(), Area (2, 40, 5, 40));   // its pitch range kept
}

TEST_F (StripOnCanvas, ANavigateDragOnTheStripPansBothLayersInTimeOnly)
{
    ScribtoneApp::setCurrentTool (1);
    mouse.dragAlong (onStrip (5, 0.5f), onStrip (3, 0.9f));

    EXPECT_EQ (strip.getVisibleArea(), Area (2, 0, 10, 1));
    EXPECT_EQ (layer.getVisibleArea(), Area (2, 40, 10, 40));

    // With Ctrl first, the drag zooms the strip alone.
    strip.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    mouse.dragAlong (onStrip (7, 0.5f), onStrip (9, 0.5f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_LT (strip.getVisibleArea().getWidth(), 10.0f);
    EXPECT_EQ (layer.getVisibleArea(), Area (2, 40, 10, 40));
}

TEST_F (StripOnCanvas, ACurveTakesPressesOnlyWithTheSelectTool)
{
    auto tracks = hub.getTracksTree();
    tracks.appendChild (juce::ValueTree::fromXml (R"(<Track TrackNumber="0"><PluginBlock NodeUniqueID="3" PluginType="GainPlugin">
          <PluginParameter parameterID="0" PluginParamName="Gain" PluginParamIsEditableByCurve="1" PluginParamCurveIsVisible="1"/>
        </PluginBlock></Track>)"), nullptr);
    const PluginParamAddress gain { "Gain", 0, 3, 0 };
    hub.setParameterCurveState (gain, 0.5f, true, true, 1);
    pumpMessages();
    auto* curve = hub.getParamEditors()[0];
    ASSERT_EQ (curve->getParentComponent(), &strip);

    // The navigate tool pans, even when the press lies on the curve.
    ScribtoneApp::setCurrentTool (1);
    mouse.dragAlong (onStrip (5, 0.5f), onStrip (4, 0.5f));
    EXPECT_EQ (curve->getEnvelope().getNumPoints(), 2);
    EXPECT_EQ (strip.getVisibleArea().getX(), 1.0f);

    // The select tool draws: a point inserted at 5 s and pulled up to 0.9. The point editor's
    // own margin puts the curve's drawing area 20 px inside the strip.
    ScribtoneApp::setCurrentTool (0);
    strip.setVisibleArea ({ 0.0f, 0.0f, 10.0f, 1.0f });
    pumpMessages();
    auto* points = curve->getPointEditor();
    const auto at = [&] (double t, double v) { return canvas.getLocalPoint (points, juce::Point<double> (points->timeToX (t), points->valueToY (v)).toFloat()); };
    EXPECT_EQ (&mouse.componentAt (at (5.0, 0.5)), points);
    mouse.dragAlong (at (5.0, 0.5), at (5.0, 0.9));
    pumpMessages();
    EXPECT_EQ (curve->getEnvelope().getNumPoints(), 3);
    EXPECT_NEAR (curve->getValueAt (5.0), 0.9, 0.01);
    EXPECT_EQ (hub.getParameterTree (gain).getChild (0).getChildWithName (IDs::Pitch).getNumChildren(), 3);
}

TEST_F (StripOnCanvas, ThePlayheadTimerMovesTheStripsPlayLineAndPagesIt)
{
    player.prepareToPlay (512, 48000.0);
    player.setPlayPosition ((juce::int64) (12.0 * 48000.0));
    player.setPlayState (SoundsPlayer::playing);
    canvas.followPlayback();
    player.setPlayState (SoundsPlayer::stopped);

    EXPECT_FLOAT_EQ (strip.getPlayTime(), 12.0f);
    EXPECT_EQ (strip.getVisibleArea().getX(), layer.getVisibleArea().getX());
    EXPECT_LE (strip.getVisibleArea().getX(), 12.0f);
    EXPECT_GT (strip.getVisibleArea().getRight(), 12.0f);
}

TEST_F (StripOnCanvas, EveryChangeOfTheCanvasTimeRangeMovesTheStripAndTheStartMarkerWithIt)
{
    auto* far = drawSpan (120.0f, 4.0f, 60.0f, 70.0f);
    drawSpan (2.0f, 3.0f, 50.0f, 70.0f);
    player.prepareToPlay (512, 48000.0);
    canvas.setPlayheadStartTime (12.0f);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    struct Case { const char* change; std::function<void()> make; };
    const Case cases[] = {
        { "a jump from the gesture list", [&] { layer.showGesture (*far); } },
        { "showing everything", [&] { layer.showAllGestures(); } },
        { "the wheel", [&]
          {
              juce::MouseWheelDetails wheel {};
              wheel.deltaY = -0.5f;
              layer.mouseWheelMove (mouse.eventFor (layer, { 300, 200 }, {}), wheel);
          } },
        { "a navigate pan", [&]
          {
              ScribtoneApp::setCurrentTool (1);
              mouse.dragAlong ({ 500, 200 }, { 300, 150 });
          } },
        { "a Ctrl zoom", [&]
          {
              ScribtoneApp::setCurrentTool (1);
              layer.modifierKeysChanged (ctrl);
              mouse.dragAlong ({ 500, 200 }, { 600, 200 }, ctrl.withFlags (juce::ModifierKeys::leftButtonModifier));
              layer.modifierKeysChanged ({});
          } },
        { "paging while playing", [&]
          {
              player.setPlayState (SoundsPlayer::playing);
              player.setPlayPosition ((juce::int64) (31.0 * 48000.0));
              canvas.followPlayback();
              player.setPlayState (SoundsPlayer::stopped);
          } },
        { "scrolling to the start", [&] { canvas.scrollToStart(); } },
    };

    for (const auto& c : cases)
    {
        // The strip out of step first, as its own Ctrl zoom leaves it.
        ScribtoneApp::setCurrentTool (0);
        layer.setVisibleArea ({ 10.0f, 40.0f, 10.0f, 40.0f });
        strip.setVisibleArea ({ 50.0f, 0.0f, 7.0f, 1.0f });
        c.make();
        pumpMessages();

        const auto canvasArea = layer.getVisibleArea(), stripArea = strip.getVisibleArea();
        EXPECT_NE (canvasArea, Area (10.0f, 40.0f, 10.0f, 40.0f)) << c.change << " moves the canvas";
        EXPECT_EQ (canvas.getVisibleArea(), canvasArea) << c.change;
        EXPECT_EQ (stripArea, Area (canvasArea.getX(), 0.0f, canvasArea.getWidth(), 1.0f)) << c.change;

        auto& marker = canvas.getStartMarker();
        EXPECT_EQ (marker.isVisible(), VisibleArea::markerX (stripArea, 12.0, strip.getWidth()).has_value()) << c.change;
        if (marker.isVisible())
        {
            EXPECT_EQ (marker.getX(), VisibleArea::xOfTime (stripArea, 12.0, strip.getWidth())) << c.change;
        }
    }
}

TEST_F (StripOnCanvas, TimeLabelsReadInWhiteBesideTheStartMarkersHandle)
{
    // What the strip paints of its own, in its lowest 20 px, where the labels and the handle are.
    const auto whiteIn = [this] (int left, int right)
    {
        juce::Image picture (juce::Image::RGB, strip.getWidth(), strip.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (picture);
            strip.paint (g);
        }
        int count = 0;
        for (int y = strip.getHeight() - 20; y < strip.getHeight(); ++y)
            for (int x = left; x < right; ++x)
                count += picture.getPixelAt (x, y) == juce::Colour (0xffffffff) ? 1 : 0;
        return count;
    };

    // The marker at 0 s covers x 0..30: "0.00 s" is written from x 32, in the labels' white.
    ASSERT_EQ (strip.startMarkerHandle(), juce::Range<int> (0, 30));
    EXPECT_EQ (whiteIn (0, 30), 0);
    EXPECT_GT (whiteIn (32, 80), 0);

    // At 5 s the handle covers x 500..530, where "5.00 s" would start (488): it moves beside it,
    // and "0.00 s" goes back to the left edge.
    canvas.setPlayheadStartTime (5.0f);
    ASSERT_EQ (strip.startMarkerHandle(), juce::Range<int> (500, 530));
    EXPECT_EQ (whiteIn (488, 530), 0);
    EXPECT_GT (whiteIn (532, 580), 0);
    EXPECT_GT (whiteIn (0, 30), 0);
}

// The marker's handle sits over the strip's time labels, which are written beside it: while it
// is dragged, the labels it leaves and the ones it comes over are painted again, so that the
// screen shows no label covered by the handle and no piece of one where the handle was.
TEST_F (StripOnCanvas, DraggingTheStartMarkerPaintsTheStripsLabelsAgain)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    // On the desktop, as in the program: the framework marks what a moved child leaves and
    // enters only for components on the screen.
    canvas.addToDesktop (0);
    auto* screen = new ScreenPicture (canvas);
    canvas.setCachedComponentImage (screen);
    canvas.setPlayheadStartTime (0.0f);
    pumpMessages();
    screen->current();

    // From 0 s, where "0.00 s" is written beside the handle, over "5.00 s", in steps of a user's
    // drag, and back over "3.00 s".
    mouse.press ({ 2, 640 });
    for (int x = 20; x <= 520; x += 25)
        mouse.drag ({ (float) x, 640 });
    for (int x = 520; x >= 320; x -= 25)
        mouse.drag ({ (float) x, 640 });
    mouse.release ({ 320, 640 });
    pumpMessages();

    const auto labels = strip.getBounds().removeFromBottom (20);
    juce::Image afresh (juce::Image::RGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (afresh);
        canvas.paintEntireComponent (g, true);
    }
    EXPECT_EQ (shareOfDifferingPixels (screen->current().getClippedImage (labels), afresh.getClippedImage (labels), 48), 0.0);
}

TEST_F (StripOnCanvas, TheLastTimeLabelIsWrittenWholeOrLeftOut)
{
    // A line every second, the one at 10 s at x 952 of a view of 10.5 s: "10.00 s" would run
    // past the right edge.
    layer.setVisibleArea ({ 0.0f, 40.0f, 10.5f, 40.0f });
    pumpMessages();
    juce::Image picture (juce::Image::RGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        canvas.paintEntireComponent (g, true);
    }

    const auto writtenIn = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += picture.getPixelAt (x, y).getPerceivedBrightness() > 0.6f ? 1 : 0;
        return count;
    };

    for (auto* shown : { (juce::Component*) &layer, (juce::Component*) &strip })
    {
        const auto labels = shown->getBounds().removeFromBottom (20);
        EXPECT_GT (writtenIn (labels.withLeft (845).withWidth (60)), 0) << "9.00 s";
        EXPECT_EQ (writtenIn (labels.withLeft (935)), 0) << "no piece of 10.00 s";
    }
}
