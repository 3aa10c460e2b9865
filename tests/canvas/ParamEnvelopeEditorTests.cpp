// Parameter curves on the parameter layer: where they lie, binding and releasing, drawing, moving
// and deleting points with the mouse, undo and redo, save and open, and curves whose plug-in or
// values went astray.
#include "ParameterStripTestSupport.h"

TEST (ParamEnvelopeEditor, ACurveSpansTheWholeProjectOverTheValueRange)
{
    using R = juce::Rectangle<float>;
    struct Case { R area; int width, height; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { { 0, 0, 25, 1 }, 1000, 250, { 10, 10, 143980, 230 } },
        { { 100, 0, 25, 1 }, 1000, 250, { -3990, 10, 143980, 230 } },
        { { 0, 0.5f, 25, 0.5f }, 1000, 250, { 10, 10, 143980, 480 } },     // the upper half shown
        { { 0, 0, 0, 1 }, 1000, 250, { 10, 10, 0, 230 } },                  // no duration
        { { 0, 0, 25, 0 }, 1000, 250, { 10, 10, 143980, 0 } },              // no span
        { { 0, 0, 3, 1 }, 1280, 250, { 10, 10, 1535980, 230 } },            // 3 s over 1280 px: 1.5 million px
    };
    for (const auto& c : cases)
        EXPECT_EQ (ParamEnvelopeEditor::boundsOnLayer (c.area, c.width, c.height, 0.0, 3600.0, 0.0, 1.0, 10), c.bounds)
            << c.area.toString();
}

TEST_F (ParameterStrip, BindingShowsAFlatCurveStoredAtOnceAndReleasingTakesItAway)
{
    auto& curve = bind (0.25f);
    EXPECT_EQ (curve.getParentComponent(), &layer);
    EXPECT_TRUE (curve.isVisible());
    EXPECT_EQ (curve.getBounds(), ParamEnvelopeEditor::boundsOnLayer (layer.getVisibleArea(), 1000, 250, 0.0, 3600.0, 0.0, 1.0, 10));
    EXPECT_EQ (curve.getBounds(), juce::Rectangle<int> (10, 10, 359980, 230));
    EXPECT_EQ (curve.getValueAt (1800.0), 0.25);
    EXPECT_EQ (curve.getPointEditor()->getTooltip(), "Gain");
    expectPointsNear (storedCurve(), { { 0.0, 0.25 }, { 3600.0, 0.25 } });
    EXPECT_EQ ((int) parameterTree()[IDs::PluginParamIsEditableByCurve], 2);

    hub.setParameterCurveState (address, 0.25f, false, false, 1);
    EXPECT_EQ (hub.getParamEditors().size(), 0);
    EXPECT_EQ (layer.getNumChildComponents(), 0);
    EXPECT_EQ ((int) parameterTree()[IDs::PluginParamIsEditableByCurve], 1);
}

TEST_F (ParameterStrip, PointsAreDrawnMovedAndDeletedWithTheMouse)
{
    auto& curve = bind (0.5f);
    auto* points = curve.getPointEditor();
    SyntheticMouse mouse (*points);

    // A click on the line inserts a point; the click alone (no drag) reaches the document.
    undo.beginNewTransaction();
    mouse.press (pixelOf (curve, 2.0, 0.5));
    mouse.release (pixelOf (curve, 2.0, 0.5));
    pumpMessages();
    ASSERT_EQ (curve.getEnvelope().getNumPoints(), 3);
    EXPECT_NEAR (curve.getEnvelope().getPoints()[1].first, 2.0, 0.01);
    expectPointsNear (storedCurve(), curve.getEnvelope().getPoints());

    // dragged up to 0.8, a little later
    undo.beginNewTransaction();
    mouse.press (pixelOf (curve, 2.0, 0.5));
    mouse.drag (pixelOf (curve, 3.0, 0.8));
    mouse.release (pixelOf (curve, 3.0, 0.8));
    pumpMessages();
    EXPECT_NEAR (curve.getValueAt (3.0), 0.8, 0.01);
    expectPointsNear (storedCurve(), curve.getEnvelope().getPoints());

    // Undo takes the curve back in the document and in what sounds; redo moves it again.
    undo.undo();
    pumpMessages();
    EXPECT_NEAR (curve.getValueAt (2.0), 0.5, 0.01);
    expectPointsNear (storedCurve(), curve.getEnvelope().getPoints());
    undo.redo();
    pumpMessages();
    EXPECT_NEAR (curve.getValueAt (3.0), 0.8, 0.01);

    // Ctrl and a press delete the point; the first and last points stay.
    undo.beginNewTransaction();
    mouse.press (pixelOf (curve, 3.0, 0.8), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    mouse.release (pixelOf (curve, 3.0, 0.8));
    pumpMessages();
    EXPECT_EQ (curve.getEnvelope().getNumPoints(), 2);
    expectPointsNear (storedCurve(), { { 0.0, 0.5 }, { 3600.0, 0.5 } });
    mouse.doubleClick (pixelOf (curve, 0.0, 0.5));
    pumpMessages();
    EXPECT_EQ (curve.getEnvelope().getNumPoints(), 2);

    undo.undo();
    pumpMessages();
    EXPECT_EQ (curve.getEnvelope().getNumPoints(), 3);
    EXPECT_EQ (storedCurve().size(), 3u);
}

TEST_F (ParameterStrip, OnlyTheSelectToolReachesTheCurve)
{
    auto& curve = bind (0.5f);
    const auto onLine = layer.getLocalPoint (curve.getPointEditor(), pixelOf (curve, 5.0, 0.5)).roundToInt();
    const auto offLine = onLine.translated (0, 40);

    for (int tool : { 1, 2, 3 })
    {
        ScribtoneApp::setCurrentTool (tool);
        EXPECT_EQ (layer.getComponentAt (onLine), &layer) << tool;
    }

    ScribtoneApp::setCurrentTool (0);
    EXPECT_EQ (layer.getComponentAt (onLine), curve.getPointEditor());
    EXPECT_EQ (layer.getComponentAt (offLine), &layer);
}

TEST_F (ParameterStrip, ACurveHiddenByTheHubStaysHiddenWhenTheViewMoves)
{
    auto& curve = bind (0.5f);
    hub.setParameterCurveState (address, 0.5f, true, false, 1);
    EXPECT_FALSE (curve.isVisible());
    EXPECT_EQ ((int) parameterTree()[IDs::PluginParamCurveIsVisible], 1);

    layer.setVisibleArea ({ 40.0f, 0.0f, 5.0f, 1.0f });
    pumpMessages();
    EXPECT_EQ (curve.getX(), -7990);   // placed for the new view, and still hidden
    EXPECT_FALSE (curve.isVisible());

    hub.setParameterCurveState (address, 0.5f, true, true, 1);
    EXPECT_TRUE (curve.isVisible());
}

TEST_F (ParameterStrip, CurvesSurviveSaveAndOpen)
{
    auto& curve = bind (0.5f);
    SyntheticMouse mouse (*curve.getPointEditor());
    mouse.press (pixelOf (curve, 4.0, 0.5));
    mouse.drag (pixelOf (curve, 4.0, 0.1));
    mouse.release (pixelOf (curve, 4.0, 0.1));
    pumpMessages();
    const auto drawn = curve.getEnvelope().getPoints();
    ASSERT_EQ (drawn.size(), 3u);

    tempFolder.createDirectory();
    const auto file = tempFolder.getChildFile ("curve.scribtone");
    ASSERT_TRUE (hub.saveProject (file));
    hub.setParameterCurveState (address, 0.5f, false, false, 1);
    ASSERT_EQ (hub.getParamEditors().size(), 0);

    ASSERT_TRUE (hub.loadProject (file).opened);
    ASSERT_EQ (hub.getParamEditors().size(), 1);
    auto* restored = hub.getParamEditors()[0];
    expectPointsNear (restored->getEnvelope().getPoints(), drawn);
    EXPECT_EQ (restored->getParentComponent(), &layer);
    EXPECT_TRUE (restored->isVisible());
    EXPECT_EQ (restored->getCurveTree().getParent(), hub.getParameterTree (address));

    // the restored curve is edited and stored like a new one
    SyntheticMouse again (*restored->getPointEditor());
    again.press (pixelOf (*restored, 4.0, 0.1));
    again.drag (pixelOf (*restored, 4.0, 0.9));
    again.release (pixelOf (*restored, 4.0, 0.9));
    pumpMessages();
    EXPECT_NEAR (restored->getValueAt (4.0), 0.9, 0.01);
    expectPointsNear (storedCurve(), restored->getEnvelope().getPoints());
}

TEST_F (ParameterStrip, ACurveWhosePluginWasRemovedKeepsItsPointsAndHarmsNothing)
{
    auto& curve = bind (0.5f);
    const auto curveTree = curve.getCurveTree();

    // the mixer removes the plug-in: its node goes from the document, with the curve's tree
    auto track = hub.getTrackTree (0);
    track.removeChild (track.getChildWithName (IDs::PluginBlock), nullptr);

    SyntheticMouse mouse (*curve.getPointEditor());
    mouse.press (pixelOf (curve, 1.0, 0.5));
    mouse.drag (pixelOf (curve, 1.0, 0.7));
    mouse.release (pixelOf (curve, 1.0, 0.7));
    pumpMessages();
    EXPECT_NEAR (curve.getValueAt (1.0), 0.7, 0.01);
    EXPECT_EQ (curve.getCurveTree(), curveTree);
    EXPECT_EQ (storedPoints (curveTree.getChildWithName (IDs::Pitch)).size(), 3u);
    EXPECT_FALSE (hub.getParameterTree (address).isValid());

    // releasing it works without the parameter's tree
    hub.setParameterCurveState (address, 0.5f, false, false, 1);
    EXPECT_EQ (hub.getParamEditors().size(), 0);
}

TEST_F (ParameterStrip, StoredValuesOutsideTheRangeAreDrawnInsideAndKept)
{
    // A curve file from elsewhere: values above 1 and below 0, and a point that is no number.
    auto stored = juce::ValueTree::fromXml (R"(<PluginParamCurvePoints><Pitch>
            <Point time="0" value="1.7"/><Point time="2" value="-0.5"/><Point time="nan" value="0.5"/><Point time="3600" value="0.5"/>
        </Pitch></PluginParamCurvePoints>)");
    parameterTree().appendChild (stored, nullptr);
    parameterTree().setProperty (IDs::PluginParamIsEditableByCurve, 2, nullptr);
    parameterTree().setProperty (IDs::PluginParamCurveIsVisible, 2, nullptr);

    auto* curve = hub.addParamEditor (address, stored);
    EXPECT_EQ (curve->getEnvelope().getNumPoints(), 3);
    EXPECT_EQ (curve->getPointEditor()->valueToY (1.7), 10.0);                       // the top edge
    EXPECT_EQ (curve->getPointEditor()->valueToY (-0.5), curve->getHeight() - 10.0); // the bottom edge

    // editing the last point leaves the others as they were stored
    SyntheticMouse mouse (*curve->getPointEditor());
    mouse.press (pixelOf (*curve, 3600.0, 0.5));
    mouse.release (pixelOf (*curve, 3600.0, 0.5));
    pumpMessages();
    const auto points = storedPoints (stored.getChildWithName (IDs::Pitch));
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[0].second, 1.7);
    EXPECT_EQ (points[1].second, -0.5);
}
