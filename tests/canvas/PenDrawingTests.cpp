// The freehand and point-by-point pens, driven by mouse sequences on the canvas.
#include "CanvasTestSupport.h"
#include "document/GestureTestSupport.h"

namespace
{
// Adds the checks on a finished stroke to the canvas fixture. The expected numbers follow from the
// view the tests start with: 100 px make a second and 10 px a midic, with 60 midics at y 200 and
// pitch rising upwards. So a press at (100, 200) means 1 s at 60 midics, and y 210 means 59.
struct PenFixture : CanvasFixture
{
    // Null for several gestures as well as for none, so a stroke that left two behind fails the
    // caller's null check.
    Gesture* onlyGesture() const
    {
        return hub.getGestureComponents().size() == 1 ? hub.getGestureComponents().getFirst() : nullptr;
    }

    // `pitchPoints` are fractions of the gesture's own box: time from 0 at the cue to 1 at its
    // end, pitch from 0 at `low` to 1 at `high`.
    void expectGesture (Gesture* gesture, double cue, double length, double low, double high,
                        const std::vector<std::pair<double, double>>& pitchPoints)
    {
        // Leaves this helper alone, not the calling test, whose later lines still run.
        ASSERT_NE (gesture, nullptr);
        EXPECT_NEAR (property (gesture, IDs::CueTime), cue, 1e-5);
        EXPECT_NEAR (property (gesture, IDs::CueLength), length, 1e-5);
        EXPECT_NEAR (property (gesture, IDs::MinMidics), low, 1e-5);
        EXPECT_NEAR (property (gesture, IDs::MaxMidics), high, 1e-5);
        expectPointsNear (storedPoints (gesture->getState().getChildWithName (IDs::Pitch)), pitchPoints, 1e-5);
        // The finished gesture has to sit on the layer and be visible, besides being in the
        // document.
        EXPECT_EQ (gesture->getParentComponent(), &layer);
        EXPECT_TRUE (gesture->isVisible());
    }
};
} // namespace

TEST_F (PenFixture, FreehandStrokeKeepsPointsThatMoveForwardAtLeastFourPixelsApart)
{
    ScribtoneApp::setCurrentTool (2);
    // A value that the recount cannot give for a single gesture, so the wait for 1 at the end
    // proves that a count took place.
    player.setPolyphony (7);

    mouse.press ({ 100, 200 });
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::toneOnly) << "the helper tone sounds while the pen draws";

    // (102, 200) is 2 px from the press and (103, 150) goes back behind x 104, so both are
    // dropped. The press and three drags remain.
    for (auto p : { juce::Point<float> (102, 200), { 104, 190 }, { 103, 150 }, { 110, 180 }, { 120, 210 } })
        mouse.drag (p);
    EXPECT_TRUE (layer.getPenStroke().drawing);
    EXPECT_EQ (layer.getPenStroke().points.size(), 4);
    mouse.release ({ 120, 210 });

    EXPECT_FALSE (layer.getPenStroke().drawing);
    // The kept points span x 100 to 120, which is 0.2 s, and y 210 to 180, which is 59 to 62
    // midics. The second point, (104, 190), becomes 4 / 20 = 0.2 in time and (61 - 59) / 3 = 2 / 3
    // in pitch.
    expectGesture (onlyGesture(), 1.0, 0.2, 59.0, 62.0, { { 0.0, 1.0 / 3.0 }, { 0.2, 2.0 / 3.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    // The count changes while messages run, not within the release, hence the wait.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return player.getPolyphony() == 1; })) << "the polyphony counts the new gesture";
}

TEST_F (PenFixture, FreehandNeedsThreePointsAndEndsThirtyFiveSecondsAfterItsStart)
{
    ScribtoneApp::setCurrentTool (2);

    struct Case { std::vector<juce::Point<float>> drags; bool makesGesture; };
    const Case cases[] = {
        { { { 90, 200 }, { 80, 200 }, { 50, 210 } }, false },   // right to left: only the first point
        { { { 110, 200 } }, false },                             // two points
        { { { 110, 200 }, { 120, 205 } }, true },                // exactly three
    };
    for (const auto& c : cases)
    {
        mouse.press ({ 100, 200 });
        for (auto p : c.drags)
            mouse.drag (p);
        // Released where the last drag ended, so that the release brings no new position into the
        // stroke.
        mouse.release (c.drags.back());
        EXPECT_EQ (hub.getGestureComponents().size(), c.makesGesture ? 1 : 0);
        // Each case starts from an empty document, so the size above counts its own stroke alone.
        hub.removeAllGestures();
    }

    // 10 px a second: the stroke from x 10 to 400 stops growing at 350 px, 34 s after its start.
    layer.setVisibleArea ({ 0.0f, 40.0f, 100.0f, 40.0f });
    mouse.press ({ 10, 200 });
    for (int x = 20; x <= 400; x += 10)
        mouse.drag ({ (float) x, 200 });
    mouse.release ({ 400, 200 });
    ASSERT_NE (onlyGesture(), nullptr);
    // The drag to x 360 would lie exactly 35 s after the start and is no longer kept. The last
    // point is x 350: (350 - 10) / 10 = 34 s.
    EXPECT_NEAR (property (onlyGesture(), IDs::CueLength), 34.0, 1e-4);
}

TEST_F (PenFixture, PointByPointVerticesAreTheClicksAndTheDoubleClick)
{
    ScribtoneApp::setCurrentTool (3);
    player.setPolyphony (5);

    mouse.press ({ 100, 200 });
    mouse.release ({ 100, 200 });
    EXPECT_TRUE (layer.isDrawingPointByPoint());
    // Moves the rubber band to the place of the next click, as a real pointer would before
    // pressing there.
    mouse.move ({ 200, 100 });
    mouse.click ({ 200, 100 });
    mouse.move ({ 300, 300 });
    mouse.doubleClick ({ 300, 300 });

    EXPECT_FALSE (layer.isDrawingPointByPoint());
    // The heights 200, 100 and 300 are 60, 70 and 50 midics, so the first vertex lies at (60 - 50)
    // / 20 = 0.5 of the range. The double click adds one vertex, not two.
    expectGesture (onlyGesture(), 1.0, 2.0, 50.0, 70.0, { { 0.0, 0.5 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return player.getPolyphony() == 1; })) << "the polyphony counts the new gesture";
}

TEST_F (PenFixture, PointByPointWithShiftIsFlatAndNeverGoesBackInTime)
{
    ScribtoneApp::setCurrentTool (3);

    mouse.click ({ 100, 200 });
    // The layer is told of the key directly, since the synthetic mouse carries modifiers just with
    // its own events.
    layer.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    mouse.move ({ 200, 120 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (layer.getPenStroke().points.getLast(), juce::Point<int> (200, 200)) << "the rubber band keeps the height";
    mouse.click ({ 200, 120 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    layer.modifierKeysChanged ({});

    // A click left of the last vertex lands one pixel right of it.
    mouse.click ({ 150, 260 });
    EXPECT_EQ (layer.getPenStroke().points.getLast(), juce::Point<int> (202, 260));

    mouse.move ({ 400, 260 });
    mouse.doubleClick ({ 400, 260 });
    const auto vertices = storedPoints (onlyGesture()->getState().getChildWithName (IDs::Pitch));
    // Three clicks and the double click make one vertex each, the click that went back in time
    // included.
    ASSERT_EQ (vertices.size(), 4u);
    // Had the Shift click kept the pointer's y of 120, the highest pitch would be 68.
    EXPECT_NEAR (property (onlyGesture(), IDs::MaxMidics), 60.0, 1e-5) << "the Shift segment stays at 60";
}

TEST_F (PenFixture, AStrokeWithoutDurationMakesNoGesture)
{
    ScribtoneApp::setCurrentTool (3);
    mouse.click ({ 100, 200 });
    mouse.move ({ 100, 300 });
    // The end lies straight below the start, 10 midics lower but at the same time, so the stroke's
    // length is zero.
    mouse.doubleClick ({ 100, 300 });

    EXPECT_TRUE (hub.getGestureComponents().isEmpty());
    EXPECT_FALSE (layer.isDrawingPointByPoint());
    // Point times are stored as fractions of the length, and 0 / 0 would put a NaN into the
    // document.
    EXPECT_FALSE (hub.getDocumentTree().toXmlString().containsIgnoreCase ("nan"));
}

TEST_F (PenFixture, PointByPointVerticesStayWhereTheyWereDrawnWhenTheViewZooms)
{
    ScribtoneApp::setCurrentTool (3);
    mouse.click ({ 100, 200 });                                  // 1 s, 60 midics
    layer.setVisibleArea ({ 0.0f, 40.0f, 20.0f, 40.0f });        // now 50 px a second
    mouse.move ({ 300, 100 });
    mouse.doubleClick ({ 300, 100 });                            // 6 s, 70 midics

    ASSERT_NE (onlyGesture(), nullptr);
    EXPECT_NEAR (property (onlyGesture(), IDs::CueTime), 1.0, 1e-5);
    // A first vertex held as a pixel would now be read at 100 / 50 = 2 s, giving a cue of 2 s and
    // a length of 4 s.
    EXPECT_NEAR (property (onlyGesture(), IDs::CueLength), 5.0, 1e-5);
}

TEST_F (PenFixture, ChangingTheToolEndsAStrokeAndItsTone)
{
    ScribtoneApp::setCurrentTool (3);
    mouse.click ({ 100, 200 });
    mouse.move ({ 200, 150 });
    EXPECT_TRUE (layer.isDrawingPointByPoint());

    ScribtoneApp::setCurrentTool (0);
    // The click with the other tool must not add a vertex or finish the stroke: the two points
    // drawn so far are dropped without a gesture.
    mouse.click ({ 500, 300 });
    EXPECT_FALSE (layer.isDrawingPointByPoint());
    EXPECT_FALSE (layer.getPenStroke().drawing);
    EXPECT_TRUE (hub.getGestureComponents().isEmpty());
}

TEST_F (PenFixture, WithoutASoundThePenSaysSoAndDrawsNothing)
{
    // A first stroke, then a press without a sound: its drag and release must not grow the old one.
    ScribtoneApp::setCurrentTool (2);
    mouse.dragAlong ({ 100, 200 }, { 200, 250 });
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    // The whole document as text, so that a change to the first gesture shows as well as an added
    // one.
    const auto before = hub.getDocumentTree().toXmlString();

    hub.setSelectedSound ({ "Basic/Missing.txt", ZebAssetManager::synthesis });
    mouse.dragAlong ({ 300, 200 }, { 500, 100 });

    // Asserted, since the next lines read the first message.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, "No valid sound selected");
    EXPECT_EQ (messages[0].second, "Please select a sound before drawing!");
    EXPECT_EQ (hub.getDocumentTree().toXmlString(), before);

    ScribtoneApp::setCurrentTool (3);
    mouse.click ({ 300, 200 });
    EXPECT_FALSE (layer.isDrawingPointByPoint());
    // The point-by-point pen reports the missing sound too, once for its click.
    EXPECT_EQ (messages.size(), 2u);
}

TEST_F (PenFixture, MutedTheToneStaysSilentButTheGestureIsMade)
{
    player.setMuted (true);
    ScribtoneApp::setCurrentTool (2);
    mouse.press ({ 100, 200 });
    // Compare the first test, where the same press without muting gives `toneOnly`.
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);
    mouse.drag ({ 150, 190 });
    mouse.drag ({ 200, 180 });
    mouse.release ({ 200, 180 });
    EXPECT_EQ (hub.getGestureComponents().size(), 1);
}

TEST_F (PenFixture, APenPressOnAGestureReachesTheLayer)
{
    auto* gesture = drawSpan (2.0f, 3.0f, 50.0f, 70.0f);
    ScribtoneApp::setCurrentTool (2);
    // The same spot is looked up under both tools. With a pen chosen the gesture lets the mouse
    // through, so that a stroke can begin on top of it.
    EXPECT_EQ (&mouse.componentAt ({ 300, 200 }), &layer);

    ScribtoneApp::setCurrentTool (0);
    EXPECT_EQ (&mouse.componentAt ({ 300, 200 }), gesture);
}

TEST_F (PenFixture, PointsNeedFourPixelsOfDistance)
{
    ScribtoneApp::setCurrentTool (2);
    mouse.press ({ 100, 200 });
    struct Step { juce::Point<float> drag; int points; };
    // Distance is measured in a straight line from the last kept point. (106, 202) is 2.8 px from
    // (104, 200) and is dropped, while (107, 204) is 5 px from it and is kept, though it is 3 px
    // further right. (107, 260) is far away but not further right, so it adds nothing.
    for (const auto& step : { Step { { 103, 200 }, 1 }, Step { { 104, 200 }, 2 }, Step { { 106, 202 }, 2 },
                              Step { { 107, 204 }, 3 }, Step { { 107, 260 }, 3 } })
    {
        mouse.drag (step.drag);
        EXPECT_EQ (layer.getPenStroke().points.size(), step.points) << step.drag.toString();
    }
    mouse.release ({ 107, 260 });

    // The point-by-point rubber band follows from 4 px on.
    ScribtoneApp::setCurrentTool (3);
    mouse.click ({ 300, 200 });
    mouse.move ({ 303, 200 });
    // Below 4 px the stroke holds the clicked vertex alone; from 4 px on the moving end counts as
    // a second point.
    EXPECT_EQ (layer.getPenStroke().points.size(), 1);
    mouse.move ({ 304, 200 });
    EXPECT_EQ (layer.getPenStroke().points.size(), 2);
}
