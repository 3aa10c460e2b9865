// Numbers read from files: the forms the framework reads, without its overflows, and a fallback
// for anything unreadable or out of range.
#include "document/FileNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Reading stops at the first character that does not fit, and what came before counts: "-2.5e3xyz"
// is -2500, "1e" is 1 and "0x10" is 0. Text without a leading number gives no value rather than 0,
// so a caller can tell it from a real zero.
TEST (FileNumbers, RealsAreReadLikeTheFrameworkReadsThemWithoutOverflow)
{
    // The range is judged on the whole number, not on its exponent alone: 17976931348623157e292 is
    // the largest double and is read, while 1e309 is refused. A number too small for a double
    // becomes 0.
    const struct { const char* text; std::optional<double> expected; } cases[] {
        { "1e11111111111", std::nullopt },           // the exponent that overflowed the framework's int
        { "-1e11111111111", std::nullopt },
        { "1e-11111111111", 0.0 },
        { "0e99999999999999", 0.0 },
        { "  -2.5e3xyz", -2500.0 },
        { "+3", 3.0 },
        { ".5", 0.5 },
        { "7.", 7.0 },
        { "400.0", 400.0 },
        { "1e", 1.0 },
        { "0.1", 0.1 },
        { "1e308", 1e308 },
        { "1e309", std::nullopt },
        { "17976931348623157e292", 1.7976931348623157e308 },
        { "0.000000000000000000000000000000000000000000000000000000000001e-300", 0.0 },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "-", std::nullopt },
        { ".", std::nullopt },
        { "0x10", 0.0 },
    };

    // Compared exactly, not within a tolerance, so the nearest double is required.
    for (const auto& c : cases)
        EXPECT_EQ (FileNumbers::parseReal (c.text), c.expected) << c.text;

    // Long plain decimals, at and past the length read where they stand.
    EXPECT_EQ (FileNumbers::parseReal ("1" + juce::String::repeatedString ("0", 299)), 1e299);
    EXPECT_EQ (FileNumbers::parseReal ("0." + juce::String::repeatedString ("0", 299) + "1"), 1e-300);
    // A 1 with 309 zeros is 1e309, past the largest double, though no exponent is written.
    EXPECT_EQ (FileNumbers::parseReal ("1" + juce::String::repeatedString ("0", 309)), std::nullopt);
}

// A fraction or exponent ends the number, so "2.5" is 2 and "1e3" is 1. A leading plus is refused
// here, although parseReal takes it.
TEST (FileNumbers, IntegersAreReadLikeTheFrameworkReadsThemWithoutOverflow)
{
    const struct { const char* text; std::optional<juce::int64> expected; } cases[] {
        { "-2147483648", -2147483648LL },            // negated past the int range by the framework
        { "9223372036854775807", INT64_MAX },
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775808", INT64_MIN },
        { "-9223372036854775809", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "2.5", 2 },
        { "  12abc", 12 },
        { "1e3", 1 },
        { "+5", std::nullopt },
        { "-", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileNumbers::parseInteger (c.text), c.expected) << c.text;
}

TEST (FileNumbers, StoredValuesOutsideTheirRangeTakeTheFallback)
{
    using FileNumbers::readInt;
    using FileNumbers::readReal;

    EXPECT_EQ (readInt ("12", -1), 12);
    EXPECT_EQ (readInt ("-2147483648", -1), INT_MIN);
    // One past INT_MAX gives the fallback; it neither wraps nor stops at the limit.
    EXPECT_EQ (readInt ("2147483648", -1), -1);
    EXPECT_EQ (readInt (juce::var (1.0e300), -1), -1) << "a double beyond the int range is never cast";
    // A fraction is cut towards zero, so -7.9 becomes -7 and not -8.
    EXPECT_EQ (readInt (juce::var (-7.9), 0), -7);
    EXPECT_EQ (readInt (juce::var (true), 0), 1);
    EXPECT_EQ (readInt (juce::var(), 5), 5);
    // 40 lies above the allowed 32 and gives the fallback 0, not the nearest bound.
    EXPECT_EQ (readInt ("40", 0, 0, 32), 0);

    EXPECT_EQ (readReal ("1e11111111111", 3.0), 3.0);
    EXPECT_EQ (readReal (juce::var (std::numeric_limits<double>::quiet_NaN()), 3.0), 3.0);
    EXPECT_EQ (readReal (juce::var (std::numeric_limits<double>::infinity()), 3.0), 3.0);
    EXPECT_EQ (readReal ("2.5", 0.0), 2.5);
    EXPECT_EQ (readReal (juce::var (7), 0.0), 7.0);
    // The fallback 1 differs from both bounds, which shows that -5 is not clamped to 0.
    EXPECT_EQ (readReal ("-5", 1.0, 0.0, 10.0), 1.0);
    EXPECT_EQ (readReal (juce::var ("text"), 1.0), 1.0);

    EXPECT_TRUE (FileNumbers::readFlag ("-2147483648", false)) << "any integer but 0, however long";
    EXPECT_TRUE (FileNumbers::readFlag (" Yes ", false));
    // The fallback is the opposite of the expected answer in these checks, so a pass cannot come
    // from it. Only the void value below is meant to return it.
    EXPECT_FALSE (FileNumbers::readFlag ("0", true));
    EXPECT_FALSE (FileNumbers::readFlag ("no", true));
    EXPECT_TRUE (FileNumbers::readFlag (juce::var(), true));
    // 0.5 counts as set, although cutting it to an integer would give 0.
    EXPECT_TRUE (FileNumbers::readFlag (juce::var (0.5), false));
}
