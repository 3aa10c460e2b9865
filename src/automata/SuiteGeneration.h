#pragma once

#include "automata/AutomataSettingsDefaults.h"
#include "automata/BigInt.h"

#include <functional>
#include <vector>

/** The settings the suite generation reads, converted the way a `juce::var` converts to int or
    text (see `automataSettingAsInteger`).
*/
struct SuiteGenerationSettings
{
    /** The generation settings of the given record (by default, of the defaults). */
    explicit SuiteGenerationSettings (const AutomataSettingsDefaults& settings = {});

    /** Reads the seven settings through `settingValue`, which gives a setting's current value by
        property name; a void value (a missing setting) keeps the default.
    */
    static SuiteGenerationSettings read (const std::function<juce::var (const juce::Identifier&)>& settingValue);

    juce::String operationType;   // "SUB" subtracts neighbours, any other text adds them
    juce::String suiteType;       // "FINITE", any other text is periodic
    juce::String suite;
    int64_t valueConstraint;
    int64_t columnConstraint;
    int64_t chosenLine;
    int64_t howManyElements;
};

/** The chosen line is refused beyond this distance from the suite. */
constexpr int64_t maxChosenLine = 1000;

/** The periodic case refuses to read more values than this. */
constexpr int64_t maxHowManyElements = 10000;

/** The largest work, in estimated big-integer limb operations, that one generation may take:
    about a second on a current desktop processor. Settings beyond it are refused before anything
    is computed.
*/
constexpr double maxGenerationWork = 6.0e7;

/** The integers of a suite text, read as a stream of white-space separated ints until the first
    token that does not begin with a number or lies outside the 32-bit range: "3x 5" reads 3,
    "3,5" reads 3, and a text that begins with a letter reads nothing.
*/
std::vector<int> parseSuiteIntegers (const juce::var& suiteText);

/** `parseSuiteIntegers`, each integer made a `BigInt`. */
std::vector<BigInt> parseSuiteBigIntegers (const juce::var& suiteText);

/** Reads one line of the number triangle whose line 0 is the suite modulo 12, as the list of
    pitch steps (each 0 .. 11) for new gestures.

    A "FINITE" suite fixes the value constraint at the column constraint on line -1 (a negative
    column counts as column 0) and reads the chosen line over its finite length, n - line values.
    Any other suite type is periodic: every line from -1 up to a negative chosen line gets the value
    constraint at the column constraint (or at column n + i for the i-th line up, when the column is
    negative or beyond it), and "HowManyElements" values are read.

    Throws std::out_of_range for a suite with no integer ("Attempted to index empty Suite"), for a
    finite line above -1 ("Pas assez d'antécédents fixés"), for a chosen line beyond
    `maxChosenLine`, a count beyond `maxHowManyElements`, and for settings whose work would exceed
    `maxGenerationWork`. Message thread; nothing is kept between calls.
*/
std::vector<int> generateSuite (const SuiteGenerationSettings& settings);
