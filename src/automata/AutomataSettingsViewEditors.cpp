// The automata settings' text fields: the line editor, a committed text read as a setting, and settings shown as text.
#include "automata/AutomataSettingsView.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
    /** A setting as its field shows it: a real as `juce::String` writes a double. */
    juce::String textOf (const juce::var& value)
    {
        return value.isDouble() ? juce::String (static_cast<double> (value)) : value.toString();
    }

    const char* skipSpace (const char* p, const char* end)
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
            ++p;
        return p;
    }

    struct ReadNumber
    {
        std::optional<double> value;   // nothing when the text does not begin with a number
        bool overflowed = false;       // a number too large for its type
        bool wholeText = false;        // the number took the whole text (spaces aside)
    };

    // Spaces, then a '+' that stands before a number: C's conversions skip both.
    const char* startOfNumber (const std::string& s)
    {
        const char* end = s.data() + s.size();
        const char* p = skipSpace (s.data(), end);

        if (p != end && *p == '+' && p + 1 != end && *(p + 1) != '-' && *(p + 1) != '+')
            ++p;

        return p;
    }

    // A text's leading integer as C reads it: spaces, an optional sign, digits; the rest ignored.
    // A number beyond the int range is held at its end and marked as overflowed.
    ReadNumber readLeadingInteger (const juce::String& text)
    {
        const std::string s = text.toStdString();
        const char* end = s.data() + s.size();
        const char* p = startOfNumber (s);

        long long number = 0;
        const auto [next, error] = std::from_chars (p, end, number);

        ReadNumber result;
        if (error != std::errc() && error != std::errc::result_out_of_range)
            return result;

        const bool negative = *p == '-';
        result.overflowed = error == std::errc::result_out_of_range
                         || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max();
        result.value = result.overflowed ? (negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max())
                                         : static_cast<double> (number);
        result.wholeText = skipSpace (next, end) == end;
        return result;
    }

    // A text's leading real number as C's strtof reads it, without regard to the locale.
    ReadNumber readLeadingReal (const juce::String& text)
    {
        const std::string s = text.toStdString();
        const char* end = s.data() + s.size();
        const char* p = startOfNumber (s);

        float number = 0.0f;
        const auto [next, error] = std::from_chars (p, end, number);

        ReadNumber result;
        if (error == std::errc::result_out_of_range)
            result.overflowed = true;
        else if (error == std::errc())
            result.value = number;

        result.wholeText = error == std::errc() && skipSpace (next, end) == end;
        return result;
    }
}

//==============================================================================
LineEditor::LineEditor()
    : juce::TextEditor ({}, 0)
{
    setMultiLine (false);
    onReturnKey = [this] { commit(); };
    onFocusLost = [this] { commit(); };
}

void LineEditor::commit()
{
    committedText = getText();
    if (onCommit != nullptr)
        onCommit();
}

void AutomataSettingsView::commitEditor (LineEditor& editor, juce::Value& value, Reading reading)
{
    const auto& text = editor.committedText;

    if (reading == Reading::text)
    {
        value = text;
        return;
    }

    const auto read = reading == Reading::wholeNumber || reading == Reading::leadingInteger ? readLeadingInteger (text)
                                                                                            : readLeadingReal (text);
    std::optional<juce::var> accepted;

    switch (reading)
    {
        case Reading::wholeNumber:
            if (read.value && ! read.overflowed)
                accepted = static_cast<int> (*read.value);
            break;

        case Reading::leadingInteger:
            // C's atoi: no number reads 0; a number too large is held at the int range here.
            accepted = read.value ? static_cast<int> (*read.value) : 0;
            break;

        case Reading::real:
        case Reading::pitch:
        case Reading::duration:
            if (read.value && ! read.overflowed && std::isfinite (*read.value)
                && (reading != Reading::duration || *read.value > 0.0))
                accepted = *read.value;
            break;

        case Reading::text:
            break;
    }

    if (! accepted)
    {
        // Refused: the setting keeps its value, and the field shows it again.
        editor.setText (textOf (value.getValue()), false);
        return;
    }

    value = *accepted;

    // A text with more than its number ("12abc"), or a number held at its range, shows the
    // number that counts.
    if (! read.wholeText || read.overflowed)
        editor.setText (textOf (*accepted), false);
}

void AutomataSettingsView::setSettings (const AutomataSettingsDefaults& settings)
{
    selectChoiceFor (operationChoice, operationType, settings.operationType);
    selectChoiceFor (suiteTypeChoice, suiteType, settings.suiteType);

    suite = settings.suite;
    suiteEditor.setText (settings.suite, false);

    const auto setReal = [] (juce::Value& value, LineEditor& editor, float number)
    {
        value = static_cast<double> (number);
        editor.setText (textOf (value.getValue()), false);
    };

    const auto setInteger = [] (juce::Value& value, LineEditor& editor, int number)
    {
        value = number;
        editor.setText (juce::String (number), false);
    };

    const auto setText = [] (juce::Value& value, LineEditor& editor, const juce::String& text)
    {
        value = text;
        editor.setText (text, false);
    };

    // The pitch limits show whole midics; the Values keep the exact numbers the launch reads.
    const auto setPitch = [] (juce::Value& value, LineEditor& editor, float number)
    {
        value = static_cast<double> (number);
        editor.setText (juce::String (std::isfinite (number) ? juce::roundToInt (number) : 0), false);
    };

    setReal (valueConstraint, valueConstraintEditor, settings.valueConstraint);
    setInteger (columnConstraint, columnConstraintEditor, settings.columnConstraint);
    setReal (startingNoteMidics, startingNoteEditor, settings.startingNoteMidics);
    setReal (eventDuration, durationEditor, settings.eventDuration);
    setInteger (chosenLine, chosenLineEditor, settings.chosenLine);
    setInteger (howManyElements, howManyElementsEditor, settings.howManyElements);
    setText (firstFiboSeed, firstSeedEditor, settings.firstFiboSeed);
    setText (secondFiboSeed, secondSeedEditor, settings.secondFiboSeed);
    setReal (startTime, startTimeEditor, settings.startTime);
    setPitch (lowestPitchOutput, lowestPitchEditor, settings.lowestPitchOutput);
    setPitch (highestPitchOutput, highestPitchEditor, settings.highestPitchOutput);

    selectChoiceFor (timeDistributionChoice, timeDistributionType, settings.timeDistributionType);
}
