#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

/** The display names of the document's gestures, counted, so that a unique name is found without
    looking at every gesture: documents made by automata hold thousands of gestures named after
    one sound ("Sine", "Sine-1", "Sine-2", ...).

    A name is unique when no gesture bears it. makeUnique tries the name without a "-N" suffix
    (N > 0), then that base followed by "-1", "-2", ...; it remembers, per base, a number below
    which every suffix is taken, and lowers it when a name of that base goes away.
*/
class GestureNameIndex
{
public:
    GestureNameIndex() = default;

    void add (const juce::String& name);
    void remove (const juce::String& name);
    void clear();

    /** The number of gestures bearing exactly `name`. */
    int count (const juce::String& name) const;

    /** A name that no gesture in the index bears, made from `name` as described above. */
    juce::String makeUnique (const juce::String& name);

    /** The base a name is made unique from: the text before its last "-" when that "-" is not the
        first character and what follows it starts with a number above 0; otherwise the name.
    */
    static juce::String baseOf (const juce::String& name);

private:
    // Tables that grow with the document: the framework's HashMap keeps its first 101 slots, and
    // with thousands of names each look-up walked a long chain.
    std::unordered_map<juce::String, int> counts;
    std::unordered_map<juce::String, juce::int64> firstPossiblyFree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureNameIndex)
};
