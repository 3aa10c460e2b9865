// The automata settings panel: what it shows, how typed text becomes settings, its layout, and
// the settings files opened and saved through it.
#include "automata/AutomataSettingsFile.h"
#include "automata/AutomataSettingsView.h"
#include "automata/SuiteGeneration.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "support/HostileFiles.h"
#include "support/MessageLoop.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace
{
/** A view with the start-up defaults applied, whose changes go into a document's settings, as
    the main content wires it. */
struct AutomataView : ::testing::Test
{
    // The callback is connected before the defaults are applied, so that every change setSettings
    // reports has somewhere to go. The pump afterwards lets posted notifications arrive before a
    // test body reads the view or the document.
    AutomataView()
    {
        view.onSettingChanged = [this] (const juce::String& name, const juce::var& value) { hub.setAutomataSetting (name, value); };
        view.setSettings (AutomataSettingsDefaults());
        pumpMessages();
    }

    // createTempFile only picks an unused name and creates nothing, so in the tests that never
    // create the folder there is nothing on disk to delete.
    ~AutomataView() override { folder.deleteRecursively(); }

    /** Types `text` into an editor key by key, as the user does; nothing is committed yet. */
    static void type (LineEditor& editor, const juce::String& text)
    {
        // Emptied first, so that the keys build the whole text and are not added to the old value.
        // An empty `text` therefore leaves an empty field, which is how the number table enters
        // its empty case.
        editor.setText ({}, false);
        // The key code is 0 and the character goes in as the key press's text character, so a
        // letter, sign or space arrives as typed text and not as a command key such as return.
        for (auto c : text)
            editor.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c));
    }

    // Return commits the text, and the pump then delivers the resulting changes, so a caller may
    // check the setting, the field and the document straight afterwards.
    static void pressReturn (LineEditor& editor)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();
    }

    // This reads the view's own value, while documentSettings() reads the tree behind the
    // mediator. Checking both shows that a change was made and that it also passed through
    // onSettingChanged.
    juce::var setting (const juce::Identifier& name) { return view.getSettingValue (name).getValue(); }
    juce::ValueTree documentSettings() { return hub.getAutomataSettingsTree(); }

    // Members are built in this order and destroyed in reverse. The application has to come first
    // because the next line asks it for its mediator, and the view has to go before the
    // application does. `hub` is only a reference and owns nothing.
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    AutomataSettingsView view;
    juce::File folder = juce::File::createTempFile ("automataview");
};
}

TEST_F (AutomataView, StartsWithTheDefaultsInEveryFieldTheViewTreeAndTheDocument)
{
    const std::pair<LineEditor*, const char*> shown[] = {
        { &view.suiteEditor, "1 3 8 2 5" }, { &view.valueConstraintEditor, "2" }, { &view.columnConstraintEditor, "0" },
        { &view.startingNoteEditor, "60" }, { &view.durationEditor, "0.25" }, { &view.chosenLineEditor, "1" },
        { &view.howManyElementsEditor, "20" }, { &view.startTimeEditor, "0" }, { &view.firstSeedEditor, "0" },
        { &view.secondSeedEditor, "0 1" }, { &view.lowestPitchEditor, "31" }, { &view.highestPitchEditor, "95" },
    };
    for (const auto& [editor, text] : shown)
        EXPECT_EQ (editor->getText(), text);

    EXPECT_EQ (view.operationChoice.getText(), "additive");
    EXPECT_EQ (view.suiteTypeChoice.getText(), "finite");
    EXPECT_EQ (view.timeDistributionChoice.getText(), "constant");
    EXPECT_EQ (view.launchButton.getButtonText(), "launch automata");
    EXPECT_EQ (view.getNumChildComponents(), 31);

    // The expected tree is written by a fresh set of defaults, so the view and the document are
    // compared with the form in which the defaults store themselves. Comparing name by name lets a
    // failure say which property differs.
    juce::ValueTree expected (IDs::AutomataSettings);
    AutomataSettingsDefaults().writeTo (expected);
    for (const auto& name : AutomataSettingsDefaults::propertyNames())
    {
        EXPECT_EQ (view.getSettingsTree()[name], expected[name]) << name.toString();
        EXPECT_EQ (documentSettings()[name], expected[name]) << name.toString();
    }

    EXPECT_NEAR (view.getLowestPitch(), 31.349958f, 1e-5);   // shown whole, kept exact
    EXPECT_EQ (view.getSuiteType(), "FINITE");
    EXPECT_EQ (view.getTimeDistribution(), "CONSTANT");
}

TEST_F (AutomataView, TypedTextCountsOnlyOnceCommittedByReturnOrLeavingTheField)
{
    // The start-up value is 2, and it has to survive both the typing and a pump, which rules out a
    // change that was merely posted and not yet delivered.
    type (view.valueConstraintEditor, "5");
    pumpMessages();
    EXPECT_EQ ((double) setting (IDs::ValueConstraint), 2.0) << "typing alone changes nothing";

    pressReturn (view.valueConstraintEditor);
    EXPECT_EQ (setting (IDs::ValueConstraint), juce::var (5));
    EXPECT_EQ (documentSettings()[IDs::ValueConstraint], juce::var (5));

    type (view.suiteEditor, "4 4");
    // Called directly, so the commit on leaving a field is exercised without a real window or
    // keyboard focus, and without a return key.
    view.suiteEditor.focusLost (juce::Component::focusChangedByMouseClick);
    pumpMessages();
    EXPECT_EQ (setting (IDs::Suite).toString(), "4 4");
    EXPECT_EQ (view.getSettingsTree()[IDs::Suite].toString(), "4 4");
}

TEST_F (AutomataView, NumbersAreReadFromTheLeadAndUnusableTextIsRefused)
{
    struct Case
    {
        LineEditor* editor;
        juce::Identifier setting;
        const char* typed;
        juce::var stored;       // the setting afterwards
        // An accepted text may stay as typed, so ".5" is still shown as ".5", while "7.9" is
        // rewritten to the stored 7 and a refused text to the value that was kept.
        juce::String shownAfter; // the field afterwards
    };

    const auto intMax = std::numeric_limits<int>::max();
    // The rows run in order on one view, so a refused text falls back to what an earlier row
    // stored: "abc" keeps the -3 before it, and "0", "nan" and "1e99" keep the 0.5 that ".5" set.
    // The fields have different rules. On "abc" the value constraint keeps its value but the
    // chosen line becomes 0; 99999999999 is refused by the column constraint but held at the
    // largest int by the number of elements.
    const Case cases[] = {
        { &view.valueConstraintEditor, IDs::ValueConstraint, "7.9", 7, "7" },
        { &view.valueConstraintEditor, IDs::ValueConstraint, "-3", -3, "-3" },
        { &view.valueConstraintEditor, IDs::ValueConstraint, "abc", -3, "-3" },       // refused: kept
        { &view.columnConstraintEditor, IDs::ColumnConstraint, "", 0, "0" },           // refused: kept
        { &view.columnConstraintEditor, IDs::ColumnConstraint, "99999999999", 0, "0" },// out of range: kept
        { &view.chosenLineEditor, IDs::ChoosenLine, "12abc", 12, "12" },
        { &view.chosenLineEditor, IDs::ChoosenLine, "abc", 0, "0" },
        { &view.howManyElementsEditor, IDs::HowManyElements, "99999999999", intMax, juce::String (intMax) },
        { &view.lowestPitchEditor, IDs::LowestPitchOutput, "10", 10.0, "10" },
        { &view.startingNoteEditor, IDs::StartingNoteMidics, " +61.5x", 61.5, "61.5" },
        { &view.durationEditor, IDs::EventDuration, ".5", 0.5, ".5" },
        { &view.durationEditor, IDs::EventDuration, "0", 0.5, "0.5" },                  // no event of 0 s
        { &view.durationEditor, IDs::EventDuration, "nan", 0.5, "0.5" },
        { &view.durationEditor, IDs::EventDuration, "1e99", 0.5, "0.5" },
        { &view.startTimeEditor, IDs::StartTime, "inf", 0.0, "0" },
    };

    // The setting, the field and the document are compared after each row, because a refusal must
    // leave the three in agreement and not just restore the visible text.
    for (const auto& c : cases)
    {
        type (*c.editor, c.typed);
        pressReturn (*c.editor);
        EXPECT_EQ (setting (c.setting), c.stored) << c.typed;
        EXPECT_EQ (c.editor->getText(), c.shownAfter) << c.typed;
        EXPECT_EQ (documentSettings()[c.setting], c.stored) << c.typed;
    }
}

TEST_F (AutomataView, AppliedChoicesShowWhatTheLaunchUsesKeepTheirTextAndPitchLimitsShowTheirValue)
{
    // A text that is neither word of a choice is shown as the launch reads it, and the setting and
    // the document keep it: the view once showed "add" as subtractive while the launch added.
    struct Case { const char* operation; const char* suiteType; const char* timing; const char* shown[3]; };
    // Only the exact upper-case words SUB, FINITE and CONSTANT select the subtracting, finite and
    // constant items in these rows. Other text, including the same words in lower case, falls to
    // the opposite item, so "sub" adds and "finite" is periodic.
    const Case cases[] = {
        { "SUB", "PERIODIC", "STURMIAN", { "substractive", "periodic", "sturmian" } },
        { "ADD", "FINITE", "CONSTANT", { "additive", "finite", "constant" } },
        { "add", "", "constant", { "additive", "periodic", "sturmian" } },
        { "sub", "finite", "?", { "additive", "periodic", "sturmian" } },
    };

    // The last row stays in force after the loop, and the generation below reads it. Its "sub"
    // adds neighbours of 1 3 8 2 5, giving 1+3=4, 3+8=11, 8+2=10 and 2+5=7. Its "finite" counts as
    // periodic, so the suite wraps for 5+1=6 and the five values repeat up to 20 elements.
    for (const auto& c : cases)
    {
        AutomataSettingsDefaults settings;
        settings.operationType = c.operation;
        settings.suiteType = c.suiteType;
        settings.timeDistributionType = c.timing;
        view.setSettings (settings);
        pumpMessages();

        EXPECT_EQ (view.operationChoice.getText(), c.shown[0]) << c.operation;
        EXPECT_EQ (view.suiteTypeChoice.getText(), c.shown[1]) << c.suiteType;
        EXPECT_EQ (view.timeDistributionChoice.getText(), c.shown[2]) << c.timing;

        // The launch's reading is compared with the selected item and not with the row, which ties
        // the two together for any text. Id 2 is the subtracting operation; id 1 is the finite
        // suite and the constant timing.
        const auto launch = view.getLaunchSettings();
        EXPECT_EQ (AutomataChoices::subtracts (launch.generation.operationType), view.operationChoice.getSelectedId() == 2) << c.operation;
        EXPECT_EQ (launch.finite, view.suiteTypeChoice.getSelectedId() == 1) << c.suiteType;
        EXPECT_EQ (launch.constantTiming, view.timeDistributionChoice.getSelectedId() == 1) << c.timing;

        // The first element is spelled out as std::pair because the braces after it have no type
        // of their own to deduce from.
        for (const auto& [name, text] : { std::pair { IDs::OperationType, c.operation }, { IDs::SuiteType, c.suiteType },
                                          { IDs::TimeDistributionType, c.timing } })
        {
            EXPECT_EQ (setting (name).toString(), text);
            EXPECT_EQ (documentSettings()[name].toString(), text);
        }
    }

    // What the launch makes of the text, not only what is shown: "add" adds.
    EXPECT_EQ (generateSuite (SuiteGenerationSettings::read ([this] (const juce::Identifier& name) { return setting (name); })),
               (std::vector<int> { 4, 11, 10, 7, 6, 4, 11, 10, 7, 6, 4, 11, 10, 7, 6, 4, 11, 10, 7, 6 }));

    // Both limits are whole in the fields, but 120.4 has to come back from getHighestPitch
    // unrounded: the shown 120 is only a display of the value and must not replace it.
    AutomataSettingsDefaults settings;
    settings.lowestPitchOutput = 10.0f;
    settings.highestPitchOutput = 120.4f;
    view.setSettings (settings);
    pumpMessages();
    EXPECT_EQ (view.lowestPitchEditor.getText(), "10");
    EXPECT_EQ (view.highestPitchEditor.getText(), "120");
    EXPECT_FLOAT_EQ (view.getHighestPitch(), 120.4f);

    // Choosing an item writes its word.
    view.operationChoice.setSelectedId (1, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_EQ (setting (IDs::OperationType).toString(), "ADD");
}

TEST_F (AutomataView, SeventeenLinesOfHalfAndFullWidthItems)
{
    // The height gives 340 / 17 = 20 pixels a line. The odd width shows the rounding: a half item
    // is 301 / 2 = 150 wide and the last pixel column stays free, while a full-width item takes
    // all 301.
    view.setBounds (0, 0, 301, 340);

    EXPECT_EQ (view.operationTypeLabel.getBounds(), juce::Rectangle<int> (0, 0, 150, 20));
    EXPECT_EQ (view.suiteTypeLabel.getBounds(), juce::Rectangle<int> (150, 0, 150, 20));
    EXPECT_EQ (view.suiteEditor.getBounds(), juce::Rectangle<int> (0, 60, 301, 20));
    EXPECT_EQ (view.timeDistributionChoice.getBounds(), juce::Rectangle<int> (150, 260, 150, 20));
    EXPECT_EQ (view.launchButton.getBounds(), juce::Rectangle<int> (0, 320, 301, 20));
    EXPECT_EQ (view.lowestPitchLabel.findColour (juce::Label::backgroundColourId), juce::Colour (0x40ff8c00));
    EXPECT_EQ (view.suiteLabel.findColour (juce::Label::textColourId), juce::Colours::white);
}

TEST_F (AutomataView, ReTranslatingChangesTextsButNoSettingOrSelection)
{
    // setCurrentMappings takes ownership of the new object. The mappings apply to the whole
    // process, and `false` makes the keys match with their exact case.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "\"enter suite\" = \"entrez la suite\"\n\"finite\" = \"finie\"\n\"launch automata\" = \"lancer\"\n", false));
    view.updateTexts();
    pumpMessages();
    // Removed again so that later tests see untranslated texts. The checks below still find the
    // translated words, because updateTexts has already copied them into the controls.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    EXPECT_EQ (view.suiteLabel.getText(), "entrez la suite");
    // getItemText takes a zero-based index while getSelectedId returns an id, so index 0 and id 1
    // are the same item.
    EXPECT_EQ (view.suiteTypeChoice.getItemText (0), "finie");
    EXPECT_EQ (view.suiteTypeChoice.getSelectedId(), 1);
    EXPECT_EQ (view.suiteTypeChoice.getText(), "finie");
    EXPECT_EQ (view.launchButton.getButtonText(), "lancer");
    // The setting holds a fixed word and not the item's text; otherwise a file saved in one
    // language could not be read in another.
    EXPECT_EQ (setting (IDs::SuiteType).toString(), "FINITE");
}

TEST_F (AutomataView, SettingsFilesSaveTheViewsTreeAndOpenIntoTheViewAndTheDocument)
{
    // The fixture has only chosen the folder's name, so it must be created before anything can be
    // saved in it.
    folder.createDirectory();
    type (view.suiteEditor, "2 7 1");
    pressReturn (view.suiteEditor);
    // The default line is 1, so a saved 0 shows that zero is stored and restored as a value and
    // not taken for a missing one.
    type (view.chosenLineEditor, "0");
    pressReturn (view.chosenLineEditor);
    view.timeDistributionChoice.setSelectedId (2, juce::sendNotificationSync);
    pumpMessages();

    // The name is given with the ending .txt, and the file is then looked for as mine.azebxml:
    // saving replaces the ending.
    ASSERT_TRUE (saveAutomataSettingsFile (view.getSettingsTree(), folder.getChildFile ("mine.txt")).wasOk());
    const auto file = folder.getChildFile ("mine.azebxml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("Suite=\"2 7 1\""));

    // Changed again, then the file is opened: the view and the document show the saved values.
    view.setSettings (AutomataSettingsDefaults());
    pumpMessages();
    // Opening takes two steps in this order: loadAutomataSettingsFile reads the file with the
    // mediator at hand and fills `loaded`, then loadFromTree puts that tree into the view.
    juce::ValueTree loaded;
    ASSERT_TRUE (loadAutomataSettingsFile (file, hub, loaded).wasOk());
    view.loadFromTree (loaded);
    pumpMessages();

    EXPECT_EQ (view.suiteEditor.getText(), "2 7 1");
    EXPECT_EQ (view.chosenLineEditor.getText(), "0");
    EXPECT_EQ (view.timeDistributionChoice.getSelectedId(), 2);
    EXPECT_EQ (documentSettings()[IDs::Suite].toString(), "2 7 1");
    EXPECT_EQ ((int) documentSettings()[IDs::ChoosenLine], 0);
    EXPECT_EQ (documentSettings()[IDs::TimeDistributionType].toString(), "STURMIAN");

    // A file of out-of-range and unreadable values gives the defaults where it cannot be read,
    // and a file of another kind is refused and changes nothing.
    const auto odd = folder.getChildFile ("odd.azebxml");
    // "abc" and 1e300, which is beyond the range of a float, fall back to 0.25 and 60. "banana"
    // does not fall back to the default FINITE: it is readable text that is not that word, so it
    // counts as PERIODIC.
    odd.replaceWithText ("<AutomataSettings Suite=\"5 6\" EventDuration=\"abc\" ChoosenLine=\"99999999999999999999\" "
                         "StartingNoteMidics=\"1e300\" SuiteType=\"banana\"/>");
    ASSERT_TRUE (loadAutomataSettingsFile (odd, hub, loaded).wasOk());
    view.loadFromTree (loaded);
    pumpMessages();
    EXPECT_EQ (view.suiteEditor.getText(), "5 6");
    EXPECT_FLOAT_EQ (view.getEventDuration(), 0.25f);
    EXPECT_FLOAT_EQ (view.getStartingNote(), 60.0f);
    EXPECT_EQ (view.getSuiteType(), "PERIODIC");
    EXPECT_EQ (view.suiteTypeChoice.getSelectedId(), 2);

    const auto foreign = folder.getChildFile ("foreign.xml");
    // The root element differs, yet the Suite attribute is one the view knows, so a 9 in the field
    // would betray values taken from a refused file.
    foreign.replaceWithText ("<Project Suite=\"9\"/>");
    EXPECT_TRUE (loadAutomataSettingsFile (foreign, hub, loaded).failed());
    EXPECT_EQ (view.suiteEditor.getText(), "5 6");

    // "add" is neither word: it was shown and launched as SUB while the generation added. It is
    // shown as additive, adds, and stays in the document as the file has it.
    ASSERT_TRUE (loadAutomataSettingsFile (hostileFile ("automata_open", "operation-neither-word-shown-as-sub.azebxml"), hub, loaded).wasOk());
    view.loadFromTree (loaded);
    pumpMessages();
    EXPECT_EQ (view.operationChoice.getSelectedId(), 1);
    EXPECT_FALSE (AutomataChoices::subtracts (view.getLaunchSettings().generation.operationType));
    EXPECT_EQ (documentSettings()[IDs::OperationType].toString(), "add");
}

TEST_F (AutomataView, AFailedComputationKeepsThePreviousSuite)
{
    view.computeAutomaton();
    EXPECT_EQ (view.getGeneratedSuite(), (std::vector<int> { 4, 11, 10, 7 }));

    // The field accepts -2, since it does not judge whether a line can be computed. The failure
    // comes only from computeAutomaton, which must not replace the earlier suite before the new
    // one is complete.
    type (view.chosenLineEditor, "-2");
    pressReturn (view.chosenLineEditor);
    EXPECT_THROW (view.computeAutomaton(), std::out_of_range);
    EXPECT_EQ (view.getGeneratedSuite(), (std::vector<int> { 4, 11, 10, 7 }));
}

TEST_F (AutomataView, TheGenerationRunsBesideTheMessageThreadOneAtATime)
{
    // Near the largest work allowed: long enough to be seen running.
    type (view.chosenLineEditor, "1000");
    pressReturn (view.chosenLineEditor);
    view.suiteTypeChoice.setSelectedId (2, juce::sendNotificationSync);
    type (view.howManyElementsEditor, "600");
    pressReturn (view.howManyElementsEditor);

    std::optional<AutomataPlan> delivered;
    ASSERT_TRUE (view.generateInBackground ([&] (const AutomataPlan& plan) { delivered = plan; }));
    EXPECT_TRUE (view.isGenerating());
    EXPECT_FALSE (view.launchButton.isEnabled());
    // A refused call returns false and must drop its callback, so the lambda reports a failure if
    // it is ever run, even later during the pumping below.
    EXPECT_FALSE (view.generateInBackground ([] (const AutomataPlan&) { ADD_FAILURE() << "a second run while busy"; }));

    // The wait ends as soon as the plan arrives and gives up after 600 rounds, so a result that
    // never comes fails the assertion below and does not hang the run.
    for (int waited = 0; waited < 600 && ! delivered; ++waited)
        pumpMessages (50);

    ASSERT_TRUE (delivered.has_value());
    EXPECT_FALSE (view.isGenerating());
    EXPECT_TRUE (view.launchButton.isEnabled());
    EXPECT_EQ (delivered->suite.size(), 600u);
    // The view must hold the very suite that was delivered, and the plan has one event for each of
    // its 600 elements.
    EXPECT_EQ (view.getGeneratedSuite(), delivered->suite);
    EXPECT_EQ (delivered->events.size(), 600u);
}
