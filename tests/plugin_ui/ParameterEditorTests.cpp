// The generic parameter editor: the control each kind of parameter gets, how controls and
// parameters follow each other (from any thread), and the curve buttons that bind a parameter to
// a curve over the canvas, up to the curve moving the parameter while the piece plays.
#include "plugin_ui/PluginUiTestSupport.h"
#include "plugin_ui/ParamPluginChooser.h"
#include "plugin_ui/ParameterAudioProcessorEditor.h"
#include "plugin_ui/PluginWindow.h"

using namespace plugin_ui_testing;

namespace
{
/** A generic editor for ParamZoo on track 1, held in this process with all its parameter details. */
struct GenericEditor : MixerFixture
{
    // Fatal gtest assertions cannot be used in a constructor, so the outcome of the waits is kept
    // in chainsReady. Each test of this fixture asserts it before touching the node.
    GenericEditor()
    {
        chainsReady = waitForChains();
        auto instance = std::make_unique<ZooInstance>();
        // The raw pointer is taken before the instance is moved into the graph, which owns it from
        // then on. It may be used only while the graph keeps the node.
        zoo = instance.get();
        const auto before = graph (1).getAudioTrack().getNumNodes();
        graph (1).addPluginInstance (std::move (instance), {}, { 0.5, 0.5 });
        // The wait stands on the left of the && so that it runs even if the first one failed. The
        // count taken before the insertion makes the target exact: one node more than there was.
        chainsReady = waitForBlocks (1, before + 1) && chainsReady;
        // The last entry of the chain is the output and a new plug-in goes in just before it, so
        // it is found at size - 2.
        nodeId = graph (1).getChainOrder()[graph (1).getChainOrder().size() - 2];
        node = graph (1).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) nodeId));
    }

    ParameterAudioProcessorEditor& openEditor()
    {
        auto* window = graph (1).obtainPluginWindow (node, PluginWindow::generic);
        return *dynamic_cast<ParameterAudioProcessorEditor*> (window->getContentComponent());
    }

    // Rows are found by the text they show, not by parameter index, so callers pass the label,
    // such as "(no name)" for the parameter without one. Throwing makes a missing row fail the
    // test by name instead of handing back a bad reference.
    ParameterDisplayComponent& row (ParameterAudioProcessorEditor& editor, const juce::String& name)
    {
        for (auto* r : editor.getPanel().rows)
            if (r->nameLabel.getText() == name)
                return *r;
        throw std::runtime_error ("no row " + name.toStdString());
    }

    // The caller must name the class the row really holds, because the result of the cast is
    // dereferenced directly. The first test below pins down which parameter gets which kind.
    template <typename Control>
    Control& control (ParameterAudioProcessorEditor& editor, const juce::String& name)
    {
        return *dynamic_cast<Control*> (row (editor, name).control.get());
    }

    // The name in the address is left empty: track, node and parameter index are enough to find
    // the parameter. The index comes from the plug-in itself, so the helper takes the full name
    // even where the curve's own name is cut.
    juce::ValueTree parameterTree (const juce::String& name)
    {
        return hub.getParameterTree ({ {}, 1, nodeId, zoo->parameter (name).getParameterIndex() });
    }

    // Null stands for "no curve", and the tests compare with it to see that a curve was never made
    // or has gone.
    ParamEnvelopeEditor* curveOf (const juce::String& name)
    {
        return hub.getParamEditors()[hub.indexOfParamEditor ({ {}, 1, nodeId, zoo->parameter (name).getParameterIndex() })];
    }

    // triggerClick only posts a message; the button reacts when the message loop runs. Without the
    // pumping, the checks that follow would still see the old state.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (20);
    }

    ZooInstance* zoo = nullptr;
    int nodeId = 0;
    juce::AudioProcessorGraph::Node::Ptr node;
    bool chainsReady = false;
};
} // namespace

TEST_F (GenericEditor, EachParameterGetsTheControlOfItsKind)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();

    struct Case { const char* name; ParameterControlKind kind; double interval; };
    // The interval is compared only for rows that hold a slider, so the 0.0 of the others is a
    // filler. For a slider, 0.0 means no steps; five steps over the range 0 to 1 give 1 / (5 - 1)
    // = 0.25 and eleven give 1 / 10 = 0.1.
    const Case cases[] = {
        { "Level", sliderControl, 0.0 },        // continuous
        { "Active", booleanControl, 0.0 },      // boolean
        { "Character", switchControl, 0.0 },    // two steps, value texts longer than 16 characters
        { "Shape", choiceControl, 0.0 },        // five steps, five texts
        { "Octave", sliderControl, 0.25 },      // five steps, only three texts
        { "Steps", sliderControl, 0.1 },        // eleven steps
        { "Absurd", sliderControl, 0.0 },
        { "(no name)", sliderControl, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto& r = row (editor, c.name);
        EXPECT_EQ (r.controlKind, c.kind) << c.name;
        if (auto* slider = dynamic_cast<SliderParameterComponent*> (r.control.get()))
            EXPECT_DOUBLE_EQ (slider->slider.getInterval(), c.interval) << c.name;
    }

    // Eight rows are named in the cases; the ninth belongs to the parameter with the very long
    // name, which a later test uses.
    EXPECT_EQ (editor.getPanel().rows.size(), 9) << "the parameter the host may not automate has no row";
    EXPECT_EQ (editor.getPanel().getHeight(), 9 * 40);
    EXPECT_EQ (editor.getWidth(), 500 + editor.getViewport().getScrollBarThickness());
    EXPECT_EQ (editor.getHeight(), 9 * 40);

    // Boolean rows have no curve buttons; the others have both.
    EXPECT_EQ (row (editor, "Active").control->getNumChildComponents(), 1);
    // The count is the control itself plus the two curve buttons.
    EXPECT_EQ (row (editor, "Shape").control->getNumChildComponents(), 3);
}

TEST_F (GenericEditor, ControlsSetTheirParametersAsHostEdits)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();

    // A click inverts the state, so the expected 0 also relies on "Active" being on when the
    // plug-in is created.
    auto& toggle = control<BooleanParameterComponent> (editor, "Active");
    click (toggle.button);
    EXPECT_EQ (zoo->parameter ("Active").getValue(), 0.0f);

    // The right button sets the second value although its text is cut to 16 characters.
    auto& twoWay = control<SwitchParameterComponent> (editor, "Character");
    // The sixteenth character is the space after "rather", so the caption ends with a blank and
    // the expected text must keep it.
    EXPECT_EQ (twoWay.rightButton.getButtonText(), "Loud and rather ");
    click (twoWay.rightButton);
    EXPECT_EQ (zoo->parameter ("Character").getValue(), 1.0f);
    EXPECT_EQ (zoo->parameter ("Character").getCurrentValueAsText(), "Loud and rather rough");
    click (twoWay.leftButton);
    EXPECT_EQ (zoo->parameter ("Character").getValue(), 0.0f);

    auto& choice = control<ChoiceParameterComponent> (editor, "Shape");
    // The item index counts from 0, so this is the fourth of the five shapes. The synchronous
    // notification lets the parameter be read on the next line.
    choice.box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (zoo->parameter ("Shape").getCurrentValueAsText(), "Saw");
}

TEST_F (GenericEditor, ADragIsOneGestureAndTheParameterDoesNotMoveTheSliderMeanwhile)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();
    auto& slider = control<SliderParameterComponent> (editor, "Level");

    // Counts starts and ends separately, so a gesture opened for each value, or one left open,
    // would show.
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } gestures;
    zoo->parameter ("Level").addListener (&gestures);

    // The slider's callbacks are called directly, which stands in for the mouse. The three values
    // that follow must all fall within this one gesture.
    slider.slider.onDragStart();
    for (auto value : { 0.2, 0.4, 0.6 })
        slider.slider.setValue (value, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (zoo->parameter ("Level").getValue(), 0.6f);

    // The host moves the parameter while the drag is still open. The 300 ms pumped next exceed the
    // quarter second in which the editor otherwise follows a change, so a slider still at 0.6 was
    // held back, not merely late.
    zoo->parameter ("Level").setValueNotifyingHost (0.1f);
    pumpMessages (300);
    EXPECT_DOUBLE_EQ (slider.slider.getValue(), 0.6) << "not moved while dragged";

    slider.slider.onDragEnd();
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    // The listener is a local object while the parameter lives on with the fixture, so it must be
    // removed before the test returns, or the parameter would keep a dangling pointer.
    zoo->parameter ("Level").removeListener (&gestures);
}

TEST_F (GenericEditor, AChangeFromAnotherThreadShowsWithinAQuarterSecond)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();
    auto& slider = control<SliderParameterComponent> (editor, "Level");
    pumpMessages (300);   // the editor has settled: nothing runs until the parameter moves

    // The join guarantees that the change, with its notification on the other thread, is complete
    // before the waiting starts. The 280 ms are then the quarter second plus a small margin.
    std::thread ([this] { zoo->parameter ("Level").setValueNotifyingHost (0.7f); }).join();
    pumpMessages (280);

    // The parameter holds a float and the slider a double: 0.7f is about 0.69999999, so an exact
    // comparison with 0.7 would fail.
    EXPECT_NEAR (slider.slider.getValue(), 0.7, 1.0e-6);
    EXPECT_EQ (slider.valueLabel.getText(), zoo->parameter ("Level").getCurrentValueAsText());
}

TEST (ParameterControls, ASliderTakesItsParametersStepsOrNone)
{
    struct Case { int steps; double interval; };
    // The interval is 1 / (steps - 1), so 11 gives 0.1 and 2 gives 1.0. One step would divide by
    // zero and no steps would give a negative interval, so both must yield 0.0. JUCE's default
    // step count is a huge number that means "continuous", not a real number of steps.
    for (const auto& c : { Case { 11, 0.1 }, Case { 2, 1.0 }, Case { 1, 0.0 }, Case { 0, 0.0 },
                           Case { juce::AudioProcessor::getDefaultNumParameterSteps(), 0.0 } })
        EXPECT_DOUBLE_EQ (sliderIntervalFor (c.steps), c.interval) << c.steps << " steps";
}

TEST_F (GenericEditor, APlugInWithoutParametersGetsAnEmptyPanel)
{
    ASSERT_TRUE (chainsReady);
    auto* inputNode = graph (1).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID (1));   // the audio input
    // The editor is built directly on the node, without a plug-in window. With no rows to measure,
    // the panel falls back to a fixed height of 125 and a width of 400 in place of 500.
    ParameterAudioProcessorEditor editor (inputNode, {}, 1);
    EXPECT_EQ (editor.getPanel().getHeight(), 125);
    EXPECT_EQ (editor.getWidth(), 400 + editor.getViewport().getScrollBarThickness());
    EXPECT_EQ (editor.getHeight(), 125);
}

//==============================================================================
TEST_F (GenericEditor, TheEditableButtonMakesALinearCurveNamedAfterThePlugInAndShowsIt)
{
    ASSERT_TRUE (chainsReady);
    // Without this property the editor cannot read the track from the node and has to find the
    // graph that holds it; the check of trackNumber below depends on that.
    node->properties.remove ("TrackID");   // as a node restored from a file comes
    auto& editor = openEditor();
    auto& slider = control<SliderParameterComponent> (editor, "Level");
    // The value is set before the click because the new curve takes the parameter's current value.
    // Reading 0.3 as far along as 12.0 shows that it starts out flat, so binding a parameter does
    // not move it.
    zoo->parameter ("Level").setValueNotifyingHost (0.3f);

    click (slider.curve.curveEditableButton);

    auto* curve = curveOf ("Level");
    ASSERT_NE (curve, nullptr);
    EXPECT_EQ (curve->getAddress().parameterName, "ParamZoo Level");
    EXPECT_EQ (curve->getAddress().trackNumber, 1) << "the track of the graph that holds the node";
    EXPECT_NEAR (curve->getValueAt (12.0), 0.3, 1.0e-6);
    // Mode 1 is the linear curve; the switch in the next test gets mode 0, the step curve.
    EXPECT_EQ (curve->getEnvelope().getMode(), 1);
    // Only the editing button was clicked: turning editing on turns visibility on as well. The
    // document stores these states as 2 for on and 1 for off.
    EXPECT_TRUE (slider.curve.curveVisibleButton.getToggleState());
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamIsEditableByCurve), 2);
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamCurveIsVisible), 2);

    // Off again: the curve goes and both buttons are off.
    click (slider.curve.curveEditableButton);
    EXPECT_EQ (curveOf ("Level"), nullptr);
    EXPECT_FALSE (slider.curve.curveVisibleButton.getToggleState());
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamIsEditableByCurve), 1);
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamCurveIsVisible), 1);
}

TEST_F (GenericEditor, ASwitchIsBoundToAStepCurveAndALongNameIsCut)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();
    click (control<SwitchParameterComponent> (editor, "Character").curve.curveEditableButton);
    ASSERT_NE (curveOf ("Character"), nullptr);
    EXPECT_EQ (curveOf ("Character")->getEnvelope().getMode(), 0);

    // The limit applies to the parameter's part only: "A parameter whose name r" is 24 characters,
    // and with "ParamZoo " in front the whole name has 33.
    click (control<SliderParameterComponent> (editor, "A parameter whose name runs well past thirty characters").curve.curveEditableButton);
    ASSERT_NE (curveOf ("A parameter whose name runs well past thirty characters"), nullptr);
    EXPECT_EQ (curveOf ("A parameter whose name runs well past thirty characters")->getAddress().parameterName,
               "ParamZoo A parameter whose name r") << "the parameter's name cut to 24 characters";
}

TEST_F (GenericEditor, TheEyeAloneOnlyRecordsVisibilityAndChoiceButtonsOnlyFlip)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();

    click (control<SliderParameterComponent> (editor, "Level").curve.curveVisibleButton);
    EXPECT_EQ (curveOf ("Level"), nullptr) << "no curve without editing";
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamCurveIsVisible), 2);
    EXPECT_EQ ((int) parameterTree ("Level").getProperty (IDs::PluginParamIsEditableByCurve), 1);

    auto& choice = control<ChoiceParameterComponent> (editor, "Shape");
    // The count is taken before the clicks, so the comparison catches a curve made for any
    // parameter, not only for "Shape".
    const auto curves = hub.getParamEditors().size();
    click (choice.curve.curveEditableButton);
    click (choice.curve.curveVisibleButton);
    EXPECT_TRUE (choice.curve.curveEditableButton.getToggleState());
    EXPECT_TRUE (choice.curve.curveVisibleButton.getToggleState());
    EXPECT_EQ (hub.getParamEditors().size(), curves);
    // The button shows "on" while the document still says 1: for a choice parameter the toggle
    // state and the stored flag are allowed to differ.
    EXPECT_EQ ((int) parameterTree ("Shape").getProperty (IDs::PluginParamIsEditableByCurve), 1);
}

TEST_F (GenericEditor, TheChooserAndTheEditorShowTheSameBinding)
{
    ASSERT_TRUE (chainsReady);
    auto& editor = openEditor();
    auto& slider = control<SliderParameterComponent> (editor, "Level");
    click (slider.curve.curveEditableButton);
    ASSERT_NE (curveOf ("Level"), nullptr);

    ParamPluginChooser chooser (hub.getTracksTree());
    auto& table = chooser.getTableComponent();
    // Starting at -1 lets the assertion after the loop tell "not found" from row 0, before the
    // index is used.
    int levelRow = -1;
    for (int i = 0; i < table.getNumRows(); ++i)
        if (table.getRows().getChild (i).getProperty (IDs::PluginParamName).toString() == "Level")
            levelRow = i;
    ASSERT_GE (levelRow, 0);
    EXPECT_EQ (table.getFlag (levelRow, 4), 2);

    // "No" for editing in the chooser: the curve goes and the editor's buttons follow.
    table.flagChosen (levelRow, 4, 1);
    // The test sets no callback on the table, so the choice reaches the hub through the program's
    // own wiring. The pause lets the messages that update the editor's buttons arrive.
    pumpMessages (30);
    EXPECT_EQ (curveOf ("Level"), nullptr);
    EXPECT_FALSE (slider.curve.curveEditableButton.getToggleState());
    EXPECT_FALSE (slider.curve.curveVisibleButton.getToggleState());
    EXPECT_EQ (table.getFlag (levelRow, 5), 1);
}

TEST_F (GenericEditor, ACurveMovesItsParameterWhileThePiecePlays)
{
    ASSERT_TRUE (chainsReady);
    player.prepareToPlay (512, 48000.0);
    auto* gesture = draw (sine(), { { 0.0f, 69.0f }, { 2.0f, 69.0f } });
    ASSERT_NE (gesture, nullptr);
    // The gesture has to sound on track 1, where the plug-in sits; otherwise the peaks measured
    // below would not depend on "Level".
    gesture->assignTrack (1, false);

    auto& editor = openEditor();
    click (control<SliderParameterComponent> (editor, "Level").curve.curveEditableButton);
    auto* curve = curveOf ("Level");
    ASSERT_NE (curve, nullptr);
    // Points are time in seconds and value: a fall from 1 to 0 within the first second, then 0 for
    // the next hour, so the whole measured stretch lies on the slope.
    curve->getEnvelope().setPoints ({ { 0.0, 1.0 }, { 1.0, 0.0 }, { 3600.0, 0.0 } });

    player.setPlayPosition (0);
    player.setPlayState (SoundsPlayer::playing);

    juce::AudioBuffer<float> block (2, 512);
    std::vector<float> levels, peaks;
    // 94 blocks of 512 samples are 48128 samples, just over one second at 48000 Hz. The remainder
    // test picks blocks 10, 33, 56 and 79, which gives the four readings asserted below.
    for (int i = 0; i < 94; ++i)   // one second
    {
        player.getNextAudioBlock ({ &block, 0, 512 });
        if (i % 23 == 10)
        {
            levels.push_back (zoo->parameter ("Level").getValue());
            peaks.push_back (block.getMagnitude (0, 0, 512));
        }
    }
    // Playback stops before the assertions, so a fatal failure cannot leave the test while the
    // player is still running.
    player.setPlayState (SoundsPlayer::stopped);

    ASSERT_EQ (levels.size(), 4u);
    for (size_t i = 1; i < levels.size(); ++i)
    {
        EXPECT_LT (levels[i], levels[i - 1]) << "the parameter follows the falling curve";
        EXPECT_LT (peaks[i], peaks[i - 1]) << "and the track gets quieter";
    }
    // The expected value is the curve at the middle of block 10: 10.5 * 512 / 48000 = 0.112 s, so
    // 0.888. A block lasts about 0.0107 s, so the tolerance of 0.02 accepts a value taken at the
    // start or the end of the block, but not one lagging several blocks.
    EXPECT_NEAR (levels.front(), 1.0f - 10.5f * 512.0f / 48000.0f, 0.02f);
}
