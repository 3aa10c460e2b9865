// The gesture layer's navigate tool, wheel, drops and play line, and the canvas holder around it:
// its layout, start marker and playhead timer.
#include "CanvasTestSupport.h"
#include "support/ProgramRun.h"

namespace
{
// Compares the four parts one by one, so a failure names the part that is off and float rounding
// stays within the tolerance. For a visible area, x is the first second, width the seconds shown,
// y the lowest midics and height the midics shown.
void expectLayerArea (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 1.0e-3f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// Holds no mouse button; a press with Ctrl adds the left button through withFlags.
const juce::ModifierKeys ctrlKey (juce::ModifierKeys::ctrlModifier);
} // namespace

using GestureLayer = CanvasFixture;
using Canvas = CanvasFixture;

TEST_F (GestureLayer, NavigateDragPansBeyondTwoPixelsAndTheHolderFollows)
{
    ScribtoneApp::setCurrentTool (1);
    layer.setVisibleArea ({ 10.0f, 40.0f, 10.0f, 40.0f });

    // The view shows 10 s over 1000 px, so one second is 100 px. The first drag moves just 2 px
    // across and must leave the view where it is.
    mouse.press ({ 500, 200 });
    mouse.drag ({ 502, 201 });
    expectLayerArea (layer.getVisibleArea(), { 10, 40, 10, 40 });
    // 100 px to the right pull the view back by 1 s, from 10 to 9. The pointer is at y 200 again,
    // so the pitch range stays.
    mouse.drag ({ 600, 200 });
    mouse.release ({ 600, 200 });
    expectLayerArea (layer.getVisibleArea(), { 9, 40, 10, 40 });
    expectLayerArea (canvas.getVisibleArea(), { 9, 40, 10, 40 });

    // Releasing every modifier key mid-drag drops the press anchor: the rest of the drag does nothing.
    mouse.press ({ 500, 200 });
    layer.modifierKeysChanged ({});
    mouse.drag ({ 700, 200 });
    mouse.release ({ 700, 200 });
    expectLayerArea (layer.getVisibleArea(), { 9, 40, 10, 40 });
}

TEST_F (GestureLayer, CtrlDragZoomsAroundThePressPoint)
{
    ScribtoneApp::setCurrentTool (1);
    layer.setVisibleArea ({ 10.0f, 40.0f, 10.0f, 40.0f });
    layer.modifierKeysChanged (ctrlKey);

    // x 500 is halfway across the 10 s from 10, so this is 15 s. The time is taken before the
    // press to compare it with the time under the same pixel after the zoom.
    const auto pressedTime = layer.xToTime (500);
    mouse.press ({ 500, 200 }, ctrlKey.withFlags (juce::ModifierKeys::leftButtonModifier));
    // Ten moves of 10 px away from the press point, as a hand would make them, each narrowing the
    // view a little.
    for (float x = 510; x <= 600; x += 10)
        mouse.drag ({ x, 200 });
    const auto narrower = layer.getVisibleArea();
    EXPECT_LT (narrower.getWidth(), 10.0f);
    EXPECT_GE (narrower.getWidth(), 3.0f);
    EXPECT_NEAR (layer.xToTime (500), pressedTime, 0.02f) << "the press point keeps its place";

    // Going back towards the press point widens the view again. The loop ends at 510, still right
    // of the press at 500, so that crossing is tried on its own below.
    for (float x = 590; x >= 510; x -= 10)
        mouse.drag ({ x, 200 });
    EXPECT_GT (layer.getVisibleArea().getWidth(), narrower.getWidth());

    // Crossing back over the press point stops the zoom.
    const auto beforeCrossing = layer.getVisibleArea();
    mouse.drag ({ 400, 200 });
    expectLayerArea (layer.getVisibleArea(), beforeCrossing);
    mouse.release ({ 400, 200 });

    // Far more zooming than the limit needs. The width is then compared exactly, because it must
    // be held at 3 s and not merely come near it.
    for (int i = 0; i < 200; ++i)
    {
        mouse.press ({ 500, 200 }, ctrlKey.withFlags (juce::ModifierKeys::leftButtonModifier));
        mouse.drag ({ 505, 200 });
        mouse.drag ({ 900, 200 });
        mouse.release ({ 900, 200 });
        layer.modifierKeysChanged (ctrlKey);
    }
    EXPECT_EQ (layer.getVisibleArea().getWidth(), 3.0f) << "never below 3 s";
}

TEST_F (GestureLayer, WheelZoomsBothLayersAroundThePointer)
{
    layer.setVisibleArea ({ 0.0f, lowestPitchMidics, 20.0f, highestPitchMidics - lowestPitchMidics });
    auto& parameters = *canvas.getDisplayPluginParam();
    parameters.setVisibleArea ({ 0.0f, 0.0f, 20.0f, 1.0f });

    // The value-initialised struct leaves the other wheel fields at zero, so deltaY alone decides
    // the zoom.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    layer.mouseWheelMove (mouse.eventFor (layer, { 500, 200 }, {}), wheel);

    // The wheel halves both ranges around the pointer. x 500 is 10 s, so 20 s become 10 s from 5
    // to 15; y 200 is the middle of the 400 px, so half of the pitch range is left around its
    // centre.
    expectLayerArea (layer.getVisibleArea(), { 5, 47.3157f, 10, 31.9316f });
    expectLayerArea (canvas.getVisibleArea(), layer.getVisibleArea());
    // The parameter strip shares only the time zoom: its vertical range stays 0 to 1.
    expectLayerArea (parameters.getVisibleArea(), { 5, 0, 10, 1 });

    // A wheel over the start marker zooms the layers too, so the marker stays on their grid.
    canvas.setPlayheadStartTime (6.0f);
    const auto markerAt = canvas.getStartMarker().getBoundsInParent().getCentre().toFloat();
    // The event goes to the holder here, not to the layer, and halves the 10 s once more.
    canvas.mouseWheelMove (mouse.eventFor (canvas, markerAt, {}), wheel);
    EXPECT_NEAR (layer.getVisibleArea().getWidth(), 5.0f, 1e-3);
    // 5 s over 1000 px make 200 px a second, so the marker's left edge must be its distance from
    // the view's start times 200.
    EXPECT_EQ (canvas.getStartMarker().getX(), (int) ((6.0f - layer.getVisibleArea().getX()) * 200.0f));
}

TEST_F (GestureLayer, DropsCopyGesturesAndGroupsOrSayOops)
{
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;
    juce::Component source;
    auto* original = drawSpan (2.0f, 3.0f, 50.0f, 70.0f);
    original->setGroup (4);
    // Drawing and grouping are forgotten, so the undo further down can meet only what the drops
    // record.
    undo.clearUndoHistory();

    // Group 0, a group that is no number and an id that fits no gesture: each has a known prefix
    // but nothing to copy, so no gesture and no message may come of it.
    for (auto nothing : { "%group:0", "%group:abc", "%gesture:0123" })
        layer.itemDropped (SourceDetails (juce::String (nothing), &source, { 500, 200 }));
    EXPECT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_TRUE (messages.empty());

    layer.itemDropped (SourceDetails ("%gesture:" + original->getUuidText(), &source, { 500, 200 }));
    ASSERT_EQ (hub.getGestureComponents().size(), 2);
    auto* copy = hub.getGestureComponents()[1];
    // The drop's x sets the start of the copy: 500 px at 100 px a second is 5 s.
    EXPECT_NEAR (property (copy, IDs::CueTime), 5.0, 1e-5);
    // The middle of the original's 50 to 70 midics is kept.
    EXPECT_NEAR (copy->getCentreMidics(), 60.0, 1e-5);
    EXPECT_EQ (copy->getParentComponent(), &layer);

    // A group dropped over the start marker lands on the gesture layer all the same.
    canvas.setPlayheadStartTime (8.0f);
    // Gives the group drop a transaction of its own, so that one undo takes back this drop and
    // leaves the single copy made before.
    undo.beginNewTransaction();
    canvas.itemDropped (SourceDetails (juce::String ("%group:4"), &source, canvas.getStartMarker().getBounds().getCentre()));
    // The first copy kept group 4, so the group now has two members and dropping it adds two more.
    ASSERT_EQ (hub.getGestureComponents().size(), 4);
    for (auto* gesture : hub.getGestureComponents())
    {
        EXPECT_EQ (gesture->getParentComponent(), &layer);
        EXPECT_TRUE (gesture->isVisible());
    }
    // The copies form a new group, numbered 1, and do not join group 4.
    EXPECT_EQ (hub.getGestureComponents()[3]->getGroup(), 1);

    undo.beginNewTransaction();
    undo.undo();
    EXPECT_EQ (hub.getGestureComponents().size(), 2);

    // Text with neither the gesture nor the group prefix is the case that does bring up a message.
    layer.itemDropped (SourceDetails (juce::String ("/home/someone/sound.wav"), &source, { 500, 200 }));
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, "Oops!");

    layer.filesDropped ({ "/home/someone/sound.wav" }, 500, 200);
    EXPECT_EQ (hub.getGestureComponents().size(), 2);
}

TEST_F (GestureLayer, ShowGestureBringsItIntoView)
{
    auto* near = drawSpan (2.0f, 3.0f, 50.0f, 70.0f);
    auto* far = drawSpan (120.0f, 4.0f, 60.0f, 70.0f);

    // This gesture is in sight already, so the view must not move.
    layer.showGesture (*near);
    expectLayerArea (layer.getVisibleArea(), { 0, 40, 10, 40 });

    layer.showGesture (*far);
    // The view leaves the gesture's own size free on every side: 4 s before and after 120..124
    // give 116..128, and 10 midics below and above 60..70 give 50..80.
    expectLayerArea (layer.getVisibleArea(), { 116, 50, 12, 30 });

    layer.showAllGestures();
    // All gestures together span 2 to 124 s. The view starts 1 s before them, ends 2 s after them
    // at 126, and takes in the whole pitch range.
    expectLayerArea (layer.getVisibleArea(), { 1, lowestPitchMidics, 125, highestPitchMidics - lowestPitchMidics });
}

TEST_F (GestureLayer, PaintsThePlayLine)
{
    layer.setPlayheadTime (4.0f);
    const auto picture = layer.createComponentSnapshot (layer.getLocalBounds());
    // 4 s lie at x 400, which is the first column of the line; the column before it must not have
    // its colour.
    EXPECT_EQ (picture.getPixelAt (400, 100), juce::Colour (0xffffa500));
    EXPECT_NE (picture.getPixelAt (399, 100), juce::Colour (0xffffa500));
}

namespace
{
/** The pixels of `area` in `picture` of exactly `colour`. */
int pixelsOf (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    // The right and bottom edges are left out, as in juce::Rectangle, and an empty area counts 0.
    // Blended edge pixels of a text differ from the exact colour and are not counted.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += picture.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

/** What the layer paints of its own, without its children. */
juce::Image layerAlone (juce::Component& layer)
{
    // A software image keeps its pixels in memory, where getPixelAt can read them. Calling paint
    // directly draws no child components, which a component snapshot would include.
    juce::Image picture (juce::Image::RGB, layer.getWidth(), layer.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    layer.paint (g);
    return picture;
}
} // namespace

TEST_F (GestureLayer, LabelsAreWrittenOnlyWhereNoGestureIs)
{
    // A gesture over the first two seconds and 58..62 midics covers the labels' column there
    // (its frame: x 0..210, y 170..210); the time labels under a low gesture go too.
    auto* high = drawSpan (0.0f, 2.0f, 58.0f, 62.0f);
    auto* low = drawSpan (4.0f, 3.0f, 40.5f, 42.0f);
    pumpMessages();
    const auto white = juce::Colour (0xffffffff);
    const auto column = juce::Rectangle<int> (0, 0, DisplayGestures::pitchLabelsRight, 400);

    auto picture = layerAlone (layer);
    // The bounds are drawn in by 2 px, so labels touching the gesture's edge do not count.
    EXPECT_EQ (pixelsOf (picture, column.getIntersection (high->getBounds().reduced (2)), white), 0);
    EXPECT_EQ (pixelsOf (picture, juce::Rectangle<int> (0, 380, 1000, 20).getIntersection (low->getBounds().reduced (2)), white), 0);
    EXPECT_GT (pixelsOf (picture, column.withTrimmedTop (230), white), 0) << "the labels below the gesture stay";
    // The low gesture ends at 7 s, x 700, so the area from 800 on is clear of it.
    EXPECT_GT (pixelsOf (picture, { 800, 380, 200, 20 }, white), 0) << "the time labels right of it stay";

}

//==============================================================================
TEST_F (Canvas, LayersTileTheHolder)
{
    // The strip takes the lowest 250 px of the 650 and the gesture layer the 400 above.
    EXPECT_EQ (canvas.getDisplayPluginParam()->getBounds(), juce::Rectangle<int> (0, 400, 1000, 250));
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (0, 0, 1000, 400));

    // With less height than the strip's 250 px, the strip takes it all and the gesture layer
    // shrinks to nothing.
    canvas.setSize (1000, 200);
    EXPECT_EQ (canvas.getDisplayPluginParam()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 200));
    EXPECT_EQ (layer.getHeight(), 0);
}

TEST_F (Canvas, ANewCanvasShowsTheFirstTwentyFiveSecondsAndTheWholePitchRange)
{
    // A holder of its own, because the fixture's canvas need not show the view it was built with.
    DisplayArea fresh (hub, player);
    expectLayerArea (fresh.getVisibleArea(), { 0, lowestPitchMidics, 25, highestPitchMidics - lowestPitchMidics });
    expectLayerArea (fresh.getDisplayGestures()->getVisibleArea(), fresh.getVisibleArea());
}

TEST_F (Canvas, ThePlayheadPagesWithThePlayTimeAndStopsAtTheEnd)
{
    // Sets the sample rate first, as the positions below are given in samples and turned into
    // seconds at 48000 a second.
    player.prepareToPlay (512, 48000.0);
    // Calls followPlayback by hand after each move, so the test need not wait for the timer.
    auto playAt = [&] (double seconds)
    {
        player.setPlayState (SoundsPlayer::playing);
        player.setPlayPosition ((juce::int64) (seconds * 48000.0));
        canvas.followPlayback();
    };

    layer.setVisibleArea ({ 10.0f, 40.0f, 25.0f, 40.0f });
    playAt (2.0);
    // 2 s lie before the view. A whole page back from 10 s would start at -15, and the view stops
    // at 0.
    expectLayerArea (layer.getVisibleArea(), { 0, 40, 25, 40 });
    EXPECT_EQ (layer.getPlayheadTime(), 2.0f);

    layer.setVisibleArea ({ 10.0f, 40.0f, 25.0f, 40.0f });
    playAt (20.0);
    expectLayerArea (layer.getVisibleArea(), { 10, 40, 25, 40 });
    playAt (40.0);
    // 40 s lie past the view's end at 35, so the next page starts there with the same width. 20 s
    // were inside 10..35 and moved nothing.
    expectLayerArea (layer.getVisibleArea(), { 35, 40, 25, 40 });
    expectLayerArea (canvas.getVisibleArea(), { 35, 40, 25, 40 });
    EXPECT_NEAR (canvas.getDisplayPluginParam()->getVisibleArea().getX(), 35.0f, 1e-4);

    // An hour is where the piece ends, so following stops the player itself.
    playAt (3600.0);
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);

    // Stopped, the timer leaves the view alone.
    layer.setVisibleArea ({ 100.0f, 40.0f, 25.0f, 40.0f });
    player.setPlayPosition (0);
    canvas.followPlayback();
    expectLayerArea (layer.getVisibleArea(), { 100, 40, 25, 40 });
}

TEST_F (Canvas, ThePlayheadFollowsTheEngineByItselfWhileItPlaysAndNothingRunsOtherwise)
{
    player.prepareToPlay (512, 48000.0);
    // Only moves the position and handles messages for up to 2 s; followPlayback is not called, so
    // the canvas must catch up by itself. The exact comparison holds because the seconds used are
    // whole numbers of samples.
    const auto followsTo = [&] (float seconds)
    {
        player.setPlayPosition ((juce::int64) (seconds * 48000.0f));
        return waitUntil (2000, [&] { pumpMessages (5); return layer.getPlayheadTime() == seconds; });
    };

    EXPECT_FALSE (canvas.isFollowingPlayback());
    player.setPlayState (SoundsPlayer::playing);
    EXPECT_TRUE (canvas.isFollowingPlayback());
    EXPECT_TRUE (followsTo (2.0f));
    EXPECT_TRUE (followsTo (3.5f));

    // The helper tone over the playing piece keeps it playing.
    player.startHelperTone (440.0, 0.1);
    EXPECT_TRUE (canvas.isFollowingPlayback());
    EXPECT_TRUE (followsTo (4.0f));
    player.stopHelperTone();

    player.setPlayState (SoundsPlayer::stopped);
    EXPECT_FALSE (canvas.isFollowingPlayback());
    player.startHelperTone (440.0, 0.1);
    EXPECT_FALSE (canvas.isFollowingPlayback()) << "the tone alone is no playing";
    player.stopHelperTone();
    player.setPlayState (SoundsPlayer::stopped);

    // Stopped, a move of the position (a rewind, Return, the start marker) shows at once.
    player.setPlayTimeSeconds (7.0);
    // No messages are handled between the move and this check, so the layer must be told within
    // the call itself.
    EXPECT_EQ (layer.getPlayheadTime(), 7.0f);
    player.setPlayPosition (0);
    EXPECT_EQ (layer.getPlayheadTime(), 0.0f);
    EXPECT_FALSE (canvas.isFollowingPlayback());
}

TEST_F (Canvas, TheStartMarkerTakesPressesOnItsLineAndHandleOnly)
{
    layer.setVisibleArea ({ 10.0f, 40.0f, 25.0f, 40.0f });
    canvas.setPlayheadStartTime (9.5f);
    EXPECT_TRUE (canvas.getStartMarker().isVisible());
    // 25 s over 1000 px make 40 px a second, so half a second before the view is -20 px, with part
    // of the handle still in sight. At 8.9 s it is -44 px and wholly outside, so the marker is
    // hidden.
    EXPECT_EQ (canvas.getStartMarker().getX(), -20);
    canvas.setPlayheadStartTime (8.9f);
    EXPECT_FALSE (canvas.getStartMarker().isVisible());

    canvas.setPlayheadStartTime (10.0f);
    auto& marker = canvas.getStartMarker();
    // The marker's left edge is at x 0. Its thin line takes the press at x 2, x 20 beside the line
    // falls through to the layer, and near the bottom the wider handle takes x 20 too.
    EXPECT_EQ (&mouse.componentAt ({ 2, 100 }), &marker);
    EXPECT_EQ (&mouse.componentAt ({ 20, 100 }), &layer);
    EXPECT_EQ (&mouse.componentAt ({ 20, 645 }), &marker);
}

TEST_F (Canvas, DraggingTheStartMarkerMovesThePlayPosition)
{
    player.prepareToPlay (512, 48000.0);
    layer.setVisibleArea ({ 0.0f, 40.0f, 25.0f, 40.0f });
    canvas.setPlayheadStartTime (0.0f);

    // The press is on the handle at the bottom; holding it puts the player in a state of its own
    // until the release.
    mouse.press ({ 2, 640 });
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::startMarkerHeld);
    mouse.drag ({ 300, 630 });
    mouse.drag ({ 500, 100 });
    // The time is that under the pointer, 500 px / 40 = 12.5 s. The 498 px moved since the press
    // would give 12.45.
    EXPECT_NEAR (canvas.getPlayheadStartTime(), 12.5, 1e-4);
    // The pointer went up by 540 px, but the marker moves only sideways.
    EXPECT_EQ (canvas.getStartMarker().getY(), 0);
    EXPECT_EQ (player.getPlayPosition(), (juce::int64) (12.5 * 48000.0));
    mouse.release ({ 500, 100 });

    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);
    EXPECT_EQ (player.getPlayPosition(), (juce::int64) (12.5 * 48000.0));

    // The marker stays at least half its handle inside the canvas.
    mouse.press ({ 502, 640 });
    mouse.drag ({ 5000, 640 });
    mouse.release ({ 5000, 640 });
    EXPECT_EQ (canvas.getStartMarker().getRight(), 1000 + 15);
}

TEST_F (GestureLayer, ProjectsWithFarOffGesturesAndLongPiecesArePaintedAndPlaced)
{
    // Gestures as a file may hold them: outside the pitch range, at the end of an hour, and one of
    // absurd numbers; all are placed and painted, and show-all keeps the view within an hour.
    auto tree = [] (double cue, double length, double low, double high)
    {
        juce::ValueTree gesture (IDs::Gesture);
        gesture.setProperty (IDs::UUID, juce::Uuid().toString(), nullptr);
        gesture.setProperty (IDs::GestureSynthMethod, "BasicOscillator", nullptr);
        gesture.setProperty (IDs::OriginalFile, "Basic/Sine.txt", nullptr);
        gesture.setProperty (IDs::OriginalLocation, "Synth", nullptr);
        gesture.setProperty (IDs::CueTime, cue, nullptr);
        gesture.setProperty (IDs::CueLength, length, nullptr);
        gesture.setProperty (IDs::MinMidics, low, nullptr);
        gesture.setProperty (IDs::MaxMidics, high, nullptr);
        return gesture;
    };

    for (const auto& t : { tree (1.0, 2.0, -40.0, -20.0), tree (2.0, 3.0, 150.0, 400.0), tree (3590.0, 10.0, 50.0, 60.0),
                           tree (1.0e12, 1.0e12, -1.0e12, 1.0e12) })
        hub.getGesturesTree().appendChild (t, &undo);
    pumpMessages();
    ASSERT_EQ (hub.getGestureComponents().size(), 4);

    layer.showAllGestures();
    pumpMessages();
    // The gesture of absurd numbers would otherwise stretch the view without end.
    EXPECT_LE (layer.getVisibleArea().getWidth(), 3600.0f);
    for (auto* gesture : hub.getGestureComponents())
        EXPECT_EQ (gesture->getParentComponent(), &layer);

    juce::Image picture (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (picture);
    canvas.paintEntireComponent (g, true);

    // Paging at the end of an hour, and a lasso over the whole layer.
    layer.setVisibleArea ({ 3585.0f, 40.0f, 25.0f, 40.0f });
    pumpMessages();
    canvas.paintEntireComponent (g, true);
    mouse.dragAlong ({ 5, 5 }, { 995, 395 });
    // The view shows 3585 to 3610 s and 40 to 80 midics, where only the gesture from 3590 to 3600
    // s lies.
    EXPECT_EQ (layer.getLassoSelection().getNumSelected(), 1);

    // What is written is read back as it was.
    const juce::TemporaryFile file (".zebxml");
    // A deep copy, because loading replaces what the document's tree holds. The values are
    // compared exactly below, so saving must not round even 1.0e12.
    const auto before = hub.getGesturesTree().createCopy();
    ASSERT_TRUE (hub.saveProject (file.getFile()));
    ASSERT_TRUE (hub.loadProject (file.getFile()).opened);
    pumpMessages();
    ASSERT_EQ (hub.getGesturesTree().getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
        for (auto property : { IDs::CueTime, IDs::CueLength, IDs::MinMidics, IDs::MaxMidics })
            EXPECT_EQ ((double) hub.getGesturesTree().getChild (i)[property], (double) before.getChild (i)[property])
                << i << " " << property.toString();
}

TEST_F (GestureLayer, TwoThousandGesturesArePaintedLassoedSavedAndReadBack)
{
    // All of them inside the view, frames included.
    const int nonGestureChildren = layer.getNumChildComponents();
    for (int i = 0; i < 2000; ++i)
    {
        // The last gesture starts at 0.5 + 1999 * 0.004 = 8.496 s and ends 1 s later, and pitches
        // run from 45 to 70, so the lasso can reach them all.
        const float start = 0.5f + 0.004f * (float) i, pitch = 45.0f + (float) (i % 25);
        juce::Array<juce::Point<float>> points;
        for (const auto p : { juce::Point<float> (start, pitch), { start + 0.5f, pitch + 1.0f }, { start + 1.0f, pitch } })
            points.add (p);
        hub.createGesture (sine(), points);
    }
    pumpMessages();
    ASSERT_EQ (hub.getGestureComponents().size(), 2000);
    EXPECT_EQ (layer.getNumChildComponents(), 2000 + nonGestureChildren);

    juce::Image picture (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (picture);
    canvas.paintEntireComponent (g, true);

    // The lasso starts right of the start marker's line at 0 s, which takes presses of its own.
    mouse.dragAlong ({ 5, 5 }, { 999, 399 });
    EXPECT_EQ (layer.getLassoSelection().getNumSelected(), 2000);

    const juce::TemporaryFile file (".zebxml");
    ASSERT_TRUE (hub.saveProject (file.getFile()));
    ASSERT_TRUE (hub.loadProject (file.getFile()).opened);
    pumpMessages();
    EXPECT_EQ (hub.getGestureComponents().size(), 2000);
}
