#include "automata/SuiteGeneration.h"

#include "automata/RecurrenceSolver.h"
#include "document/DocumentNames.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{
    constexpr int32_t suiteModulus = 12;

    // Measured: the allocations and reductions of one term cost about as much as a dozen limb
    // operations on the coefficient.
    constexpr double perTermOverhead = 12.0;

    // An estimate of the work of one value of the solver, in limb operations: for each term, the
    // fixed overhead plus the limbs of the largest coefficient, a binomial C(top, r) of about
    // 1 + log10 C(top, r) / 9 limbs. Counted in doubles: a column read from a file may lie anywhere
    // in the 64-bit range, where the integer sums would overflow.
    double valueWork (int64_t line, int64_t column)
    {
        const auto lineValue = static_cast<double> (line);
        const auto columnValue = static_cast<double> (column);
        const auto k = line < 0 ? -lineValue : 0.0;
        const auto terms = line >= 0 ? lineValue + 1.0 : k + std::max (0.0, columnValue - k + 1.0);
        const auto top = line >= 0 ? lineValue : std::max (0.0, columnValue);
        const auto r = line >= 0 ? top / 2 : std::min (k, top / 2);
        const auto log10Binomial = (std::lgamma (top + 1) - std::lgamma (r + 1) - std::lgamma (top - r + 1)) / std::log (10.0);
        return terms * (perTermOverhead + 1.0 + log10Binomial / 9.0);
    }

    void refuseTooMuchWork (const std::vector<int64_t>& antecedentColumns, int64_t line, int64_t count)
    {
        double work = 0.0;

        for (size_t i = 0; i < antecedentColumns.size(); ++i)
            work += valueWork (-static_cast<int64_t> (i + 1), antecedentColumns[i]);

        for (int64_t b = 0; b < count && work <= maxGenerationWork; ++b)
            work += valueWork (line, b);

        if (work > maxGenerationWork)
            throw std::out_of_range ("These automata settings need too much computation: "
                                     "lower the chosen line, the column constraint or the number of elements");
    }

    Suite makeSuite (const std::vector<BigInt>& integers)
    {
        Suite suite (integers.size());
        for (size_t k = 0; k < integers.size(); ++k)
            suite[k] = ModularInt (integers[k], suiteModulus);
        return suite;
    }
}

SuiteGenerationSettings::SuiteGenerationSettings (const AutomataSettingsDefaults& settings)
    : operationType (settings.operationType),
      suiteType (settings.suiteType),
      suite (settings.suite),
      valueConstraint (automataSettingAsInteger (static_cast<double> (settings.valueConstraint))),
      columnConstraint (settings.columnConstraint),
      chosenLine (settings.chosenLine),
      howManyElements (settings.howManyElements)
{
}

SuiteGenerationSettings SuiteGenerationSettings::read (const std::function<juce::var (const juce::Identifier&)>& settingValue)
{
    SuiteGenerationSettings settings;

    auto readText = [&] (const juce::Identifier& name, juce::String& field)
    {
        // A number that is not one has no text (the framework's conversion of NaN is undefined):
        // the setting keeps its default.
        const auto value = settingValue (name);
        if (! value.isVoid() && ! (value.isDouble() && std::isnan (static_cast<double> (value))))
            field = value.toString();
    };

    auto readInteger = [&] (const juce::Identifier& name, int64_t& field)
    {
        const auto value = settingValue (name);
        if (! value.isVoid())
            field = automataSettingAsInteger (value);
    };

    readText (IDs::OperationType, settings.operationType);
    readText (IDs::SuiteType, settings.suiteType);
    readText (IDs::Suite, settings.suite);
    readInteger (IDs::ValueConstraint, settings.valueConstraint);
    readInteger (IDs::ColumnConstraint, settings.columnConstraint);
    readInteger (IDs::ChoosenLine, settings.chosenLine);
    readInteger (IDs::HowManyElements, settings.howManyElements);
    return settings;
}

std::vector<int> parseSuiteIntegers (const juce::var& suiteText)
{
    std::istringstream stream (suiteText.toString().toStdString());
    stream.imbue (std::locale::classic());

    std::vector<int> integers;
    for (int value; stream >> value;)
        integers.push_back (value);

    return integers;
}

std::vector<BigInt> parseSuiteBigIntegers (const juce::var& suiteText)
{
    const auto integers = parseSuiteIntegers (suiteText);
    return { integers.begin(), integers.end() };
}

std::vector<int> generateSuite (const SuiteGenerationSettings& settings)
{
    const auto integers = parseSuiteBigIntegers (settings.suite);

    // Checked up front: with no suite value the solver would have no position to read.
    if (integers.empty())
        throw std::out_of_range ("Attempted to index empty Suite");

    const auto line = settings.chosenLine;
    if (line < -maxChosenLine || line > maxChosenLine)
        throw std::out_of_range ("The chosen line must lie between " + std::to_string (-maxChosenLine)
                                 + " and " + std::to_string (maxChosenLine));

    const auto n = static_cast<int64_t> (integers.size());
    const auto column = settings.columnConstraint;
    std::vector<int64_t> antecedentColumns;
    int64_t count = 0;

    if (AutomataChoices::isFinite (settings.suiteType))
    {
        // A negative column has a zero coefficient, so the imposed value lands at column 0 anyway:
        // say so here instead of relying on it.
        antecedentColumns.push_back (std::max<int64_t> (0, column));
        count = std::max<int64_t> (0, n - line);
    }
    else
    {
        if (settings.howManyElements > maxHowManyElements)
            throw std::out_of_range ("The number of elements must not exceed " + std::to_string (maxHowManyElements));

        for (int64_t i = 0; i < -line; ++i)
            antecedentColumns.push_back (column < 0 || column > n + i ? n + i : column);

        count = std::max<int64_t> (0, settings.howManyElements);
    }

    refuseTooMuchWork (antecedentColumns, line, count);

    RecurrenceSolver solver (makeSuite (integers),
                             AutomataChoices::subtracts (settings.operationType) ? RecurrenceOperation::subtract : RecurrenceOperation::add);
    const ModularInt value (BigInt (settings.valueConstraint), suiteModulus);

    for (const auto antecedentColumn : antecedentColumns)
        solver.fixAntecedent ({ static_cast<int32_t> (antecedentColumn), value });

    std::vector<int> generated;
    generated.reserve (static_cast<size_t> (count));

    for (int64_t b = 0; b < count; ++b)
        generated.push_back (solver.valueAt (static_cast<int32_t> (line), static_cast<int32_t> (b)).getMachineValue());

    return generated;
}
