#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The fifteen automata settings, one field per setting in the record's order. Constructed, it
    holds the defaults; `readFrom` fills it from an "AutomataSettings" tree.

    The tree keeps reals as doubles, integers as ints and texts as strings, under the property
    names of IDs:: ("ChoosenLine" keeps its historical spelling).
*/
struct AutomataSettingsDefaults
{
    /** The defaults; the pitch range is the canvas's, the midics of 50 Hz and of 2000 Hz. */
    AutomataSettingsDefaults();

    juce::String operationType;         // "ADD" or "SUB"
    juce::String suiteType;             // "FINITE" or "PERIODIC"
    juce::String suite;                 // integers separated by white space
    float valueConstraint;              // taken modulo 12 by the generation
    int columnConstraint;
    float startingNoteMidics;
    float eventDuration;                // seconds
    int chosenLine;                     // "ChoosenLine"
    int howManyElements;
    juce::String firstFiboSeed;
    juce::String secondFiboSeed;
    float startTime;                    // seconds
    juce::String timeDistributionType;  // "CONSTANT" or "STURMIAN"
    float lowestPitchOutput;
    float highestPitchOutput;

    /** The property names in the order a tree filled from this record holds them, which is the
        order of the attributes in a settings file: the record's, with the pitch range before
        "TimeDistributionType".
    */
    static const std::array<juce::Identifier, 15>& propertyNames();

    /** Sets all fifteen properties on the tree, in `propertyNames` order, without undo. */
    void writeTo (juce::ValueTree tree) const;

    /** Sets, without undo, each of the fifteen properties the tree lacks to its default. */
    static void fillMissing (juce::ValueTree tree);

    /** The settings held by a tree, numbers given as numbers or as their text. A setting that is
        missing, or a number that cannot be read (no digit, not finite, out of range), keeps its
        default.
    */
    static AutomataSettingsDefaults readFrom (const juce::ValueTree& tree);
};

/** How every reader of the settings, the view and the generation alike, takes the three choice
    texts: exactly "SUB" subtracts neighbours and any other text adds them; exactly "FINITE" is a
    finite suite and any other text a periodic one; exactly "CONSTANT" spaces the events evenly and
    any other text is sturmian. */
namespace AutomataChoices
{
    inline bool subtracts (const juce::String& operationType)        { return operationType == "SUB"; }
    inline bool isFinite (const juce::String& suiteType)              { return suiteType == "FINITE"; }
    inline bool isConstantTiming (const juce::String& distribution)   { return distribution == "CONSTANT"; }
}

/** A setting read as an integer the way a `juce::var` converts to int, without its overflow: a
    real is cut toward zero, a text is read as its leading integer (0 when it has none), and
    anything beyond the 64-bit range saturates.
*/
int64_t automataSettingAsInteger (const juce::var& value);
