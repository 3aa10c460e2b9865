#pragma once

#include "automata/SuiteGeneration.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** What a launch of the automata reads: the suite generation's settings and how the generated
    values become events in time and pitch.
*/
struct AutomataLaunchSettings
{
    SuiteGenerationSettings generation;

    float startingNote = 60.0f;      // midics of the first event
    float eventDuration = 0.25f;     // seconds: the unit of every event's length
    float startTime = 0.0f;          // seconds
    float lowestPitch = 0.0f;        // midics: the events bounce back at both limits
    float highestPitch = 127.0f;
    int howManyElements = 20;        // events (constant timing) or runs (Sturmian) of a periodic suite

    bool finite = true;              // "FINITE"; any other suite type is periodic
    bool constantTiming = true;      // "CONSTANT"; any other time distribution is Sturmian
    juce::String firstSeed = "0", secondSeed = "0 1";
};

/** One event of a launch: a flat gesture from `start` to `end` (seconds) at `pitch` (midics). */
struct AutomataEvent
{
    float start = 0.0f, end = 0.0f, pitch = 0.0f;
};

/** A run of equal bits of a Sturmian word: a note (bits 0) or a rest (bits 1). */
struct AutomataRun
{
    int length = 0;
    bool rest = false;

    bool operator== (const AutomataRun& other) const noexcept { return length == other.length && rest == other.rest; }
};

/** A launch worked out in advance: the generated suite and the events, or the reason nothing
    can be made, in words for the user.
*/
struct AutomataPlan
{
    std::vector<int> suite;
    std::vector<AutomataEvent> events;
    juce::String problem;

    bool wasOk() const noexcept { return problem.isEmpty(); }
};

/** The most events one launch makes. Each becomes a gesture with its component and voice, made
    on the message thread in one undo step; 2000 of them take a few hundred milliseconds.
*/
constexpr int maxAutomataEvents = 2000;

/** The end of the canvas's timeline, in seconds: no event may end after it. */
constexpr double automataTimelineEnd = 3600.0;

/** The bits of a word: "0" gives 0, "1" gives 1, a space is skipped and any other character
    repeats the previous bit (0 before the first).
*/
std::vector<uint8_t> bitsOfWord (const juce::String& word);

/** The runs of equal bits of `bits` read as a circle three times over, at most `maxRuns` of them:
    a run is appended where the bit changes, the run still open at the end is dropped, and bits
    that are all equal (or none) give no run.
*/
std::vector<AutomataRun> runsOfBits (const std::vector<uint8_t>& bits, size_t maxRuns);

/** Bounces a pitch back into [lowest, highest]: above the highest it is mirrored at the highest,
    then below the lowest at the lowest, the direction turning at each mirror; a step so large
    that it leaves the range again keeps bouncing until it lies inside. With lowest >= highest
    only the first two mirrors apply.
*/
void reflectIntoRange (float& pitch, int& direction, float lowest, float highest);

/** The events that `suite` asks for under `settings`, at most `maxEvents + 1` of them (so that a
    caller sees when there are too many). Stops early, without reading past its end, where the
    suite or the rhythm's run list is too short. Throws std::length_error or std::out_of_range
    when the Sturmian word would be too long.
*/
std::vector<AutomataEvent> scheduleAutomataEvents (const AutomataLaunchSettings& settings, const std::vector<int>& suite,
                                                   size_t maxEvents = maxAutomataEvents);

/** The first token of a suite text that is not a whole number of the 32-bit range (the suite is
    read only up to such a token), or an empty text when every token is one.
*/
juce::String firstTokenThatIsNotAnInteger (const juce::String& suiteText);

/** Works a launch out from its settings: checks the numbers, generates the suite and schedules
    its events. Never throws: whatever the automata refuse (an empty suite, letters in it, lines
    that need more antecedents, too much work, too many events, events past the timeline) comes
    back as the plan's problem. Reads nothing but its argument, so it may run on any thread.
*/
AutomataPlan planAutomata (const AutomataLaunchSettings& settings);
