/*
 * Turns automata settings into a list of timed, flat events, or into a text saying why there are
 * none. planAutomata drives the work: it checks the texts and numbers, generates the suite, then
 * has scheduleAutomataEvents choose one of three timings. These share an EventWriter, whose pitch,
 * direction and time carry over between events, so each note is stepped, emitted and only then
 * passed in time. The Sturmian timings take their note and rest lengths from a word turned into
 * bits and then runs.
 */
#include "automata/AutomataLaunch.h"

#include "automata/Fibonacci.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
    // The order of the word of a finite suite's Sturmian rhythm.
    constexpr int finiteWordOrder = 10;

    // Emits the events of one launch, stepping the pitch and the time as the automata ask.
    struct EventWriter
    {
        // Must stay ahead of the pitch and time below, which are initialised from it; being a
        // reference, it must outlive the writer.
        const AutomataLaunchSettings& settings;
        size_t maxEvents;
        std::vector<AutomataEvent> events;

        float pitch = settings.startingNote;
        // Either 1 or -1, and kept between events: after a single bounce at the top, a suite value
        // of 3 lowers the pitch by 3.
        int direction = 1;
        float time = settings.startTime;

        // True only one event past the limit: with a limit of 2000 the loops stop at 2001, which
        // planAutomata reads as too many.
        bool isFull() const noexcept { return events.size() > maxEvents; }

        void step (int suiteValue)
        {
            pitch = pitch + static_cast<float> (direction * suiteValue);
        }

        // Leaves the time to the caller, because a rest must advance it without emitting.
        void emit (float duration)
        {
            reflectIntoRange (pitch, direction, settings.lowestPitch, settings.highestPitch);
            // Stopping at 99% keeps neighbours apart: a 0.25 second event at 0 ends at 0.2475,
            // before the next starts at 0.25.
            const auto end = static_cast<double> (time) + 0.99 * static_cast<double> (duration);
            events.push_back ({ time, static_cast<float> (end), pitch });
        }
    };

    // The first event sounds the starting note and each later one adds a suite value: from 60, the
    // suite 1 3 8 gives 60, 61, 64, 72 when no limit is met.
    void constantTiming (EventWriter& writer, const std::vector<int>& suite, int64_t eventCount)
    {
        const auto duration = writer.settings.eventDuration;

        for (int64_t k = 0; k < eventCount && ! writer.isFull(); ++k)
        {
            if (k >= 1)
            {
                // A periodic count beyond the suite stops here instead of reading past its end.
                if (k - 1 >= static_cast<int64_t> (suite.size()))
                    return;
                writer.step (suite[static_cast<size_t> (k - 1)]);
            }

            writer.emit (duration);
            writer.time = writer.time + duration;
        }
    }

    std::vector<AutomataRun> runsOfWord (int order, const AutomataLaunchSettings& settings, size_t maxRuns)
    {
        return runsOfBits (bitsOfWord (fibonacciWord (order, settings.firstSeed, settings.secondSeed)), maxRuns);
    }

    void sturmianFinite (EventWriter& writer, const std::vector<int>& suite)
    {
        const auto n = suite.size();
        // Notes and rests alternate, so 2n runs hold at most n notes, one for each value.
        const auto runs = runsOfWord (finiteWordOrder, writer.settings, 2 * n);
        size_t j = 0;

        for (size_t r = 0; r < runs.size() && ! writer.isFull(); ++r)
        {
            const auto duration = static_cast<float> (runs[r].length) * writer.settings.eventDuration;

            if (! runs[r].rest && j < n)
            {
                writer.step (suite[j]);
                writer.emit (duration);
                ++j;
            }

            writer.time = writer.time + duration;
        }
    }

    void sturmianPeriodic (EventWriter& writer, const std::vector<int>& suite)
    {
        const auto count = writer.settings.howManyElements;
        if (count <= 0 || suite.empty())
            return;

        // The shortest word with at least `count` letters in the classic case: F(k) >= count.
        int k = 0;
        while (fibonacci (k) < count)
            ++k;

        // The count caps notes and rests together: 20 elements give at most 10 notes.
        const auto runs = runsOfWord (k - 2, writer.settings, static_cast<size_t> (count));
        size_t notes = 0;

        for (size_t r = 0; r < runs.size() && ! writer.isFull(); ++r)
        {
            const auto duration = static_cast<float> (runs[r].length) * writer.settings.eventDuration;

            if (! runs[r].rest)
            {
                // The first two notes both step by the first value; then the suite is reused.
                const auto index = notes == 0 ? 0 : (notes - 1) % suite.size();
                // With five values, successive notes use the indexes 0, 0, 1, 2, 3, 4, 0.
                writer.step (suite[index]);
                writer.emit (duration);
                ++notes;
            }

            writer.time = writer.time + duration;
        }
    }

    bool isFinite (float value) noexcept { return std::isfinite (value); }

    juce::String problemOfNumbers (const AutomataLaunchSettings& settings)
    {
        if (! isFinite (settings.startingNote) || ! isFinite (settings.lowestPitch) || ! isFinite (settings.highestPitch))
            return TRANS ("The starting note and the pitch limits must be numbers.");

        // Equal limits are refused too, since reflectIntoRange needs a range with some width to
        // fold onto.
        if (! (settings.lowestPitch < settings.highestPitch))
            return TRANS ("The lowest pitch output must lie below the highest pitch output.");

        if (! isFinite (settings.eventDuration) || settings.eventDuration <= 0.0f)
            return TRANS ("The duration of each event must be more than 0 seconds.");

        if (! isFinite (settings.startTime) || settings.startTime < 0.0f || settings.startTime >= automataTimelineEnd)
            return TRANS ("The start time must lie between 0 and 3600 seconds.");

        return {};
    }

    // The core's own messages, said in the user's terms.
    juce::String problemOfGeneration (const std::exception& failure)
    {
        // The messages are recognised by their wording, so one that matches neither text below
        // reaches the user as it is, after a general phrase.
        const juce::String what (juce::CharPointer_UTF8 (failure.what()));

        if (what == "Attempted to index empty Suite")
            return TRANS ("The suite holds no number: type whole numbers separated by spaces.");

        if (what.startsWith ("Pas assez d"))
            return TRANS ("A finite suite has only one line above it: choose a line of -1 or more, or a periodic suite.");

        return TRANS ("The automata could not be computed:") + " " + what;
    }
}

std::vector<uint8_t> bitsOfWord (const juce::String& word)
{
    std::vector<uint8_t> bits;
    bits.reserve (static_cast<size_t> (word.length()));
    uint8_t previous = 0;

    for (auto p = word.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ' ')
            continue;

        if (c == '0')
            previous = 0;
        else if (c == '1')
            previous = 1;

        bits.push_back (previous);
    }

    return bits;
}

// The bits 0 1 0 give runs of 1, 1, 2, 1, 2, 1, starting with a note: the last 0 of one turn joins
// the first 0 of the next.
std::vector<AutomataRun> runsOfBits (const std::vector<uint8_t>& bits, size_t maxRuns)
{
    std::vector<AutomataRun> runs;
    const auto m = bits.size();
    int count = 1;

    // With no bits the bound is 0, so the loop never runs and nothing is divided by zero.
    for (size_t q = 1; q < 3 * m && runs.size() < maxRuns; ++q)
    {
        const auto previous = bits[(q - 1) % m];
        if (bits[q % m] != previous)
        {
            runs.push_back ({ count, previous == 1 });
            count = 1;
        }
        else
        {
            ++count;
        }
    }

    return runs;
}

// With limits 60 and 72, a pitch of 75 becomes 69 and turns the direction once; 90 goes to 54,
// then 66, and the two turns cancel out.
void reflectIntoRange (float& pitch, int& direction, float lowest, float highest)
{
    if (pitch > highest)
    {
        pitch = 2.0f * highest - pitch;
        direction = -direction;
    }

    if (pitch < lowest)
    {
        pitch = 2.0f * lowest - pitch;
        direction = -direction;
    }

    // An empty or inverted range must leave here, because the folding below divides by its width.
    if (! (lowest < highest) || (pitch >= lowest && pitch <= highest))
        return;

    // Still outside after one bounce at each limit: the step was larger than the range. Fold the
    // distance onto the range at once (a triangle wave of period twice the range) instead of
    // bouncing again and again.
    const auto width = static_cast<double> (highest) - lowest;
    const auto offset = static_cast<double> (pitch) - lowest;
    // A pitch exactly on a limit is inside, hence the ceiling less 1. With limits 60 and 72, an
    // incoming 125 is 101 by now: offset 41 over width 12 makes 3 bounces (43, 77, 67).
    const auto bounces = offset > width ? std::ceil (offset / width) - 1.0 : std::ceil (-offset / width);

    // fmod keeps the sign of the offset, so a negative remainder is moved up one period. Offset 41
    // leaves 17, past the peak at 12, so the position is 24 - 17 = 7 and the pitch 67.
    auto folded = std::fmod (offset, 2.0 * width);
    if (folded < 0.0)
        folded += 2.0 * width;

    const auto position = folded <= width ? folded : 2.0 * width - folded;
    pitch = juce::jlimit (lowest, highest, static_cast<float> (lowest + position));

    if (std::fmod (bounces, 2.0) != 0.0)
        direction = -direction;
}

std::vector<AutomataEvent> scheduleAutomataEvents (const AutomataLaunchSettings& settings, const std::vector<int>& suite,
                                                   size_t maxEvents)
{
    EventWriter writer { settings, maxEvents, {} };

    if (suite.empty())
        return {};

    if (settings.constantTiming)
        constantTiming (writer, suite, settings.finite ? static_cast<int64_t> (suite.size()) + 1 : settings.howManyElements);
    else if (settings.finite)
        sturmianFinite (writer, suite);
    else
        sturmianPeriodic (writer, suite);

    // Without the explicit move, returning a member of a local object would copy the vector.
    return std::move (writer.events);
}

juce::String firstTokenThatIsNotAnInteger (const juce::String& suiteText)
{
    for (const auto& token : juce::StringArray::fromTokens (suiteText, " \t\r\n", {}))
    {
        if (token.isEmpty())
            continue;

        // All leading signs are trimmed, so the lost length counts them: "-5" loses one and
        // passes, "+-5" loses two and is refused.
        const auto digits = token.trimCharactersAtStart ("+-");
        const bool wellFormed = token.length() - digits.length() <= 1 && digits.isNotEmpty()
                             && digits.containsOnly ("0123456789");
        const auto value = token.getLargeIntValue();

        // Longer numbers might not fit the 64-bit value compared here; 2147483648 has ten digits
        // and fails on its range instead.
        if (! wellFormed || digits.length() > 10
            || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return token;
    }

    return {};
}

AutomataPlan planAutomata (const AutomataLaunchSettings& settings)
{
    AutomataPlan plan;

    if (const auto token = firstTokenThatIsNotAnInteger (settings.generation.suite); token.isNotEmpty())
    {
        plan.problem = TRANS ("The suite may only hold whole numbers separated by spaces, and this is not one:")
                     + " \"" + token + "\"";
        return plan;
    }

    if (plan.problem = problemOfNumbers (settings); ! plan.wasOk())
        return plan;

    // Covers the scheduling as well, since a Sturmian word that grows too long also throws.
    try
    {
        plan.suite = generateSuite (settings.generation);

        if (plan.suite.empty())
        {
            plan.problem = settings.finite ? TRANS ("These settings give no values: the chosen line lies beyond the end of the suite.")
                                           : TRANS ("These settings give no values: how many elements must be at least 1.");
            return plan;
        }

        plan.events = scheduleAutomataEvents (settings, plan.suite);
    }
    catch (const std::exception& failure)
    {
        plan.events.clear();
        plan.problem = problemOfGeneration (failure);
        return plan;
    }

    // The order matters: a list over the limit was cut short, so its end says nothing, and an
    // empty list has no last event. The last event alone is tested because durations are positive,
    // so no earlier one ends after it.
    if (plan.events.size() > static_cast<size_t> (maxAutomataEvents))
        plan.problem = TRANS ("These settings make more than MAX events, the most one launch makes: lower the number of elements, or shorten the suite.")
                           .replace ("MAX", juce::String (maxAutomataEvents));
    else if (plan.events.empty())
        plan.problem = TRANS ("The seeds give no rhythm: together they must hold both 0 and 1.");
    else if (plan.events.back().end > automataTimelineEnd)
        plan.problem = TRANS ("The events would run past the end of the timeline (3600 seconds): lower the start time, the duration or the number of elements.");

    // Only the events are dropped; a refused plan still holds its generated suite.
    if (! plan.wasOk())
        plan.events.clear();

    return plan;
}
