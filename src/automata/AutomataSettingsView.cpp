/*
 * Keeps the automata panel's controls, their juce::Values and the settings tree in step, and runs
 * a launch's computation away from the message thread. A committed field or a chosen item assigns
 * its Value; the Value's callback, valueChanged, comes later and writes the tree, then calls
 * onSettingChanged. Loading goes the other way: loadFromTree swaps the tree first, and setSettings
 * then fills Values and controls. For a launch, generateInBackground copies the settings into the
 * Generator, whose thread plans from that copy and posts the plan back. The Generator's busy flag
 * refuses a second launch until that message has run.
 */
#include "automata/AutomataSettingsView.h"

#include "document/DocumentNames.h"
#include "plugin_ui/WarningBox.h"

#include <atomic>
#include <iostream>
#include <limits>

namespace
{
    // The leading 0x40 is the alpha, 64 of 255, so about a quarter of the orange covers what lies
    // behind the label.
    const juce::Colour labelBackground (0x40ff8c00);

    // The words a choice writes into its setting for its items 1 and 2.
    const std::array<const char*, 2> operationWords { "ADD", "SUB" };
    // A word's index is its item id less one: "FINITE" at 0 is item 1, "PERIODIC" at 1 is item 2.
    // The order must match the item texts in updateTexts, or the box would show one choice and
    // store the other.
    const std::array<const char*, 2> suiteTypeWords { "FINITE", "PERIODIC" };
    const std::array<const char*, 2> timeDistributionWords { "CONSTANT", "STURMIAN" };
}

//==============================================================================
struct AutomataSettingsView::Generator : public juce::Thread
{
    Generator() : juce::Thread ("Automata Generation") {}

    ~Generator() override
    {
        // The generation has no way to stop half-way, and its work is bounded: wait for it.
        waitForThreadToExit (-1);
    }

    void run() override
    {
        // Works from the Generator's own copy of the settings, since the view's Values and
        // controls belong to the message thread.
        auto plan = planAutomata (settings);

        // The message owns the callback and the plan, so it does not depend on the Generator's
        // fields, which the next launch overwrites. The view travels as a SafePointer, which turns
        // null if the view is deleted before the message runs.
        juce::MessageManager::callAsync ([view = view, done = std::move (whenDone), plan = std::move (plan)]
        {
            // Gone with its view: nothing is left to tell.
            if (view == nullptr)
                return;

            // Cleared before the callback is called, so that a callback which launches again is
            // not turned away.
            view->generator->busy = false;

            // A plan without a suite leaves the last generated one in place. The suite is copied,
            // not moved, because the callback still receives the whole plan.
            if (! plan.suite.empty())
                view->generatedSuite = plan.suite;

            // Enabled before the callback: if that starts another generation, the button it
            // disables stays disabled.
            view->launchButton.setEnabled (true);
            if (done != nullptr)
                done (plan);
        });
    }

    juce::Component::SafePointer<AutomataSettingsView> view;
    AutomataLaunchSettings settings;
    std::function<void (const AutomataPlan&)> whenDone;
    // True from the launch until the posted message runs, which is later than the end of run().
    std::atomic<bool> busy { false };
};

//==============================================================================
AutomataSettingsView::AutomataSettingsView()
    : generator (std::make_unique<Generator>())
{
    // A click on the panel beside its fields can then take the focus, which makes the field being
    // edited lose it and commit its text.
    setWantsKeyboardFocus (true);

    // The texts given here only fill the fields. The Values stay void until something assigns
    // them, such as setSettings or a commit.
    addEditor (suiteEditor, suite, Reading::text, "");
    addEditor (valueConstraintEditor, valueConstraint, Reading::wholeNumber, "2");
    addEditor (columnConstraintEditor, columnConstraint, Reading::wholeNumber, "0");
    addEditor (startingNoteEditor, startingNoteMidics, Reading::real, "60");
    addEditor (durationEditor, eventDuration, Reading::duration, ".5");
    addEditor (chosenLineEditor, chosenLine, Reading::leadingInteger, "1");
    addEditor (howManyElementsEditor, howManyElements, Reading::leadingInteger, "10");
    addEditor (startTimeEditor, startTime, Reading::real, "0.");
    addEditor (firstSeedEditor, firstFiboSeed, Reading::text, "0");
    addEditor (secondSeedEditor, secondFiboSeed, Reading::text, "1 0 1");
    // The temporary String lives until this call ends, which is long enough because addEditor
    // hands the text to the editor at once.
    addEditor (lowestPitchEditor, lowestPitchOutput, Reading::pitch, juce::String (juce::roundToInt (lowestPitchMidics)).toRawUTF8());
    addEditor (highestPitchEditor, highestPitchOutput, Reading::pitch, juce::String (juce::roundToInt (highestPitchMidics)).toRawUTF8());

    suiteEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff556b2f));
    suiteEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xfff5f5f5));
    // A TextEditor's text colour applies to text added later; text already in the field has to be
    // recoloured separately.
    suiteEditor.applyColourToAllText (juce::Colour (0xfff5f5f5));

    for (auto* label : { &suiteLabel, &suiteTypeLabel, &operationTypeLabel, &valueConstraintLabel, &columnConstraintLabel,
                         &startingNoteLabel, &durationLabel, &chosenLineLabel, &howManyElementsLabel, &startTimeLabel,
                         &timeDistributionLabel, &firstSeedLabel, &secondSeedLabel, &lowestPitchLabel, &highestPitchLabel })
    {
        label->setJustificationType (juce::Justification::bottomLeft);
        addAndMakeVisible (*label);
    }

    suiteLabel.setName ("line text");
    suiteTypeLabel.setName ("suite type choice");
    operationTypeLabel.setName ("operation choice");
    suiteLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    addChoice (operationChoice, operationType, operationWords);
    addChoice (suiteTypeChoice, suiteType, suiteTypeWords);
    addChoice (timeDistributionChoice, timeDistributionType, timeDistributionWords);

    // Without its listener a Value would still change, but neither the tree nor the document would
    // hear of it, so a new setting needs a place in this list as well as in getSettingValue.
    for (auto* value : { &operationType, &suiteType, &timeDistributionType, &lowestPitchOutput, &highestPitchOutput,
                         &suite, &firstFiboSeed, &secondFiboSeed, &valueConstraint, &columnConstraint,
                         &startingNoteMidics, &eventDuration, &chosenLine, &howManyElements, &startTime })
        value->addListener (this);

    settingsTree.addListener (this);

    addAndMakeVisible (launchButton);
    updateTexts();
}

AutomataSettingsView::~AutomataSettingsView()
{
    // Goes first because it waits for the generation thread to end while the view's other members
    // still exist. A result already posted then finds its view gone and does nothing.
    generator.reset();
    settingsTree.removeListener (this);
}

void AutomataSettingsView::addEditor (LineEditor& editor, juce::Value& value, Reading reading, const char* initialText)
{
    editor.setText (initialText, false);
    // The lambda keeps references to the editor and the Value, so both must outlive the editor's
    // callback; here they are members of the view.
    editor.onCommit = [this, &editor, &value, reading] { commitEditor (editor, value, reading); };
    addAndMakeVisible (editor);
}

void AutomataSettingsView::addChoice (juce::ComboBox& box, juce::Value& value, const std::array<const char*, 2>& words)
{
    // The words are captured by copy, while the box and its Value are members captured by
    // reference.
    box.onChange = [&box, &value, words]
    {
        const auto item = box.getSelectedId();
        // Id 0 means that nothing is selected and must not reach the array. Item 2 of the
        // operation choice takes words[1], "SUB".
        if (item == 1 || item == 2)
            value = juce::String (words[(size_t) item - 1]);
    };
    addAndMakeVisible (box);
}

//==============================================================================
void AutomataSettingsView::resized()
{
    // Rounded down so that two halves always fit in one row: a width of 401 gives 200 each, 400 in
    // all. Halves of 201 would need 402, and the second would wrap to the next row.
    const auto halfWidth = static_cast<float> (static_cast<int> (static_cast<float> (getWidth()) * 0.5f));
    const auto fullWidth = static_cast<float> (getWidth());

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::wrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto [item, full] : itemsInLayoutOrder())
    {
        if (auto* label = dynamic_cast<juce::Label*> (item))
            label->setColour (juce::Label::backgroundColourId, labelBackground);

        // No height is given, so the stretched rows share the panel's height equally: 17 rows in
        // 340 pixels get 20 each.
        box.items.add (juce::FlexItem (*item).withWidth (full ? fullWidth : halfWidth));
    }

    box.performLayout (getLocalBounds());
}

std::vector<std::pair<juce::Component*, bool>> AutomataSettingsView::itemsInLayoutOrder()
{
    // The flag marks an item that takes a whole row. The others must come in pairs, labels in one
    // row and their controls in the same order in the next; a missing partner would move the
    // half-width items after it out of their columns.
    return {
        { &operationTypeLabel, false }, { &suiteTypeLabel, false },
        { &operationChoice, false }, { &suiteTypeChoice, false },
        { &suiteLabel, true },
        { &suiteEditor, true },
        { &valueConstraintLabel, false }, { &columnConstraintLabel, false },
        { &valueConstraintEditor, false }, { &columnConstraintEditor, false },
        { &startingNoteLabel, false }, { &durationLabel, false },
        { &startingNoteEditor, false }, { &durationEditor, false },
        { &chosenLineLabel, false }, { &howManyElementsLabel, false },
        { &chosenLineEditor, false }, { &howManyElementsEditor, false },
        { &firstSeedLabel, false }, { &secondSeedLabel, false },
        { &firstSeedEditor, false }, { &secondSeedEditor, false },
        { &startTimeLabel, false }, { &timeDistributionLabel, false },
        { &startTimeEditor, false }, { &timeDistributionChoice, false },
        { &lowestPitchLabel, false }, { &highestPitchLabel, false },
        { &lowestPitchEditor, false }, { &highestPitchEditor, false },
        { &launchButton, true },
    };
}

void AutomataSettingsView::updateTexts()
{
    // NEEDS_TRANS only marks a literal for translation; TRANS looks it up below. The literal is
    // the lookup key, so changing its wording here loses its translation.
    const std::pair<juce::Label*, const char*> labels[] = {
        { &suiteLabel, NEEDS_TRANS ("enter suite") },
        { &suiteTypeLabel, NEEDS_TRANS ("suite type") },
        { &operationTypeLabel, NEEDS_TRANS ("operation type") },
        { &valueConstraintLabel, NEEDS_TRANS ("value constraint") },
        { &columnConstraintLabel, NEEDS_TRANS ("column constraint") },
        { &startingNoteLabel, NEEDS_TRANS ("starting note (midics)") },
        { &durationLabel, NEEDS_TRANS ("duration of each event") },
        { &chosenLineLabel, NEEDS_TRANS ("choosen line") },
        { &howManyElementsLabel, NEEDS_TRANS ("how many elements (periodic case)") },
        { &startTimeLabel, NEEDS_TRANS ("start time") },
        { &timeDistributionLabel, NEEDS_TRANS ("time distribution") },
        { &firstSeedLabel, NEEDS_TRANS ("first seed") },
        { &secondSeedLabel, NEEDS_TRANS ("second seed") },
        { &lowestPitchLabel, NEEDS_TRANS ("lowest pitch output") },
        { &highestPitchLabel, NEEDS_TRANS ("highest pitch output") },
    };

    for (const auto& [label, text] : labels)
        label->setText (TRANS (text), juce::dontSendNotification);

    const std::pair<juce::ComboBox*, std::array<const char*, 2>> choices[] = {
        { &operationChoice, { NEEDS_TRANS ("additive"), NEEDS_TRANS ("substractive") } },
        { &suiteTypeChoice, { NEEDS_TRANS ("finite"), NEEDS_TRANS ("periodic") } },
        { &timeDistributionChoice, { NEEDS_TRANS ("constant"), NEEDS_TRANS ("sturmian") } },
    };

    for (const auto& [box, items] : choices)
    {
        // The boxes are empty only on the first call, made by the constructor. Later calls rename
        // the items in place, which keeps their ids and the selection.
        if (box->getNumItems() == 0)
        {
            box->addItem (TRANS (items[0]), 1);
            box->addItem (TRANS (items[1]), 2);
        }
        else
        {
            // The box would go on showing the old word for its item until it is chosen again.
            const auto selected = box->getSelectedId();
            box->changeItemText (1, TRANS (items[0]));
            box->changeItemText (2, TRANS (items[1]));
            if (selected != 0)
                box->setSelectedId (selected, juce::dontSendNotification);
        }
    }

    launchButton.setButtonText (TRANS ("launch automata"));
}

//==============================================================================
void AutomataSettingsView::selectChoiceFor (juce::ComboBox& box, juce::Value& value, const juce::String& text)
{
    // The table is picked by the box's address, and any box but the first two counts as the time
    // distribution.
    const auto& words = &box == &operationChoice ? operationWords
                      : &box == &suiteTypeChoice ? suiteTypeWords
                                                 : timeDistributionWords;

    // The item shown is the one the launch reads the text as, whatever the text. The setting
    // keeps its text: a text that is neither word is selected without telling the box's handler,
    // which would write the word in its place.
    const auto firstItem = &box == &operationChoice ? ! AutomataChoices::subtracts (text)
                         : &box == &suiteTypeChoice ? AutomataChoices::isFinite (text)
                                                    : AutomataChoices::isConstantTiming (text);
    // With the text "foo" for the operation, subtracts is false, so item 1 is shown; isWord is
    // false because "foo" is not "ADD", and the Value keeps "foo".
    const auto item = firstItem ? 1 : 2;
    const auto isWord = text == words[(size_t) item - 1];

    // Assigned before the selection, so when the box's handler runs later for a real word it
    // writes the same word again and nothing changes.
    value = text;
    box.setSelectedId (item, isWord ? juce::sendNotificationAsync : juce::dontSendNotification);
}

void AutomataSettingsView::loadFromTree (juce::ValueTree tree)
{
    settingsTree.removeListener (this);
    // A ValueTree refers to shared data: later changes of settings are written into the caller's
    // tree, not into a copy. It is swapped before setSettings so that the callbacks caused by the
    // new values write to the new tree.
    settingsTree = tree;
    settingsTree.addListener (this);

    setSettings (AutomataSettingsDefaults::readFrom (settingsTree));
}

void AutomataSettingsView::valueChanged (juce::Value& changed)
{
    for (const auto& name : AutomataSettingsDefaults::propertyNames())
    {
        auto& value = getSettingValue (name);
        // The callback may receive another Value object that shares the member's source, so the
        // match is by source and not by address.
        if (! value.refersToSameSourceAs (changed))
            continue;

        // Value callbacks are asynchronous, so several quick assignments can arrive as one call;
        // what is passed on is the value held now.
        const auto current = value.getValue();

        // An invalid tree cannot hold properties, but the change still goes to onSettingChanged.
        // The null undo manager keeps the write out of any undo history.
        if (settingsTree.isValid())
            settingsTree.setProperty (name, current, nullptr);

        if (onSettingChanged != nullptr)
            onSettingChanged (name.toString(), current);

        return;
    }
}

juce::Value& AutomataSettingsView::getSettingValue (const juce::Identifier& name)
{
    // Needs an entry for each name in propertyNames(), because valueChanged looks names up here
    // one after another until it finds the changed Value.
    const std::pair<const juce::Identifier*, juce::Value*> values[] = {
        { &IDs::OperationType, &operationType }, { &IDs::SuiteType, &suiteType }, { &IDs::Suite, &suite },
        { &IDs::ValueConstraint, &valueConstraint }, { &IDs::ColumnConstraint, &columnConstraint },
        { &IDs::StartingNoteMidics, &startingNoteMidics }, { &IDs::EventDuration, &eventDuration },
        { &IDs::ChoosenLine, &chosenLine }, { &IDs::HowManyElements, &howManyElements },
        { &IDs::FirstFiboSeed, &firstFiboSeed }, { &IDs::SecondFiboSeed, &secondFiboSeed },
        { &IDs::StartTime, &startTime }, { &IDs::TimeDistributionType, &timeDistributionType },
        { &IDs::LowestPitchOutput, &lowestPitchOutput }, { &IDs::HighestPitchOutput, &highestPitchOutput },
    };

    for (const auto& [id, value] : values)
        if (*id == name)
            return *value;

    // Static because a reference is returned. Unknown names share this one Value, and writing to
    // it reaches no setting.
    static juce::Value none;
    jassertfalse;
    return none;
}

//==============================================================================
int AutomataSettingsView::getHowManyElements() const
{
    // Held at the ends of the int range before the cast: 3000000000 gives 2147483647 instead of an
    // unrelated number.
    return static_cast<int> (juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                    automataSettingAsInteger (howManyElements.getValue())));
}

juce::String AutomataSettingsView::getSuiteType() const
{
    return AutomataChoices::isFinite (suiteType.toString()) ? "FINITE" : "PERIODIC";
}

juce::String AutomataSettingsView::getTimeDistribution() const
{
    return AutomataChoices::isConstantTiming (timeDistributionType.toString()) ? "CONSTANT" : "STURMIAN";
}

AutomataLaunchSettings AutomataSettingsView::getLaunchSettings() const
{
    AutomataLaunchSettings settings;
    // getSettingValue returns a reference that can be written through and so is not const; the
    // lambda below only reads from it.
    auto* self = const_cast<AutomataSettingsView*> (this);
    settings.generation = SuiteGenerationSettings::read ([self] (const juce::Identifier& name)
    {
        return self->getSettingValue (name).getValue();
    });

    settings.startingNote = getStartingNote();
    settings.eventDuration = getEventDuration();
    settings.startTime = getStartTime();
    // The pitch limits are the exact numbers, not the rounded ones setSettings shows: a limit
    // loaded as 3600.6 appears as 3601 but is launched as 3600.6.
    settings.lowestPitch = getLowestPitch();
    settings.highestPitch = getHighestPitch();
    settings.howManyElements = getHowManyElements();
    settings.finite = getSuiteType() == "FINITE";
    settings.constantTiming = getTimeDistribution() == "CONSTANT";
    settings.firstSeed = getFirstSeed();
    settings.secondSeed = getSecondSeed();
    return settings;
}

void AutomataSettingsView::computeAutomaton()
{
    // Runs on the calling thread, which waits for the whole generation. An exception leaves before
    // the assignment, so the old suite stays.
    generatedSuite = generateSuite (getLaunchSettings().generation);
}

bool AutomataSettingsView::generateInBackground (std::function<void (const AutomataPlan&)> whenDone)
{
    if (generator->busy)
        return false;

    // A previous run may still be returning from its last line.
    generator->waitForThreadToExit (-1);

    // The fields are filled before the thread starts because run() reads them without a lock; the
    // busy check above keeps a second launch from overwriting them meanwhile.
    generator->busy = true;
    generator->view = this;
    generator->settings = getLaunchSettings();
    generator->whenDone = std::move (whenDone);
    launchButton.setEnabled (false);
    generator->startThread();
    return true;
}

bool AutomataSettingsView::isGenerating() const noexcept
{
    return generator->busy;
}

void AutomataSettingsView::showProblem (const juce::String& message)
{
    // Stored before the display check, so getLastProblem gives the message whether or not a box
    // can be shown.
    lastProblem = message;

    if (! isDisplayAvailable())
    {
        std::cerr << "Automata: " << message << std::endl;
        return;
    }

    // Returns at once without waiting for the user; the null callback means that nothing follows
    // when the box is closed.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (TRANS ("Automata"))
                                      .withMessage (message)
                                      .withButton (TRANS ("OK"))
                                      .withAssociatedComponent (this),
                                  nullptr);
}
