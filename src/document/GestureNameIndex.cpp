/*
 * Counts how often each name is in use and derives free names from those counts. makeUnique
 * reserves nothing: until its result is passed to add, the same call gives the same name again.
 * remove lowers the remembered search start, so freed numbers are reused.
 */
#include "document/GestureNameIndex.h"

#include "document/FileNumbers.h"

namespace
{
/** The number written in decimal after `start` up to the end of `text`, without sign or leading
    zeros; -1 for anything else.
*/
juce::int64 canonicalNumberAfter (const juce::String& text, int start)
{
    auto c = text.getCharPointer() + start;
    if (c.isEmpty() || *c == '0')
        return -1;

    juce::int64 number = 0;
    for (; ! c.isEmpty(); ++c)
    {
        // Checked before the multiplication, so the result stays far below the 64-bit limit
        // however many digits follow.
        if (! c.isDigit() || number > 100000000000LL)
            return -1;
        number = number * 10 + (*c - '0');
    }
    return number;
}
} // namespace

juce::String GestureNameIndex::baseOf (const juce::String& name)
{
    const int dash = name.lastIndexOfChar ('-');
    // Looser than canonicalNumberAfter: "Sine-2b" and "Sine-02" both have the base "Sine", while
    // "Sine-0" and "-5" stay whole.
    if (dash >= 1 && FileNumbers::parseInteger (name.substring (dash + 1).initialSectionContainingOnly ("0123456789")).value_or (0) > 0)
        return name.substring (0, dash);

    return name;
}

void GestureNameIndex::add (const juce::String& name)
{
    ++counts[name];
}

void GestureNameIndex::remove (const juce::String& name)
{
    const auto found = counts.find (name);
    if (found != counts.end() && found->second > 1)
    {
        --found->second;
        return;
    }

    if (found != counts.end())
        counts.erase (found);

    // A numbered name going away frees its number for its base.
    const int dash = name.lastIndexOfChar ('-');
    if (dash < 0)
        return;

    const auto number = canonicalNumberAfter (name, dash + 1);
    if (number <= 0)
        return;

    // With "Sine-1" to "Sine-5" taken and 6 remembered, removing "Sine-2" lowers the start to 2. A
    // base without an entry needs none, since its search starts at 1.
    if (const auto free = firstPossiblyFree.find (name.substring (0, dash)); free != firstPossiblyFree.end() && number < free->second)
        free->second = number;
}

void GestureNameIndex::clear()
{
    counts.clear();
    firstPossiblyFree.clear();
}

int GestureNameIndex::count (const juce::String& name) const
{
    const auto found = counts.find (name);
    return found != counts.end() ? found->second : 0;
}

juce::String GestureNameIndex::makeUnique (const juce::String& name)
{
    const auto base = baseOf (name);
    if (count (base) == 0)
        return base;

    // Every number below the remembered one is taken.
    auto& firstFree = firstPossiblyFree[base];
    // A new entry holds 0, but suffixes start at 1.
    auto number = juce::jmax ((juce::int64) 1, firstFree);
    const auto prefix = base + "-";
    auto candidate = prefix + juce::String (number);

    while (count (candidate) > 0)
        candidate = prefix + juce::String (++number);

    firstFree = number;
    return candidate;
}
