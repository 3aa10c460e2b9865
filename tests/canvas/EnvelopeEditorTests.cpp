#include <gtest/gtest.h>

#include "canvas/EnvelopeEditor.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "SyntheticMouse.h"

namespace
{
using EnvelopeType = EnvelopeEditor::EnvelopeType;

/** An active 220 × 120 editor (drawing area 10..210 × 10..110) over the points (0,0) and (1,1). */
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        envelope.addPoint (0.0, 0.0);
        envelope.addPoint (1.0, 1.0);
        editor.setSize (220, 120);
        editor.setEnvelope (&envelope);
        editor.setPassive (false);
        editor.addChangeListener (&edits);
    }

    ~EditorFixture() override { editor.removeChangeListener (&edits); }

    EnvelopeType envelope { EnvelopeType::linearMode };
    EnvelopeEditor editor { juce::Colour (0xffdb7093) };
    SyntheticMouse mouse { editor };
    ChangeCounter edits;
};

const auto ctrlPress = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST_F (EditorFixture, MappingsStayInsideTheDrawingArea)
{
    EXPECT_EQ (editor.timeToX (0.5), 110.0);
    EXPECT_EQ (editor.timeToX (7.0), 210.0);
    EXPECT_EQ (editor.valueToY (0.25), 85.0);
    EXPECT_EQ (editor.valueToY (20.0), 10.0);
    EXPECT_EQ (editor.xToTime (-5.0), 0.0);
    EXPECT_EQ (editor.xToTime (300.0), 1.0);
    EXPECT_EQ (editor.yToValue (-50.0), 1.0);
    EXPECT_EQ (editor.yToValue (500.0), 0.0);

    // picking is strictly within 16 px; the earlier point wins
    EXPECT_EQ (editor.pointIndexAt ({ 25.0, 110.0 }), 0);
    EXPECT_EQ (editor.pointIndexAt ({ 26.0, 110.0 }), -1);
    EXPECT_EQ (editor.pointIndexAt ({ 200.0, 15.0 }), 1);

    // a collapsed value range puts every value on the top edge
    editor.setValueRange (0.5, 0.5);
    EXPECT_EQ (editor.valueToY (0.9), 10.0);
    EXPECT_EQ (editor.yToValue (60.0), 0.5);
}

TEST_F (EditorFixture, OnlyAnActiveEditorTakesPressesNearItsCurve)
{
    EXPECT_TRUE (editor.hitTest (110, 67));    // the curve is at y 60 there
    EXPECT_FALSE (editor.hitTest (110, 68));
    EXPECT_FALSE (editor.hitTest (110, 52));

    editor.setPassive (true);
    EXPECT_FALSE (editor.hitTest (110, 60));

    editor.setEnvelope (nullptr);
    editor.setPassive (false);
    EXPECT_FALSE (editor.hitTest (110, 60));
}

TEST_F (EditorFixture, PressOnTheCurveInsertsAPointThatDragsWithinItsNeighbours)
{
    mouse.press ({ 110.0f, 60.0f });
    ASSERT_EQ (envelope.getNumPoints(), 3);
    EXPECT_EQ (editor.getDraggedPoint(), 1);
    EXPECT_EQ (envelope.getPoints()[1], std::make_pair (0.5, 0.5));

    // beyond the right and top edges: the top value, just before the last point's time
    mouse.drag ({ 300.0f, -50.0f });
    auto points = envelope.getPoints();
    EXPECT_EQ (points[1].second, 1.0);
    EXPECT_LT (points[1].first, 1.0);
    EXPECT_GT (points[1].first, 0.999999);

    mouse.drag ({ -40.0f, 500.0f });
    points = envelope.getPoints();
    EXPECT_GT (points[1].first, 0.0);
    EXPECT_LT (points[1].first, 1e-12);
    EXPECT_EQ (points[1].second, 0.0);

    mouse.release ({ -40.0f, 500.0f });
    EXPECT_EQ (editor.getDraggedPoint(), -1);
    pumpMessages();
    EXPECT_EQ (edits.count, 1);
}

TEST_F (EditorFixture, EndPointsKeepTheirTimes)
{
    mouse.press ({ 12.0f, 108.0f });
    ASSERT_EQ (editor.getDraggedPoint(), 0);
    mouse.drag ({ 150.0f, 35.0f });
    EXPECT_EQ (envelope.getPoints()[0], std::make_pair (0.0, 0.75));

    mouse.press ({ 210.0f, 10.0f });
    mouse.drag ({ 20.0f, 110.0f });
    EXPECT_EQ (envelope.getPoints()[1], std::make_pair (1.0, 0.0));
}

TEST_F (EditorFixture, PressesAwayFromTheCurveChangeNothing)
{
    mouse.press ({ 110.0f, 90.0f });
    EXPECT_EQ (envelope.getNumPoints(), 2);
    EXPECT_EQ (editor.getDraggedPoint(), -1);
    mouse.drag ({ 120.0f, 20.0f });
    EXPECT_EQ (envelope.getPoints()[1], std::make_pair (1.0, 1.0));

    editor.setPassive (true);
    mouse.press ({ 110.0f, 60.0f });
    EXPECT_EQ (envelope.getNumPoints(), 2);
}

TEST_F (EditorFixture, RemovingPointsKeepsTheEnds)
{
    envelope.addPoint (0.5, 0.5);

    // Ctrl on an end point: nothing removed, no drag
    mouse.press ({ 10.0f, 110.0f }, ctrlPress);
    EXPECT_EQ (envelope.getNumPoints(), 3);
    EXPECT_EQ (editor.getDraggedPoint(), -1);

    // a double-click on the last point removes nothing but still ends an edit
    mouse.doubleClick ({ 210.0f, 10.0f });
    EXPECT_EQ (envelope.getNumPoints(), 3);
    pumpMessages();
    EXPECT_EQ (edits.count, 1);

    mouse.press ({ 110.0f, 60.0f }, ctrlPress);
    EXPECT_EQ (envelope.getNumPoints(), 2);

    envelope.addPoint (0.25, 0.25);
    mouse.doubleClick ({ 60.0f, 85.0f });
    EXPECT_EQ (envelope.getNumPoints(), 2);
}

TEST (EnvelopeEditor, CurvesWithNothingToDrawAreInert)
{
    EnvelopeEditor editor;
    editor.setSize (220, 120);
    editor.setPassive (false);
    SyntheticMouse mouse (editor);

    // an empty curve reads 20.0, which would land on the top edge: nothing may be picked there
    EnvelopeType empty;
    editor.setEnvelope (&empty);
    EXPECT_FALSE (editor.hitTest (110, 10));
    mouse.press ({ 110.0f, 10.0f });
    EXPECT_EQ (empty.getNumPoints(), 0);

    // a single point at time 0: every time maps to the left edge and nothing is drawn
    EnvelopeType single;
    single.addPoint (0.0, 0.5);
    editor.setEnvelope (&single);
    EXPECT_EQ (editor.timeToX (0.7), 10.0);
    EXPECT_EQ (editor.xToTime (150.0), 0.0);
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
    for (int x = 0; x < picture.getWidth(); ++x)
        for (int y = 0; y < picture.getHeight(); ++y)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    // a gesture of length 0 is exactly as wide as the margins: no time axis, no NaN
    EnvelopeType curve;
    curve.addPoint (0.0, 0.2);
    curve.addPoint (1.0, 0.8);
    editor.setEnvelope (&curve);
    editor.setSize (20, 120);
    EXPECT_EQ (editor.xToTime (10.0), 0.0);
    EXPECT_TRUE (editor.hitTest (10, 90));
    mouse.press ({ 10.0f, 90.0f });
    mouse.drag ({ 10.0f, 60.0f });
    for (const auto& [t, v] : curve.getPoints())
        EXPECT_TRUE (std::isfinite (t) && std::isfinite (v));

    // the editor outlives its envelope and becomes inert
    {
        EnvelopeType shortLived;
        shortLived.addPoint (0.0, 0.5);
        shortLived.addPoint (1.0, 0.5);
        editor.setEnvelope (&shortLived);
    }
    EXPECT_EQ (editor.getEnvelope(), nullptr);
    EXPECT_FALSE (editor.hitTest (10, 60));
    mouse.press ({ 10.0f, 60.0f });
}

TEST (EnvelopeEditor, InteriorPointsStayStrictlyBetweenLargeNeighbourTimes)
{
    // Parameter curves span 3600 s, where adding epsilon to a time changes nothing.
    EnvelopeType curve;
    curve.addPoint (0.0, 0.5);
    curve.addPoint (1800.0, 0.5);
    curve.addPoint (3600.0, 0.5);

    EnvelopeEditor editor;
    editor.setSize (220, 120);
    editor.setEnvelope (&curve);
    editor.setPassive (false);
    SyntheticMouse mouse (editor);

    mouse.press ({ 110.0f, 60.0f });
    ASSERT_EQ (editor.getDraggedPoint(), 1);
    mouse.drag ({ 400.0f, 60.0f });
    EXPECT_LT (curve.getPoints()[1].first, 3600.0);
    mouse.drag ({ -400.0f, 60.0f });
    EXPECT_GT (curve.getPoints()[1].first, 0.0);
}

TEST (EnvelopeEditor, PaintsItsCurveAndItsPointsOnlyWhenActive)
{
    EnvelopeType curve;
    curve.addPoint (0.0, 0.0);
    curve.addPoint (1.0, 1.0);

    EnvelopeEditor editor (juce::Colour (0xffdb7093));
    editor.setSize (220, 120);
    editor.setEnvelope (&curve);
    editor.setCurveColour (juce::Colours::white);

    auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_GT (picture.getPixelAt (110, 60).getAlpha(), 0);       // on the line
    EXPECT_EQ (picture.getPixelAt (110, 100).getAlpha(), 0);      // away from it
    EXPECT_EQ (picture.getPixelAt (7, 112).getAlpha(), 0);        // no point marker while passive

    editor.setPassive (false);
    picture = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (picture.getPixelAt (7, 112), juce::Colour (0xffdb7093));

    // hold mode draws a staircase: flat at 0 until the last point's time
    EnvelopeType steps (EnvelopeType::holdMode);
    steps.addPoint (0.0, 0.0);
    steps.addPoint (1.0, 1.0);
    editor.setEnvelope (&steps);
    editor.setPassive (true);
    picture = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_GT (picture.getPixelAt (110, 110).getAlpha(), 0);
    EXPECT_EQ (picture.getPixelAt (110, 60).getAlpha(), 0);
}

TEST (EnvelopeEditor, TooltipNamesOnlyParameterCurves)
{
    EnvelopeEditor loose;
    EXPECT_EQ (loose.getTooltip(), juce::String());

    ParamEnvelopeEditor curve ({ "Track0_PluginGain_Param1", 0, 5, 1 }, 0.25f, 1);
    ASSERT_NE (curve.getPointEditor(), nullptr);
    EXPECT_EQ (curve.getPointEditor()->getTooltip(), "Track0_PluginGain_Param1");
}
