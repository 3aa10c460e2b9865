// The track strip: its layout, selecting a track, the loudspeaker and the eye, plug-ins dragged
// in from a list, the tooltip line, and (in a run of its own) the touch-device parts.
#include "plugin_ui/PluginUiTestSupport.h"
#include "plugin_ui/TouchInput.h"
#include "support/ProgramRun.h"

using namespace plugin_ui_testing;

namespace
{
// Drives the mixer's track strips and checks what they show and what they write to the hub. Most
// tests call a strip's handlers directly with made-up events, then read the mixer's selection, the
// track settings or the blocks in the row; the tooltip test moves the real pointer instead. The
// layout is checked as plain arithmetic, without a mixer. Touch input is settled per process, so
// the touch tests skip themselves in an ordinary run and the last test starts this program again
// with touch switched on.
struct Strips : MixerFixture
{
    Strips()
    {
        chainsReady = waitForChains();
        // Comes after the wait, so the strips are given their bounds with their chains already in
        // place.
        layOut (1200, 400);
    }

    TrackEditor& strip (int i) { return *mixer->getTrackEditor (i); }

    // A single left press without a drag, its position relative to the component. The tests pass
    // it to the strip's own mouseDown while the event names the part pressed, so the strip has to
    // tell the parts apart by the event's component.
    static juce::MouseEvent pressOn (juce::Component& component, juce::Point<float> at = { 5.0f, 5.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, at, now, 1, false };
    }

    // A setting that was never stored comes back as a void var, which casts to false; hasProperty
    // tells the two apart.
    juce::var trackSetting (int track, const juce::Identifier& name) { return hub.getTrackTree (track).getProperty (name); }

    bool chainsReady = false;
};
} // namespace

TEST (TrackEditorLayout, PartsAreCutFromTheStrip)
{
    using R = juce::Rectangle<int>;
    // The parts are cut from the bottom up. At 1000 x 100 the tooltip line takes 84 to 100, the
    // eye the 30 pixels from 54, the loudspeaker the 30 from 24. The chain keeps 40 pixels free on
    // both sides, 1000 - 80 = 920, and runs from 10 down to the tooltip line, 84 - 10 = 74. Sizes
    // that would fall below zero stop at 0. The touch title bar takes no room from the other
    // parts.
    struct Case { int w, h; bool touch; R title, tooltip, eye, loudspeaker, chain; };

    // The tooltip line is 16 pixels deep, so that its text reads at 12 pixels; the chain ends
    // above it.
    const Case cases[] = {
        { 1000, 100, false, {}, { 0, 84, 1000, 16 }, { 960, 54, 40, 30 }, { 960, 24, 40, 30 }, { 40, 10, 920, 74 } },
        { 30, 100, false, {}, { 0, 84, 30, 16 }, { 0, 54, 30, 30 }, { 0, 24, 30, 30 }, { 40, 10, 0, 74 } },     // toggles take it all
        { 200, 20, false, {}, { 0, 4, 200, 16 }, { 160, 0, 40, 4 }, { 160, 0, 40, 0 }, { 40, 10, 120, 0 } },    // 16, then 4 and 0
        { 500, 120, true, { 0, 0, 500, 40 }, { 0, 104, 500, 16 }, { 460, 74, 40, 30 }, { 460, 44, 40, 30 }, { 40, 10, 420, 94 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = TrackEditor::layoutFor (c.w, c.h, c.touch);
        EXPECT_EQ (layout.titleBar, c.title) << c.w << "x" << c.h;
        EXPECT_EQ (layout.tooltipLine, c.tooltip) << c.w << "x" << c.h;
        EXPECT_EQ (layout.eye, c.eye) << c.w << "x" << c.h;
        EXPECT_EQ (layout.loudspeaker, c.loudspeaker) << c.w << "x" << c.h;
        EXPECT_EQ (layout.chainEditor, c.chain) << c.w << "x" << c.h;
    }
}

TEST_F (Strips, PressingAStripsChainOrLoudspeakerSelectsItsTrack)
{
    ASSERT_TRUE (chainsReady);
    EXPECT_TRUE (strip (0).isSelected()) << "the mixer's selected track is marked from the start";
    EXPECT_FALSE (strip (1).isSelected());

    strip (1).mouseDown (pressOn (strip (1).getChainEditor()));
    EXPECT_EQ (mixer->getSelectedTrack(), 1);
    EXPECT_TRUE (strip (1).isSelected());
    EXPECT_FALSE (strip (0).isSelected());
    // The selection is stored in the document as well as in the mixer.
    EXPECT_EQ ((int) hub.getTracksTree().getProperty (IDs::SelectedTrack), 1);

    // A press on a block, or on another strip's chain, selects nothing.
    strip (0).mouseDown (pressOn (*strip (0).getChainEditor().getBlock (1)));
    // Strip 0 receives an event that names strip 1's chain; it must answer only for its own parts.
    strip (0).mouseDown (pressOn (strip (1).getChainEditor()));
    EXPECT_EQ (mixer->getSelectedTrack(), 1);

    strip (0).mouseDown (pressOn (strip (0).getLoudspeaker()));
    EXPECT_EQ (mixer->getSelectedTrack(), 0);

    // The overlay dims every strip but the selected one.
    auto snapshot = [] (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (20, 5); };
    // Track 0 has just been selected, so strip 1 is the one under the overlay, and that shows as a
    // higher brightness at the sampled pixel.
    EXPECT_GT (snapshot (strip (1)).getBrightness(), snapshot (strip (0)).getBrightness());
}

TEST_F (Strips, TheLoudspeakerRecordsItsOwnTracksSwitch)
{
    ASSERT_TRUE (chainsReady);
    mixer->selectTrack (1);
    // Both the mixer's selection and the hub's current track now point at track 1, so a
    // loudspeaker that wrote to the current track instead of its own would be caught.
    hub.setTrackSetting (IDs::TrackNumber.toString(), 1);

    // The synchronous notification has the setting written before the next line reads it.
    strip (0).getLoudspeaker().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) trackSetting (0, IDs::TrackOnOff)) << "track 0's switch, though track 1 is selected";
    EXPECT_FALSE (hub.getTrackTree (1).hasProperty (IDs::TrackOnOff)) << "the selected track's is left alone";

    layOut (900, 300);
    EXPECT_FALSE (strip (0).getLoudspeaker().getToggleState()) << "a new layout keeps what the user set";
    EXPECT_FALSE ((bool) trackSetting (0, IDs::TrackOnOff));
}

TEST_F (Strips, TheEyeShowsAndHidesTheTracksGesturesAndKeepsItsStateOnResize)
{
    ASSERT_TRUE (chainsReady);
    auto* onTrack1 = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* onTrack0 = draw (sine(), { { 2.0f, 60.0f }, { 3.0f, 62.0f } });
    onTrack1->assignTrack (1, false);
    // Both gestures are made visible first, so that a hidden one can only be the eye's doing.
    onTrack1->setVisible (true);
    onTrack0->setVisible (true);

    strip (1).getEye().triggerClick();
    // triggerClick only posts the click; it takes effect when messages are pumped.
    pumpMessages (20);
    EXPECT_FALSE (onTrack1->isVisible());
    EXPECT_TRUE (onTrack0->isVisible());

    layOut (800, 300);
    EXPECT_FALSE (strip (1).getEye().getToggleState());
    EXPECT_FALSE (onTrack1->isVisible()) << "resizing the mixer does not bring them back";

    strip (1).getEye().triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (onTrack1->isVisible());
}

TEST_F (Strips, APlugInDraggedFromAListIsAddedToTheChain)
{
    ASSERT_TRUE (chainsReady);
    auto& known = player.getKnownPluginList();
    // Emptied first, so the indices in the dragged texts depend on the two types added here alone.
    known.clear();
    known.addType (graph_testing::internalType ("Reverb"));
    known.addType (graph_testing::internalType ("Surround PlugIn"));

    juce::ListBox list;
    const auto drop = [&] (const char* description)
    {
        const juce::DragAndDropTarget::SourceDetails details (description, &list, { 300, 50 });
        EXPECT_TRUE (strip (1).isInterestedInDragSource (details)) << description;
        strip (1).itemDropped (details);
        pumpMessages (50);
    };

    // New plug-ins go in ahead of the last block. With a default length of L, the first lands at
    // index L - 1 and pushes the last block to L; the second then lands at L.
    const auto length = graph_testing::defaultChainLength();
    drop ("PLUGIN: 1");
    ASSERT_TRUE (waitForBlocks (1, length + 1));
    // This text carries no index, and the entry at index 0 is the one added.
    drop ("PLUGINS");
    ASSERT_TRUE (waitForBlocks (1, length + 2));
    // The list keeps its newest type first: [Surround PlugIn, Reverb].
    EXPECT_EQ (rowNames (1)[length - 1], "Reverb");
    EXPECT_EQ (rowNames (1)[length], "Surround PlugIn");

    // The strip still shows interest, as it does not look the index up at that point; the failure
    // comes with the drop and reaches the fixture's warnings.
    drop ("PLUGIN: 7");   // no such type
    EXPECT_EQ (warnings.size(), 1) << "the failed creation is reported";

    juce::Label notAList;
    EXPECT_FALSE (strip (1).isInterestedInDragSource ({ "PLUGIN: 1", &notAList, {} }));
    // Both conditions are needed: the drag has to come from a list box, and its text has to be a
    // plug-in's.
    EXPECT_FALSE (strip (1).isInterestedInDragSource ({ "FILE: 1", &list, {} }));
}

TEST_F (Strips, TheTooltipLineShowsWhatLiesUnderTheMouse)
{
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    mixer->setTopLeftPosition (0, 0);
    mixer->setVisible (true);
    mixer->toFront (false);
    // The window appears on the screen some time after it is asked to, and pointer positions taken
    // earlier would miss it.
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return mixer->isShowing() && mixer->getScreenPosition().isOrigin(); }, 3000));

    // The pointer is moved by X input events, as a user moves it; the line looks every 100 ms at whatever lies under it.
    const auto hover = [&] (juce::Component& target, TrackEditor& line, const juce::String& expected)
    {
        for (int attempt = 0; attempt < 10 && line.getTooltipBar().getText() != expected; ++attempt)
        {
            // The target shifts by one pixel on every other attempt, so that a repeat really moves
            // the pointer. Each attempt waits up to 300 ms, time for about three looks by the
            // line.
            const auto at = target.getScreenBounds().getCentre() + juce::Point<int> (attempt % 2, 0);
            commandOutput ("xdotool mousemove " + juce::String (at.x) + " " + juce::String (at.y));
            graph_testing::pumpUntil ([&] { return line.getTooltipBar().getText() == expected; }, 300);
        }
        // Returns the text found rather than a yes or no, so a failed comparison prints it.
        return line.getTooltipBar().getText();
    };

    EXPECT_EQ (hover (strip (0).getLoudspeaker(), strip (0), "Track on or off"), "Track on or off");
    auto* gain = strip (1).getChainEditor().getBlock (1);
    EXPECT_EQ (hover (*gain, strip (1), gain->getName()), gain->getName());
}

//==============================================================================
// Touch devices: these run only in a process started with SCRIBTONE_TOUCH_INPUT=1 (below).
#define SKIP_UNLESS_TOUCH() \
    if (! isTouchInput()) { GTEST_SKIP() << "runs in a process of its own, as on a touch screen"; } else (void) 0

TEST_F (Strips, TouchTitleBarPanelsAndList)
{
    SKIP_UNLESS_TOUCH();
    ASSERT_TRUE (chainsReady);
    auto& s = strip (0);
    // Fatal, because the lines below use the title bar without a further check.
    ASSERT_NE (s.getTitleBar(), nullptr);
    EXPECT_EQ (s.getTitleBar()->titleLabel.getText(), "Plugin Host");
    EXPECT_EQ (s.getTitleBar()->getBounds(), juce::Rectangle<int> (0, 0, s.getWidth(), 40));
    EXPECT_EQ (s.getPluginList().getRowHeight(), 40);
    EXPECT_EQ (s.getPluginList().getModel()->getNumRows(), player.getKnownPluginList().getNumTypes());

    // On a narrow strip the two panels do not both fit: the last opened closes.
    layOut (420, 400);
    // The handlers are called directly and back to back, with no messages pumped between them; the
    // pump afterwards gives the panels time to settle.
    s.getTitleBar()->buttonClicked (&s.getTitleBar()->burgerButton);
    s.getTitleBar()->buttonClicked (&s.getTitleBar()->pluginButton);
    pumpMessages (400);
    EXPECT_TRUE (s.getSettingsPanel().isPanelShowing());
    EXPECT_FALSE (s.getPluginPanel().isPanelShowing());
}

TEST_F (Strips, TouchLongPressOpensThePlugInMenuUnlessTheFingerMoves)
{
    SKIP_UNLESS_TOUCH();
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    mixer->setVisible (true);
    auto& row = strip (0).getChainEditor();

    const auto menuIsShowing = plugin_ui_testing::isPopupMenuShowing;

    // "Not yet" is only asked while the press is surely shorter than 750 ms: a busy machine may
    // let more time pass in the wait than was asked for.
    const auto pressed = juce::Time::getMillisecondCounter();
    row.mouseDown (pressOn (row, { 1000.0f, 20.0f }));
    pumpMessages (400);
    const auto shown = menuIsShowing();
    // The menu was looked for before the clock is read, so the time measured here is never shorter
    // than the press was at that look. Below 700 ms it is surely under the 750 ms limit.
    if (juce::Time::getMillisecondCounter() - pressed < 700)
        EXPECT_FALSE (shown) << "not yet";
    EXPECT_TRUE (graph_testing::pumpUntil (menuIsShowing)) << "after 750 ms";
    // Returns whether a menu was open, which the end of this test uses to show that none was.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (50);

    row.mouseDown (pressOn (row, { 1000.0f, 20.0f }));
    const auto now = juce::Time::getCurrentTime();
    row.mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), { 1010.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &row, &row, now, { 1000.0f, 20.0f }, now, 1, true });
    // Longer than the 750 ms of a long press, so a menu not called off by the 10 pixel move would
    // be open by now.
    pumpMessages (900);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "moved more than 5 pixels: no menu";
}

TEST (TrackEditorTouch, TheTouchPartsWorkInATouchRun)
{
    // Keeps a run that already has touch switched on from starting a further process.
    if (isTouchInput())
        GTEST_SKIP() << "this is the touch run";

    const auto runner = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // The filter picks the touch tests by name, so a new one has to be a Strips test whose name
    // begins with Touch. The quotes keep a path with spaces in one piece for the shell.
    const auto output = commandOutput ("SCRIBTONE_TOUCH_INPUT=1 '" + runner.getFullPathName()
                                       + "' --gtest_filter='Strips.Touch*' 2>&1 | grep -E 'PASSED|FAILED|SKIPPED'");
    EXPECT_TRUE (output.contains ("[  PASSED  ]")) << output;
    // GoogleTest prints its PASSED line even when some tests failed, so that line only proves that
    // the run reached its end; the failures need this second check.
    EXPECT_FALSE (output.contains ("FAILED")) << output;
}
