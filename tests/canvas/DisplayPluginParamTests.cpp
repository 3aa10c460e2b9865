// The parameter layer: its view and the rules that move it (pan, Ctrl zoom, wheel), the navigate
// tool's drags, the menu, drops from the gesture list and of files, and its painting.
#include "ParameterStripTestSupport.h"

#include "canvas/VisibleArea.h"
#include "canvas/CanvasTestSupport.h"
#include "plugin_ui/ParamPluginChooser.h"
#include "support/ProgramRun.h"

using Area = juce::Rectangle<float>;

namespace
{
/** Closes the message boxes a test opened, returning their titles. */
juce::StringArray closeAlertWindows()
{
    juce::StringArray titles;
    pumpMessages();
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
        {
            titles.add (alert->getName());
            alert->exitModalState (0);
        }
    pumpMessages();
    return titles;
}
} // namespace

TEST (DisplayPluginParamRules, PanKeepsTheRangesInsideTheProjectAndZeroToOne)
{
    struct Case { Area area; juce::Point<float> pressed, pointer; std::optional<Area> result; };
    const Case cases[] = {
        { { 10, 0, 10, 1 }, { 15, 0.5f }, { 250, 125 }, Area { 12.5f, 0, 10, 1 } },      // 2.5 s later under the pointer
        { { 10, 0, 10, 1 }, { 15, 0.5f }, { 500, 125 }, std::nullopt },                  // nothing moves
        { { 1, 0, 10, 1 }, { 1, 0.5f }, { 500, 125 }, Area { 0, 0, 10, 1 } },            // not before 0 s
        { { 3590, 0, 10, 1 }, { 3599, 0.5f }, { 0, 125 }, Area { 3590, 0, 10, 1 } },     // not past 3600 s
        { { 0, 0, 10, 0.5f }, { 0, 0.5f }, { 0, 250 }, Area { 0, 0.5f, 10, 0.5f } },     // values stay within 0..1
        { { 0, 0, 10, 1 }, { 5, 62.0f }, { 500, 125 }, Area { 0, 0, 10, 1 } },           // a pitch from the gesture layer
        { { 0, 0, 0, 1 }, { 5, 0.5f }, { 0, 0 }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto result = DisplayPluginParam::pannedArea (c.area, 1000, 250, c.pressed, c.pointer);
        ASSERT_EQ (result.has_value(), c.result.has_value()) << c.area.toString();
        if (result)
            EXPECT_EQ (*result, *c.result) << c.area.toString();
    }
}

TEST (DisplayPluginParamRules, CtrlZoomAndWheelZoomAroundThePressedTime)
{
    // 200 px right of the press, moving right: 0.4 s shorter, the pressed time 12 s kept in place
    auto zoomed = DisplayPluginParam::zoomedArea ({ 10, 0, 20, 0.5f }, { 12, 0.25f }, 200, 1, true, 20);
    EXPECT_FLOAT_EQ (zoomed.getWidth(), 19.6f);
    EXPECT_FLOAT_EQ (zoomed.getX(), 12.0f - 0.1f * 19.6f);
    EXPECT_EQ (zoomed.getHeight(), 1.0f);
    EXPECT_EQ (zoomed.getY(), 0.0f);

    // never below 1 s (the view's limit then gives 3 s), never above 10 × the duration at the press
    EXPECT_EQ (DisplayPluginParam::zoomedArea ({ 0, 0, 2, 1 }, { 1, 0 }, 5000, 1, true, 2).getWidth(), 1.0f);
    EXPECT_EQ (VisibleArea::limitedTimeArea (DisplayPluginParam::zoomedArea ({ 0, 0, 2, 1 }, { 1, 0 }, 5000, 1, true, 2)).getWidth(), 3.0f);
    EXPECT_EQ (DisplayPluginParam::zoomedArea ({ 0, 0, 20, 1 }, { 1, 0 }, 100000, 1, false, 20).getWidth(), 200.0f);

    // the wheel: delta 0.5 at 10 s over 0..20 s gives 5..15 s, the values as they were
    EXPECT_EQ (DisplayPluginParam::wheelZoomedArea ({ 0, 0, 20, 1 }, 10, 0.5f), Area (5, 0, 10, 1));
    EXPECT_EQ (DisplayPluginParam::wheelZoomedArea ({ 0, 0.2f, 20, 2 }, 0, -1.0f), Area (0, 0.2f, 40, 0.8f));
}

TEST_F (ParameterStrip, TheViewStartsOnTheGesturesAndKeepsItsLimits)
{
    DisplayPluginParam empty (hub);
    EXPECT_EQ (empty.getVisibleArea(), Area (0, 0, 25, 1));
    EXPECT_EQ ((int) hub.getDisplaySettingsTree()[IDs::vertLinesPerSec], 1);
    EXPECT_EQ (hub.getDisplaySettingsTree()[IDs::pitchStyle].toString(), "PitchNames");
    EXPECT_TRUE ((bool) hub.getDisplaySettingsTree()[IDs::gridIsVisible]);
    EXPECT_FALSE ((bool) hub.getDisplaySettingsTree()[IDs::onlyPitchCurvesDisplayed]);

    draw (sine(), { { 30.0f, 60.0f }, { 40.0f, 62.0f } });
    DisplayPluginParam withGesture (hub);
    EXPECT_EQ (withGesture.getVisibleArea(), Area (29, 0, 41, 1));

    withGesture.setVisibleArea ({ -3, -1, 1, 7 });
    EXPECT_EQ (withGesture.getVisibleArea(), Area (0, 0, 3, 7));
    withGesture.setVisibleArea ({ 0, 0, 5000, 1 });
    EXPECT_EQ (withGesture.getVisibleArea().getWidth(), 3600.0f);
}

TEST_F (ParameterStrip, TheNavigateToolPansAndWithCtrlZooms)
{
    ScribtoneApp::setCurrentTool (1);
    SyntheticMouse mouse (layer);

    // 2 px is no drag
    mouse.press ({ 500, 125 });
    mouse.drag ({ 502, 125 });
    EXPECT_EQ (layer.getVisibleArea(), Area (0, 0, 10, 1));
    mouse.release ({ 502, 125 });

    mouse.press ({ 500, 125 });
    mouse.drag ({ 400, 125 });
    EXPECT_EQ (layer.getVisibleArea(), Area (1, 0, 10, 1));
    mouse.drag ({ 300, 125 });
    EXPECT_EQ (layer.getVisibleArea(), Area (2, 0, 10, 1));
    mouse.release ({ 300, 125 });

    // Ctrl first: the drag zooms around the pressed time, and never below 3 s
    layer.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (layer.isZoomMode());
    mouse.press ({ 500, 125 });   // 7 s
    mouse.drag ({ 510, 125 });
    mouse.drag ({ 700, 125 });
    EXPECT_NEAR (layer.getVisibleArea().getWidth(), 10.0f - 0.4f, 1e-4f);
    EXPECT_NEAR (layer.getVisibleArea().getX() + 0.5f * layer.getVisibleArea().getWidth(), 7.0f, 1e-4f);
    for (int x = 710; x < 6000; x += 100)
        mouse.drag ({ (float) x, 125 });
    EXPECT_EQ (layer.getVisibleArea().getWidth(), 3.0f);
    mouse.release ({ 5910, 125 });
    EXPECT_FALSE (layer.isZoomMode());

    // the modifiers let go during a drag: the rest of the drag does nothing
    mouse.press ({ 500, 125 });
    layer.modifierKeysChanged ({});
    const auto before = layer.getVisibleArea();
    mouse.drag ({ 200, 125 });
    EXPECT_EQ (layer.getVisibleArea(), before);
    mouse.release ({ 200, 125 });

    // other tools leave the view alone
    ScribtoneApp::setCurrentTool (0);
    mouse.press ({ 500, 125 });
    mouse.drag ({ 100, 125 });
    mouse.release ({ 100, 125 });
    EXPECT_EQ (layer.getVisibleArea(), before);
}

TEST_F (ParameterStrip, TheWheelZoomsAroundThePointer)
{
    SyntheticMouse mouse (layer);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    layer.mouseWheelMove (mouse.event ({ 500, 125 }), wheel);
    EXPECT_EQ (layer.getVisibleArea(), Area (2.5f, 0, 5, 1));
}

TEST_F (ParameterStrip, DropsCopyGesturesAndGroupsInTimeAtTheirOwnPitch)
{
    auto* gesture = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 64.0f } });
    auto* member = draw (sine(), { { 3.0f, 70.0f }, { 3.5f, 72.0f } });
    member->setGroup (4);
    undo.beginNewTransaction();

    using Details = juce::DragAndDropTarget::SourceDetails;
    layer.itemDragEnter (Details ("%gesture:" + gesture->getUuidText(), nullptr, { 500, 100 }));
    EXPECT_TRUE (layer.isDragHovering());
    layer.itemDropped (Details ("%gesture:" + gesture->getUuidText(), nullptr, { 500, 100 }));
    EXPECT_FALSE (layer.isDragHovering());
    ASSERT_EQ (hub.getGestureComponents().size(), 3);
    auto* copy = hub.getGestureComponents().getLast();
    EXPECT_FLOAT_EQ ((float) copy->getCueTime(), 5.0f);
    EXPECT_DOUBLE_EQ (copy->getCentreMidics(), gesture->getCentreMidics());
    EXPECT_NE (copy->getDisplayName(), gesture->getDisplayName());

    layer.itemDropped (Details ("%group:4", nullptr, { 800, 100 }));
    ASSERT_EQ (hub.getGestureComponents().size(), 4);
    auto* groupCopy = hub.getGestureComponents().getLast();
    EXPECT_FLOAT_EQ ((float) groupCopy->getCueTime(), 8.0f);
    EXPECT_DOUBLE_EQ (groupCopy->getCentreMidics(), member->getCentreMidics());
    EXPECT_NE (groupCopy->getGroup(), 4);

    // one undo step takes both copies back
    undo.undo();
    EXPECT_EQ (hub.getGestureComponents().size(), 2);

    // what is no gesture or group changes nothing; anything else than those two gets a word
    for (auto text : { "%gesture:0123", "%gesture:00000000000000000000000000000000", "%group:0", "%group:x", "%group:-2" })
        layer.itemDropped (Details (juce::String (text), nullptr, { 100, 100 }));
    EXPECT_EQ (hub.getGestureComponents().size(), 2);
    EXPECT_TRUE (closeAlertWindows().isEmpty());

    layer.itemDropped (Details ("Basic/Sine.txt", nullptr, { 100, 100 }));
    EXPECT_EQ (hub.getGestureComponents().size(), 2);
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        EXPECT_EQ (closeAlertWindows(), juce::StringArray ("Oops!"));
}

TEST_F (ParameterStrip, FilesDraggedOverTheStripHighlightItAndAreIgnored)
{
    const auto before = documentText();
    layer.fileDragEnter ({ "/tmp/a.wav" }, 10, 10);
    EXPECT_TRUE (layer.isDragHovering());
    layer.filesDropped ({ "/tmp/a.wav" }, 10, 10);
    EXPECT_FALSE (layer.isDragHovering());
    EXPECT_EQ (documentText(), before);
}

TEST_F (ParameterStrip, ARightPressOffersTheParameterListJustBelowThePointer)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    layer.setTopLeftPosition ({ 40, 30 });
    layer.addToDesktop (0);
    SyntheticMouse mouse (layer);
    mouse.press ({ 300, 120 }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (layer.getMenu(), nullptr);
    auto* shown = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getScreenPosition(), layer.localPointToGlobal (juce::Point<int> (300, 121))) << "not under the whole strip";

    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (*layer.getMenu()); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
    EXPECT_EQ (items, juce::StringArray ("1 List Of Plugin Parameters"));

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    EXPECT_EQ (layer.getParamPluginChooser(), nullptr);
}

TEST_F (ParameterStrip, TheParameterChooserBindsAParameterAndStaysOneWindow)
{
    // A plug-in past the graph's first three nodes, as the chooser lists them.
    auto node = juce::ValueTree::fromXml (R"(<PluginBlock NodeUniqueID="5" PluginType="TestPlugin">
          <PluginParameter parameterID="0" PluginParamName="Depth" PluginParamValue="0.75" Interpolation="linear"
                           PluginParamIsEditableByCurve="1" PluginParamCurveIsVisible="1"/>
        </PluginBlock>)");
    hub.getTrackTree (0).appendChild (node, nullptr);

    const auto choosersOnScreen = []
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* chooser = dynamic_cast<ParamPluginChooser*> (juce::Desktop::getInstance().getComponent (i)))
                count += chooser->isVisible() ? 1 : 0;
        return count;
    };

    layer.openParameterChooser();
    layer.openParameterChooser();
    auto* chooser = layer.getParamPluginChooser();
    ASSERT_NE (chooser, nullptr);
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        EXPECT_EQ (choosersOnScreen(), 1);

    // "Yes" for editing: the parameter follows a new flat curve at its value, shown on the strip
    auto& table = chooser->getTableComponent();
    ASSERT_EQ (table.getNumRows(), 1);
    table.flagChosen (0, 4, 2);
    ASSERT_EQ (hub.getParamEditors().size(), 1);
    auto* curve = hub.getParamEditors()[0];
    EXPECT_EQ (curve->getAddress(), PluginParamAddress ({ "", 0, 5, 0 }));
    EXPECT_DOUBLE_EQ (curve->getValueAt (10.0), (double) 0.75f);
    EXPECT_EQ (curve->getParentComponent(), &layer);
    EXPECT_TRUE (curve->isVisible());

    // the chooser follows the document: released elsewhere (the mixer's curve button), it says "No"
    hub.setParameterCurveState ({ "", 0, 5, 0 }, 0.75f, false, false, 1);
    pumpMessages();
    EXPECT_EQ (table.getFlag (0, 4), 1);
    EXPECT_EQ (layer.getNumChildComponents(), 0);

    // closed, it is hidden; the menu opens a new one
    chooser->closeButtonPressed();
    EXPECT_FALSE (chooser->isVisible());
    layer.openParameterChooser();
    EXPECT_NE (layer.getParamPluginChooser(), nullptr);
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        EXPECT_EQ (choosersOnScreen(), 1);
}

// A curve's name shows once, in the program's tooltip window, while the pointer rests on the curve;
// when the pointer goes on to another of the program's windows nothing of it stays on the strip.
// The pointer is moved by X input events, as a user moves it.
TEST_F (ParameterStrip, ACurvesNameShowsOnceAndLeavesNothingOnTheStrip)
{
    if (! isDisplayAvailable() || commandOutput ("command -v xdotool").trim().isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool (scripts/test starts Xvfb)";

    juce::SharedResourcePointer<juce::TooltipWindow> tips;   // the program's one tooltip window
    auto& curve = bind (0.5f);
    juce::DocumentWindow canvasWindow ("Canvas", juce::Colours::black, 0, true), other ("Other", juce::Colours::grey, 0, true);
    canvasWindow.setContentNonOwned (&layer, true);
    canvasWindow.setTopLeftPosition (0, 0);
    other.setBounds (canvasWindow.getRight() + 20, 100, 200, 300);   // beside the canvas, clear of it
    for (auto* window : { &other, &canvasWindow })
    {
        window->setVisible (true);
        window->toFront (true);
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return layer.isShowing() && other.isShowing(); }));
    const auto stripAlone = layer.createComponentSnapshot (layer.getLocalBounds());

    const auto moveThePointer = [] (juce::Point<int> to)
    {
        commandOutput ("xdotool mousemove " + juce::String (to.x) + " " + juce::String (to.y));
    };
    const auto onCurve = curve.getPointEditor()->localPointToGlobal (pixelOf (curve, 5.0, 0.5)).roundToInt();
    for (int attempt = 0; attempt < 5 && ! tips->isShowing(); ++attempt)
    {
        moveThePointer ({ 1270, 1010 });
        moveThePointer (onCurve + juce::Point<int> (attempt, 0));
        pumpMessagesUntil ([&] { return tips->isShowing(); }, 3000);
    }
    ASSERT_TRUE (tips->isShowing()) << "the curve's name shows while the pointer rests on the curve";
    EXPECT_EQ (shareOfDifferingPixels (layer.createComponentSnapshot (layer.getLocalBounds()), stripAlone, 0), 0.0)
        << "the name shows once, in the tooltip window, and not a second time on the strip";

    moveThePointer (other.getScreenBounds().getCentre());
    pumpMessages();
    EXPECT_EQ (shareOfDifferingPixels (layer.createComponentSnapshot (layer.getLocalBounds()), stripAlone, 0), 0.0)
        << "nothing of the tip stays on the strip";
}
