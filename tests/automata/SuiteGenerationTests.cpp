/*
 * Tests the generation of a number triangle from a suite of integers, where each line is made from
 * neighbouring elements of the line before it and negative lines are worked out backwards. Tables
 * of short cases go through one conversion to settings, then generateSuite, and the result is
 * compared element by element. Separate tests cover how suite text is parsed, which requests are
 * refused with std::out_of_range, and how loosely typed properties become settings. The last test
 * replays rows of reference data through the same entry point.
 */
#include "automata/AutomataTestSupport.h"
#include "automata/SuiteGeneration.h"
#include "document/DocumentNames.h"

#include <limits>

using automata_test::referenceCases;
using automata_test::splitFields;

namespace
{
struct Change
{
    const char* suiteType = "FINITE";
    const char* operationType = "ADD";
    int64_t line = 1;
    int64_t count = 20;
    int64_t column = 0;
    // For a negative line this is the element fixed at the column, taken modulo 12, so -3 counts
    // as 9.
    int64_t value = 2;
    const char* suite = "1 3 8 2 5";
};

SuiteGenerationSettings settingsFor (const Change& change)
{
    SuiteGenerationSettings settings;
    settings.suiteType = change.suiteType;
    settings.operationType = change.operationType;
    settings.chosenLine = change.line;
    settings.howManyElements = change.count;
    settings.columnConstraint = change.column;
    settings.valueConstraint = change.value;
    settings.suite = change.suite;
    return settings;
}

// Returns the message so that a test can compare the exact text. An exception of another type is
// not caught here and fails the calling test.
std::string outOfRangeMessageOf (const SuiteGenerationSettings& settings)
{
    try
    {
        generateSuite (settings);
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
    // Reached when generateSuite returns normally; this text differs from the expected messages,
    // so the comparison fails and says why.
    return "no std::out_of_range";
}
}

TEST (SuiteGeneration, ReadsTheChosenLineOfTheTriangle)
{
    // Values are taken modulo 12. ADD sums neighbours: -5 14 3 gives 9 and 17, which becomes 5.
    // SUB is right minus left, so 8 2 gives -6, which becomes 6. Line -1 runs the other way: with
    // 2 at column 0 the next elements are 1 - 2 = 11 and 3 - 11 = 4. A column past a finite line's
    // end reads the suite as repeating: 5 at column 7 gives 3 - 5 = 10 at column 6, then 1 - 10 =
    // 3 at column 5, the last element returned.
    const struct { Change change; std::vector<int> expected; } cases[] {
        { {}, { 4, 11, 10, 7 } },
        { { "FINITE", "ADD", 0 }, { 1, 3, 8, 2, 5 } },
        { { "FINITE", "SUB" }, { 2, 5, 6, 3 } },
        { { "FINITE", "ADD", -1 }, { 2, 11, 4, 4, 10, 7 } },
        { { "FINITE", "ADD", -1, 20, 0, -3 }, { 9, 4, 11, 9, 5, 0 } },
        { { "FINITE", "ADD", -1, 20, 7, 5 }, { 6, 7, 8, 0, 2, 3 } },
        { { "FINITE", "SUB", -1, 20, 3, 9 }, { 9, 10, 1, 9, 11, 4 } },
        { { "FINITE", "ADD", -1, 20, -3 }, { 2, 11, 4, 4, 10, 7 } },   // a negative column counts as 0
        { { "FINITE", "ADD", 5 }, {} },
        { { "PERIODIC", "ADD", 0, 7 }, { 1, 3, 8, 2, 5, 1, 3 } },
        { { "PERIODIC", "ADD", 1, 6 }, { 4, 11, 10, 7, 6, 4 } },
        { { "PERIODIC", "ADD", 1, 0 }, {} },
        { { "PERIODIC", "ADD", 1, -4 }, {} },
        // Above the suite the i-th line gets the value at column min (column, n + i), and at n + i
        // for a negative column: 10 and -1 both give columns 5 and 6.
        { { "PERIODIC", "ADD", -2, 8, 10 }, { 2, 5, 1, 8, 3, 0, 2, 9 } },
        { { "PERIODIC", "ADD", -2, 8, -1 }, { 2, 5, 1, 8, 3, 0, 2, 9 } },
        { { "PERIODIC", "ADD", -2, 8, 3 }, { 11, 5, 4, 2, 0, 0, 5, 3 } },
        { { "PERIODIC", "ADD", 37, 10 }, { 1, 8, 10, 9, 4, 1, 8, 10, 9, 4 } },
        { { "PERIODIC", "ADD", 500, 5 }, { 6, 7, 5, 5, 5 } },
        { { "PERIODIC", "ADD", 1000, 3 }, { 4, 9, 2 } },
        // Any text but "FINITE" is periodic, any text but "SUB" adds.
        { { "", "", 0, 7 }, { 1, 3, 8, 2, 5, 1, 3 } },
        { { "finite", "sub", 1, 6 }, { 4, 11, 10, 7, 6, 4 } },
        { { "FINITE", "ADD", 1, 20, 0, 2, "-5 14 3x 7" }, { 9, 5 } },
        { { "FINITE", "ADD", 4, 20, 0, 2, "2 7 1 8 2 8 1 8 2 8 4 5" }, { 10, 3, 6, 4, 2, 4, 9, 1 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (generateSuite (settingsFor (c.change)), c.expected)
            << c.change.suiteType << " " << c.change.operationType << " line " << c.change.line
            << " count " << c.change.count << " column " << c.change.column << " suite " << c.change.suite;
}

TEST (SuiteGeneration, SuiteTextIsReadAsAStreamOfInts)
{
    // Reading stops at the first thing that is not an int and keeps what came before: "3x" still
    // yields 3 but the 7 after it is lost, and a number too large for int ends the list without
    // being added.
    const struct { const char* text; std::vector<int> integers; } cases[] {
        { "1 3 8 2 5", { 1, 3, 8, 2, 5 } },
        { "-5 14 3x 7", { -5, 14, 3 } },
        { "1 2 99999999999 4", { 1, 2 } },
        { "3,5", { 3 } },
        { "a 1", {} },
        { "", {} },
        { " +7\t1.5 2", { 7, 1 } },
        { "4\n-2147483648 2147483647", { 4, -2147483648, 2147483647 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (parseSuiteIntegers (juce::String (c.text)), c.integers) << c.text;
        // The big integer parser must stop at the same place as the int one, even where a larger
        // type could hold the number.
        EXPECT_EQ (parseSuiteBigIntegers (juce::String (c.text)).size(), c.integers.size()) << c.text;
    }

    EXPECT_EQ (parseSuiteIntegers (juce::Value (juce::var ("6 5"))), (std::vector<int> { 6, 5 }));
}

TEST (SuiteGeneration, RefusesWhatItCannotCompute)
{
    EXPECT_EQ (outOfRangeMessageOf (settingsFor ({ "FINITE", "ADD", 0, 20, 0, 2, "" })), "Attempted to index empty Suite");
    EXPECT_EQ (outOfRangeMessageOf (settingsFor ({ "PERIODIC", "ADD", 0, 20, 0, 2, "x 1 2" })), "Attempted to index empty Suite");
    EXPECT_EQ (outOfRangeMessageOf (settingsFor ({ "FINITE", "ADD", -2 })), "Pas assez d'antécédents fixés");

    // INT64_MIN has no positive int64_t counterpart, so taking its magnitude by plain negation
    // would overflow before a limit could refuse it.
    const Change tooMuch[] {
        { "FINITE", "ADD", maxChosenLine + 1 },
        { "PERIODIC", "ADD", -maxChosenLine - 1 },
        { "PERIODIC", "ADD", 0, maxHowManyElements + 1 },
        { "PERIODIC", "ADD", INT64_MIN },
        { "PERIODIC", "ADD", -maxChosenLine, maxHowManyElements },   // the work, not the values, is too large
        { "PERIODIC", "ADD", maxChosenLine, maxHowManyElements },
        { "FINITE", "ADD", -1, 20, 2'000'000'000'000 },
        { "FINITE", "ADD", -1, 20, INT64_MAX },           // the estimate itself must not overflow
    };

    for (const auto& change : tooMuch)
        EXPECT_THROW (generateSuite (settingsFor (change)), std::out_of_range) << "line " << change.line << " count " << change.count;
}

TEST (SuiteGeneration, SettingsAreReadAsVarsConvertToIntAndText)
{
    juce::ValueTree tree (IDs::AutomataSettings);
    tree.setProperty (IDs::ValueConstraint, 7.9, nullptr);
    tree.setProperty (IDs::ChoosenLine, "12abc", nullptr);
    tree.setProperty (IDs::ColumnConstraint, "abc", nullptr);
    tree.setProperty (IDs::HowManyElements, "99999999999999999999999", nullptr);
    tree.setProperty (IDs::Suite, 42, nullptr);
    tree.setProperty (IDs::SuiteType, std::numeric_limits<double>::quiet_NaN(), nullptr);   // no text: the default

    // The lookup returns a void var for a property the tree lacks, which is how OperationType
    // comes to keep its default.
    const auto settings = SuiteGenerationSettings::read ([&] (const juce::Identifier& name) { return tree[name]; });

    EXPECT_EQ (settings.valueConstraint, 7);
    EXPECT_EQ (settings.chosenLine, 12);
    EXPECT_EQ (settings.columnConstraint, 0);
    EXPECT_EQ (settings.howManyElements, INT64_MAX);
    EXPECT_EQ (settings.suite, "42");
    EXPECT_EQ (settings.operationType, "ADD");   // missing: the default
    EXPECT_EQ (settings.suiteType, "FINITE");

    // Fractions are cut towards zero, so -3.99 gives -3 and not -4, and a double beyond the
    // int64_t range is held at its limit.
    EXPECT_EQ (automataSettingAsInteger (-3.99), -3);
    EXPECT_EQ (automataSettingAsInteger (1e300), INT64_MAX);
    EXPECT_EQ (automataSettingAsInteger ("  -17 semitones"), -17);
    EXPECT_EQ (automataSettingAsInteger (juce::var()), 0);
}

TEST (SuiteGeneration, MatchesTheTriangleBuiltLineByLine)
{
    for (const auto& c : referenceCases ("generate"))
    {
        // operation, suite type, value, column, line, count, expected, suite text (escaped)
        const auto suite = juce::String (c[7]).replace ("\\t", "\t").replace ("\\n", "\n");
        SCOPED_TRACE (c[0] + " " + c[1] + " value " + c[2] + " column " + c[3] + " line " + c[4] + " count " + c[5] + " suite " + c[7]);

        // The row starts with the operation and then the suite type, the reverse of the order in
        // Change, so the fields are assigned by name.
        SuiteGenerationSettings settings;
        settings.operationType = c[0];
        settings.suiteType = c[1];
        settings.valueConstraint = std::stoll (c[2]);
        settings.columnConstraint = std::stoll (c[3]);
        settings.chosenLine = std::stoll (c[4]);
        settings.howManyElements = std::stoll (c[5]);
        settings.suite = suite;

        if (c[6] == "ERR")
        {
            EXPECT_THROW (generateSuite (settings), std::out_of_range);
            continue;
        }

        std::vector<int> expected;
        // EMPTY stands for an empty result, a valid outcome distinct from ERR; std::stoi would
        // throw on the word itself.
        if (c[6] != "EMPTY")
            for (const auto& value : splitFields (c[6], ','))
                expected.push_back (std::stoi (value));

        EXPECT_EQ (generateSuite (settings), expected);
    }
}
