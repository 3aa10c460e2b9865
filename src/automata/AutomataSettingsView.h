#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"

#include "automata/AutomataLaunch.h"
#include "automata/AutomataSettingsDefaults.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** A one-line text field whose text counts only once it is committed: when Return is pressed in
    it or when it loses the keyboard focus. It paints no background of its own.
*/
class LineEditor : public juce::TextEditor
{
public:
    LineEditor();

    void paint (juce::Graphics&) override {}

    /** The text as it was at the last Return or loss of focus. */
    juce::String committedText;

    /** Called after each commit, `committedText` already updated. */
    std::function<void()> onCommit;

private:
    void commit();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineEditor)
};

/** The automata settings panel: the suite, its constraints and how its numbers become gestures,
    with the "launch automata" button whose action the main content sets.

    It holds the live settings, one `juce::Value` each, and writes every change into its own
    settings tree and, through `onSettingChanged`, into the document. Typed numbers are read the
    way C's conversions read them (a leading number, the rest ignored); a text that gives no
    usable number (no leading number, out of range, not finite, or a duration of 0 or less) is
    refused: the setting keeps its value and the field shows it again.

    Message thread, but for the generation, which `generateInBackground` runs on a thread of the
    view's own so that a long computation never stops the window.
*/
class AutomataSettingsView : public juce::Component,
                             public juce::Value::Listener,
                             public juce::ValueTree::Listener,
                             public juce::ChangeBroadcaster,
                             public TranslatedTexts
{
public:
    AutomataSettingsView();
    ~AutomataSettingsView() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Writes a changed setting into the view's tree, then passes it on through
        `onSettingChanged`. */
    void valueChanged (juce::Value& value) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    /** Called with each changed setting's name and value; the main content writes it into the
        document's automata settings. */
    std::function<void (const juce::String& propertyName, const juce::var& value)> onSettingChanged;

    /** Sets the fifteen settings, each Value first and then its control. A text for a choice that
        is none of its two words is kept as it is, and shown as the launch reads it
        (AutomataChoices: "SUB" or else "ADD", "FINITE" or else "PERIODIC", "CONSTANT" or else
        "STURMIAN"), so that the choice shown is the one used. The pitch limits show their values
        rounded to whole midics.
    */
    void setSettings (const AutomataSettingsDefaults& settings);

    /** Makes the tree the view's own and applies its settings; a setting the tree lacks, or a
        number it holds that cannot be read, takes its default. */
    void loadFromTree (juce::ValueTree settingsTree);
    juce::ValueTree getSettingsTree() const { return settingsTree; }

    /** Sets every text again from the current translations; settings and selections stay. */
    void updateTexts() override;

    //==============================================================================
    /** Generates the suite from the current settings and keeps it; throws what the generation
        throws (std::out_of_range, std::logic_error), keeping the previous suite. */
    void computeAutomaton();

    std::vector<int> getGeneratedSuite() const { return generatedSuite; }

    /** The settings a launch reads, as they stand now. */
    AutomataLaunchSettings getLaunchSettings() const;

    /** Works out a launch of the current settings on the view's generation thread and hands the
        plan to `whenDone` on the message thread; the generated suite is kept when the plan has
        one. The launch button is disabled meanwhile. Returns false, doing nothing, while a
        previous generation is still running.
    */
    bool generateInBackground (std::function<void (const AutomataPlan&)> whenDone);
    bool isGenerating() const noexcept;

    /** Tells the user why a launch made nothing, in a box over this view (one line on the
        standard error stream when there is no display). */
    void showProblem (const juce::String& message);
    juce::String getLastProblem() const { return lastProblem; }

    //==============================================================================
    juce::String getFirstSeed() const            { return firstFiboSeed.toString(); }
    juce::String getSecondSeed() const           { return secondFiboSeed.toString(); }
    float getStartingNote() const                { return realOf (startingNoteMidics); }
    float getEventDuration() const               { return realOf (eventDuration); }
    float getStartTime() const                   { return realOf (startTime); }
    float getLowestPitch() const                 { return realOf (lowestPitchOutput); }
    float getHighestPitch() const                { return realOf (highestPitchOutput); }
    int getHowManyElements() const;
    /** "FINITE" when the setting is exactly that, otherwise "PERIODIC". */
    juce::String getSuiteType() const;
    /** "CONSTANT" when the setting is exactly that, otherwise "STURMIAN". */
    juce::String getTimeDistribution() const;

    juce::TextButton& getLaunchButton() noexcept { return launchButton; }

    /** The Value of a setting by its property name; an unknown name gives a Value of its own. */
    juce::Value& getSettingValue (const juce::Identifier& propertyName);

private:
    static float realOf (const juce::Value& value) { return static_cast<float> (static_cast<double> (value.getValue())); }

    struct Generator;

    /** How an editor's committed text becomes its setting's value. */
    enum class Reading
    {
        text,            // as it is
        wholeNumber,     // its leading integer, refused when it has none or it overflows (std::stoi)
        leadingInteger,  // its leading integer, 0 when it has none (atoi)
        real,            // its leading real number, refused when none, not finite or out of range (std::stof)
        duration,        // a real that must be above 0
        pitch            // a real, shown rounded to whole midics by setSettings
    };

    void addEditor (LineEditor& editor, juce::Value& value, Reading reading, const char* initialText);
    void addChoice (juce::ComboBox& box, juce::Value& value, const std::array<const char*, 2>& words);
    void commitEditor (LineEditor& editor, juce::Value& value, Reading reading);
    void selectChoiceFor (juce::ComboBox& box, juce::Value& value, const juce::String& text);
    std::vector<std::pair<juce::Component*, bool>> itemsInLayoutOrder();

public:
    // The controls, public for tests that type and click as the user does.
    LineEditor suiteEditor, valueConstraintEditor, columnConstraintEditor, startingNoteEditor, durationEditor,
               chosenLineEditor, howManyElementsEditor, startTimeEditor, firstSeedEditor, secondSeedEditor,
               lowestPitchEditor, highestPitchEditor;
    juce::Label suiteLabel, suiteTypeLabel, operationTypeLabel, valueConstraintLabel, columnConstraintLabel,
                startingNoteLabel, durationLabel, chosenLineLabel, howManyElementsLabel, startTimeLabel,
                timeDistributionLabel, firstSeedLabel, secondSeedLabel, lowestPitchLabel, highestPitchLabel;
    juce::ComboBox operationChoice, suiteTypeChoice, timeDistributionChoice;

private:
    juce::Value operationType, suiteType, timeDistributionType, lowestPitchOutput, highestPitchOutput;
    juce::ValueTree settingsTree { "AutomataSettings" };
    juce::Value suite, firstFiboSeed, secondFiboSeed;
    std::vector<int> generatedSuite;
    juce::Value valueConstraint, columnConstraint, startingNoteMidics, eventDuration, chosenLine, howManyElements, startTime;

    juce::String lastProblem;
    std::unique_ptr<Generator> generator;

public:
    juce::TextButton launchButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomataSettingsView)
};
