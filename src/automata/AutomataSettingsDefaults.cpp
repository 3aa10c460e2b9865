/*
 * Carries the automata settings between a typed record and the properties of a value tree. One
 * visitor pairs each property name with its field, and the listing, writing, filling and reading
 * all run through it, so names and order cannot differ between them. Reading starts from a default
 * record and replaces a number only when it can be read and fits its field. The integer conversion
 * saturates at 64 bits, which lets the narrower 32-bit check see values that are too large.
 */
#include "automata/AutomataSettingsDefaults.h"

#include "document/DocumentNames.h"
#include "document/FileNumbers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    // Every walk over the fifteen settings goes through here, in the order a tree filled from
    // the record holds them.
    template <typename Record, typename Visitor>
    void visitSettings (Record& settings, Visitor&& visit)
    {
        // A new setting needs a line here and a larger array in propertyNames; its place here
        // decides its place in a newly filled tree.
        visit (IDs::OperationType, settings.operationType);
        visit (IDs::SuiteType, settings.suiteType);
        visit (IDs::Suite, settings.suite);
        visit (IDs::ValueConstraint, settings.valueConstraint);
        visit (IDs::ColumnConstraint, settings.columnConstraint);
        visit (IDs::StartingNoteMidics, settings.startingNoteMidics);
        visit (IDs::EventDuration, settings.eventDuration);
        visit (IDs::ChoosenLine, settings.chosenLine);
        visit (IDs::HowManyElements, settings.howManyElements);
        visit (IDs::FirstFiboSeed, settings.firstFiboSeed);
        visit (IDs::SecondFiboSeed, settings.secondFiboSeed);
        visit (IDs::StartTime, settings.startTime);
        visit (IDs::LowestPitchOutput, settings.lowestPitchOutput);
        visit (IDs::HighestPitchOutput, settings.highestPitchOutput);
        visit (IDs::TimeDistributionType, settings.timeDistributionType);
    }

    template <typename Field>
    juce::var toVar (const Field& field)
    {
        if constexpr (std::is_same_v<Field, float>)
            return static_cast<double> (field);
        else
            return field;
    }

    // A text passes with a digit anywhere in it. Without this test a text such as "abc" would be
    // read as the integer 0 instead of leaving the default in place.
    bool holdsNoNumber (const juce::var& value)
    {
        return value.isString() ? ! value.toString().containsAnyOf ("0123456789")
                                : ! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool());
    }

    std::optional<float> readReal (const juce::var& value)
    {
        if (holdsNoNumber (value))
            return std::nullopt;

        const auto number = FileNumbers::readReal (value, std::numeric_limits<double>::quiet_NaN(),
                                                   -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        // NaN stands for "not readable" here, as no valid setting can have that value.
        if (std::isnan (number))
            return std::nullopt;

        return static_cast<float> (number);
    }

    std::optional<int> readInteger (const juce::var& value)
    {
        if (holdsNoNumber (value))
            return std::nullopt;

        const auto number = automataSettingAsInteger (value);
        // The 64-bit result shows an overflow instead of wrapping: "3000000000" lies above
        // 2147483647, so the default is kept.
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;

        return static_cast<int> (number);
    }

    int64_t leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;

        constexpr uint64_t limit = static_cast<uint64_t> (std::numeric_limits<int64_t>::max());
        uint64_t magnitude = 0;

        // This is 2^63, the magnitude of the lowest 64-bit integer, one more than the highest
        // positive value.
        constexpr uint64_t saturated = limit + 1;

        // The test comes before the multiplication so that the unsigned value cannot wrap. Once
        // saturated, the magnitude stays so while the remaining digits are read. Reading ends at
        // the first other character: "12.7" gives 12.
        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            magnitude = magnitude > saturated / 10 ? saturated
                                                   : std::min (saturated, magnitude * 10 + static_cast<uint64_t> (c - '0'));

        // 2^63 has no positive signed form to negate, so the minimum is returned directly.
        if (negative)
            return magnitude == saturated ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t> (magnitude);

        return static_cast<int64_t> (std::min (limit, magnitude));
    }
}

int64_t automataSettingAsInteger (const juce::var& value)
{
    if (value.isString())
        return leadingInteger (value.toString());

    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);
        // NaN fails both comparisons below and would reach the cast, whose result would be
        // undefined.
        if (std::isnan (number))
            return 0;
        // The bound lies a little under 2^63 (about 9.223e18), so each real that reaches the cast
        // fits.
        if (number >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t> (number);
    }

    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<juce::int64> (value);

    return 0;
}

// Both fillMissing and readFrom fall back on these values, so changing one changes how trees
// lacking that setting are read.
AutomataSettingsDefaults::AutomataSettingsDefaults()
    : operationType ("ADD"),
      suiteType ("FINITE"),
      suite ("1 3 8 2 5"),
      valueConstraint (2.0f),
      columnConstraint (0),
      startingNoteMidics (60.0f),
      eventDuration (0.25f),
      chosenLine (1),
      howManyElements (20),
      firstFiboSeed ("0"),
      secondFiboSeed ("0 1"),
      startTime (0.0f),
      timeDistributionType ("CONSTANT"),
      lowestPitchOutput (lowestPitchMidics),
      highestPitchOutput (highestPitchMidics)
{
}

const std::array<juce::Identifier, 15>& AutomataSettingsDefaults::propertyNames()
{
    static const auto names = []
    {
        // The index is not checked against the size, so the visitor must make exactly fifteen
        // visits.
        std::array<juce::Identifier, 15> result;
        size_t index = 0;
        AutomataSettingsDefaults settings;
        visitSettings (settings, [&] (const juce::Identifier& name, const auto&) { result[index++] = name; });
        return result;
    }();

    return names;
}

void AutomataSettingsDefaults::writeTo (juce::ValueTree tree) const
{
    // The tree is a handle to shared data, so the caller's tree changes although it is passed by
    // value. Properties it already has keep their position.
    visitSettings (*this, [&] (const juce::Identifier& name, const auto& field)
    {
        tree.setProperty (name, toVar (field), nullptr);
    });
}

void AutomataSettingsDefaults::fillMissing (juce::ValueTree tree)
{
    const AutomataSettingsDefaults defaults;
    visitSettings (defaults, [&] (const juce::Identifier& name, const auto& field)
    {
        // Only absence counts: a property that is present but unreadable stays as it is.
        if (! tree.hasProperty (name))
            tree.setProperty (name, toVar (field), nullptr);
    });
}

AutomataSettingsDefaults AutomataSettingsDefaults::readFrom (const juce::ValueTree& tree)
{
    AutomataSettingsDefaults settings;

    visitSettings (settings, [&] (const juce::Identifier& name, auto& field)
    {
        if (! tree.hasProperty (name))
            return;

        const auto& value = tree[name];
        using Field = std::decay_t<decltype (field)>;

        // The field still holds its default here, so value_or keeps it: "abc" for HowManyElements
        // leaves 20. Texts are taken unchecked, even where only certain words have a meaning.
        if constexpr (std::is_same_v<Field, juce::String>)
            field = value.toString();
        else if constexpr (std::is_same_v<Field, float>)
            field = readReal (value).value_or (field);
        else
            field = readInteger (value).value_or (field);
    });

    return settings;
}
