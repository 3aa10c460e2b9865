// Values of many gesture trees read on another thread, ahead of the caller who takes them: each
// tree gives what it would give read alone, whatever order the caller takes them in, and the
// thread stops when the caller stops early. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include "document/GestureReadAhead.h"

#include <algorithm>

namespace
{
// The remainder i % 3 picks the form, then "%" becomes the identity and "#" becomes i * 0.25, so
// tree 2 is the third form with CueTime 0.5. Neighbouring trees differ in shape, so values handed
// out under a wrong index show up at once.
juce::ValueTree gestureTree (int i)
{
    // Whole numbers, texts the framework cannot read, older names and damage, in turn.
    const juce::String forms[] = {
        R"(<Gesture UUID="%" CueTime="#" CueLength="2.5" MinMidics="60" MaxMidics="64" AssignedTrack="1"
             OriginalFile="Basic/Equation.txt" OriginalLocation="Synth" GestureSynthMethod="BasicOscillator"
             DisplayName="Equation-#" SynthExpression="sin(x)*2">
             <Pitch><Point time="0" value="0.1"/><Point time="1" value="0.9"/></Pitch>
             <Amplitude><Point time="0.5" value="0.25"/><Point time="0" value="1"/></Amplitude></Gesture>)",
        R"(<Gesture UUID="NOT-%" CueTime="1e11111111111" CueLength="inf" TimeStretch="1" GestureSynthMethod="">
             <DisplayedMidics Start="48" End="#"/><DrawnPitchValues><Point X="0" Y="60"/></DrawnPitchValues></Gesture>)",
        R"(<Gesture CueTime="#" MinMidics="-nan" AssignedTrack="-3"><Pitch><Point time="nan" value="0.5"/><Point value="0.2"/></Pitch></Gesture>)",
    };

    // Counting up from a nonzero base gives 32 digits that differ from tree to tree. The second
    // form puts "NOT-" before them, which spoils the identity, and the third form has none.
    const auto uuid = juce::String::toHexString (0x10000000 + i).paddedLeft ('0', 32);
    return juce::ValueTree::fromXml (forms[i % 3].replace ("%", uuid).replace ("#", juce::String (i * 0.25)));
}

// Compares without a tolerance, because reading ahead may not change a value at all. A NaN let
// through would fail here too, since it is not equal to itself.
void expectSame (const Gesture::StoredValues& taken, const Gesture::StoredValues& alone, size_t index)
{
    EXPECT_EQ (taken.uuid, alone.uuid) << index;
    EXPECT_EQ (taken.assignedTrack, alone.assignedTrack) << index;
    EXPECT_EQ (taken.cueTime, alone.cueTime) << index;
    EXPECT_EQ (taken.cueLength, alone.cueLength) << index;
    EXPECT_EQ (taken.minMidics, alone.minMidics) << index;
    EXPECT_EQ (taken.maxMidics, alone.maxMidics) << index;
    EXPECT_EQ (taken.pitchPoints, alone.pitchPoints) << index;
    EXPECT_EQ (taken.amplitudePoints, alone.amplitudePoints) << index;
    EXPECT_EQ (taken.sound.path, alone.sound.path) << index;
    EXPECT_EQ (taken.sound.location, alone.sound.location) << index;
    EXPECT_EQ (taken.synthMethod, alone.synthMethod) << index;
    EXPECT_EQ (taken.displayName, alone.displayName) << index;
    EXPECT_EQ (taken.synthExpression, alone.synthExpression) << index;
    EXPECT_EQ (taken.holdsTimeStretch, alone.holdsTimeStretch) << index;
    EXPECT_EQ (taken.holdsDrawnPitchValues, alone.holdsDrawnPitchValues) << index;
}
} // namespace

TEST (GestureReadAhead, GivesEachTreeWhatItGivesAloneInAnyOrderTaken)
{
    // Lies above fewestForAThread whatever its value, so changing that constant cannot drop the
    // test below it.
    constexpr size_t count = 3 * GestureReadAhead::fewestForAThread + 7;

    std::vector<juce::ValueTree> trees;
    std::vector<Gesture::StoredValues> alone;
    for (size_t i = 0; i < count; ++i)
    {
        trees.push_back (gestureTree ((int) i));
        // Read on the test's own thread before a GestureReadAhead exists, so these values cannot
        // depend on its timing. The vector keeps handles to the same tree data that the reader
        // gets later.
        alone.push_back (Gesture::StoredValues::read (trees.back()));
    }

    // The forms read as they should: a usable identity, the older range, damage to defaults.
    EXPECT_TRUE (alone[0].uuid.has_value() && alone[0].assignedTrack == 1 && alone[0].pitchPoints.size() == 2);
    // The older DisplayedMidics child supplies 48 as the lowest pitch. The overflowing exponent
    // and "inf" both come out as 0.
    EXPECT_TRUE (! alone[1].uuid.has_value() && alone[1].minMidics == 48.0 && alone[1].cueTime == 0.0 && alone[1].cueLength == 0.0);
    // Track -3 falls back to 0, and one of the two points is dropped.
    EXPECT_TRUE (alone[2].assignedTrack == 0 && alone[2].cueTime == 0.5 && alone[2].pitchPoints.size() == 1);

    // Texts and older parts: as written, absent, or present though empty.
    EXPECT_EQ (alone[0].sound.location, ZebAssetManager::synthesis);
    EXPECT_EQ (alone[0].synthMethod, juce::String ("BasicOscillator"));
    EXPECT_EQ (alone[0].displayName, "Equation-0");
    EXPECT_EQ (alone[0].synthExpression, std::string ("sin(x)*2"));
    // An empty GestureSynthMethod counts as a value, while the third form, without the attribute,
    // gives no value. The two must stay distinguishable.
    EXPECT_TRUE (alone[1].synthMethod == juce::String() && alone[1].holdsTimeStretch && alone[1].holdsDrawnPitchValues);
    EXPECT_TRUE (! alone[2].synthMethod.has_value() && ! alone[2].synthExpression.has_value() && alone[2].displayName.isEmpty()
                 && ! alone[2].holdsTimeStretch && ! alone[2].holdsDrawnPitchValues);

    const auto indices = [] (size_t first, size_t step)
    {
        std::vector<size_t> order;
        for (auto i = first; i < count; i += step)
            order.push_back (i);
        return order;
    };

    auto lastFirst = indices (0, 1);
    std::reverse (lastFirst.begin(), lastFirst.end());
    const auto everyOther = indices (0, 2);
    // Taking an index a second time must give the same values, so a take may not use them up. The
    // odd indices are never asked for in this order.
    auto everyOtherTwice = everyOther;
    everyOtherTwice.insert (everyOtherTwice.end(), everyOther.begin(), everyOther.end());

    const struct { const char* name; std::vector<size_t> order; } takings[] = {
        { "in order", indices (0, 1) },
        { "last first", lastFirst },
        { "every other, twice", everyOtherTwice },
        { "a few, then stopped", { 0, 1, 2 } },
        { "none", {} },
    };

    for (const auto& taking : takings)
    {
        SCOPED_TRACE (taking.name);
        // Made anew for each order and destroyed at the end of the pass, before the trees it
        // reads. After "a few" and "none" that happens with values still untaken.
        GestureReadAhead readAhead (trees);
        ASSERT_EQ (readAhead.size(), count);

        for (auto index : taking.order)
            expectSame (readAhead.take (index), alone[index], index);
    }
}
