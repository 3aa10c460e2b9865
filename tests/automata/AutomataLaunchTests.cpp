// How a launch turns the generated suite into events: pitches bouncing between the limits, and
// constant or Sturmian timing, with everything the automata refuse said in words.
#include "automata/AutomataLaunch.h"
#include "automata/Fibonacci.h"

#include <gtest/gtest.h>

namespace
{
AutomataLaunchSettings constantFinite (float startingNote, float duration, float startTime)
{
    AutomataLaunchSettings settings;
    settings.startingNote = startingNote;
    settings.eventDuration = duration;
    settings.startTime = startTime;
    settings.lowestPitch = 31.349958f;
    settings.highestPitch = 95.213097f;
    return settings;
}

struct Expected { float start, length, pitch; };

void expectEvents (const std::vector<AutomataEvent>& events, const std::vector<Expected>& expected)
{
    ASSERT_EQ (events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_FLOAT_EQ (events[i].start, expected[i].start) << "event " << i;
        EXPECT_NEAR (events[i].end - events[i].start, expected[i].length, 1e-5) << "event " << i;
        EXPECT_NEAR (events[i].pitch, expected[i].pitch, 1e-4) << "event " << i;
    }
}
}

TEST (AutomataLaunch, ConstantFiniteMakesOneEventMoreThanTheSuiteHasValues)
{
    const auto settings = constantFinite (60.0f, 0.5f, 0.0f);
    expectEvents (scheduleAutomataEvents (settings, { 2, 2, 2 }),
                  { { 0.0f, 0.495f, 60.0f }, { 0.5f, 0.495f, 62.0f }, { 1.0f, 0.495f, 64.0f }, { 1.5f, 0.495f, 66.0f } });
}

TEST (AutomataLaunch, PitchesBounceBackAtTheLimits)
{
    // A step of +5 from 68 under a limit of 70 sounds at 67 and turns the direction down.
    auto settings = constantFinite (68.0f, 1.0f, 0.0f);
    settings.highestPitch = 70.0f;
    const auto bounced = scheduleAutomataEvents (settings, { 5, 5 });
    ASSERT_EQ (bounced.size(), 3u);
    EXPECT_FLOAT_EQ (bounced[1].pitch, 67.0f);
    EXPECT_FLOAT_EQ (bounced[2].pitch, 62.0f);

    // A starting note above the highest pitch is reflected before the first event.
    settings.startingNote = 100.0f;
    settings.highestPitch = 95.0f;
    EXPECT_FLOAT_EQ (scheduleAutomataEvents (settings, { 1 })[0].pitch, 90.0f);

    struct Case { float pitch, lowest, highest; int direction; float pitchAfter; int directionAfter; };
    const Case cases[] = {
        { 68.0f, 31.0f, 70.0f, 1, 68.0f, 1 },    // inside: unchanged
        { 73.0f, 31.0f, 70.0f, 1, 67.0f, -1 },   // one bounce at the top
        { 25.0f, 31.0f, 70.0f, -1, 37.0f, 1 },   // one bounce at the bottom
        { 98.0f, 60.0f, 70.0f, 1, 62.0f, -1 },   // a step larger than the range keeps bouncing: 42, 78, then 62
        { 1.0e6f, 60.0f, 70.0f, 1, 60.0f, -1 },  // however far it went, it lands inside
        { 65.0f, 70.0f, 60.0f, 1, 85.0f, 1 },    // limits the wrong way round: only the two first mirrors
    };

    for (const auto& c : cases)
    {
        float pitch = c.pitch;
        int direction = c.direction;
        reflectIntoRange (pitch, direction, c.lowest, c.highest);
        EXPECT_NEAR (pitch, c.pitchAfter, 1e-3) << c.pitch;
        EXPECT_EQ (direction, c.directionAfter) << c.pitch;
    }
}

TEST (AutomataLaunch, ConstantPeriodicReadsHowManyElementsAndBouncesAtTheDefaultLimit)
{
    auto settings = constantFinite (90.0f, 0.5f, 2.0f);
    settings.finite = false;
    settings.howManyElements = 7;

    const auto events = scheduleAutomataEvents (settings, { 1, 3, 8, 2, 5, 1, 3 });
    expectEvents (events, { { 2.0f, 0.495f, 90.0f }, { 2.5f, 0.495f, 91.0f }, { 3.0f, 0.495f, 94.0f },
                            { 3.5f, 0.495f, 88.426193f }, { 4.0f, 0.495f, 86.426193f }, { 4.5f, 0.495f, 81.426193f },
                            { 5.0f, 0.495f, 80.426193f } });

    // More elements than the suite holds: the events stop where the suite ends.
    settings.howManyElements = 12;
    EXPECT_EQ (scheduleAutomataEvents (settings, { 1, 2, 3 }).size(), 4u);
}

TEST (AutomataLaunch, SturmianTimingFollowsTheRunsOfTheFibonacciWord)
{
    EXPECT_EQ (bitsOfWord ("0 1x10"), (std::vector<uint8_t> { 0, 1, 1, 1, 0 }));
    EXPECT_EQ (bitsOfWord ("ab"), (std::vector<uint8_t> { 0, 0 }));

    // Read as a circle three times; the open run at the end is dropped.
    EXPECT_EQ (runsOfBits ({ 0, 1 }, 100), (std::vector<AutomataRun> { { 1, false }, { 1, true }, { 1, false }, { 1, true }, { 1, false } }));
    EXPECT_TRUE (runsOfBits ({ 1, 1, 1 }, 100).empty());
    EXPECT_TRUE (runsOfBits ({}, 100).empty());
    EXPECT_EQ (runsOfBits (bitsOfWord (fibonacciWord (6, "0", "0 1")), 1000).size(), 48u);
    EXPECT_EQ (runsOfBits (bitsOfWord (fibonacciWord (6, "0", "0 1")), 20).size(), 20u);

    // Finite: the first ten runs are note 1, rest 1, note 2, rest 1, note 1, rest 1, note 2,
    // rest 1, note 2, rest 1; every rest lets its time pass once.
    auto settings = constantFinite (60.0f, 1.0f, 0.0f);
    settings.constantTiming = false;
    expectEvents (scheduleAutomataEvents (settings, { 1, 1, 1, 1, 1 }),
                  { { 0.0f, 0.99f, 61.0f }, { 2.0f, 1.98f, 62.0f }, { 5.0f, 0.99f, 63.0f }, { 7.0f, 1.98f, 64.0f },
                    { 10.0f, 1.98f, 65.0f } });

    // Periodic: the first two notes both step by the first value, then the suite repeats.
    settings.finite = false;
    settings.howManyElements = 4;   // word of order 3, "01001": note 1, rest 1, note 2, rest 1
    expectEvents (scheduleAutomataEvents (settings, { 1, 2, 3 }), { { 0.0f, 0.99f, 61.0f }, { 2.0f, 1.98f, 62.0f } });

    settings.howManyElements = 1;   // the second seed alone: one note run
    expectEvents (scheduleAutomataEvents (settings, { 5 }), { { 0.0f, 0.99f, 65.0f } });

    settings.howManyElements = 20;  // W(6): 20 runs, of which 10 notes
    const auto events = scheduleAutomataEvents (settings, { 1, 2, 3 });
    ASSERT_EQ (events.size(), 10u);
    EXPECT_FLOAT_EQ (events.back().start, 23.0f);
    EXPECT_NEAR (events.back().pitch, 60.0f + 1 + 1 + 2 + 3 + 1 + 2 + 3 + 1 + 2 + 3, 1e-4);

    // Seeds without both bits give no rhythm, and nothing is read past the empty run list.
    settings.firstSeed = "ab";
    settings.secondSeed = "cd";
    EXPECT_TRUE (scheduleAutomataEvents (settings, { 1, 2, 3 }).empty());
}

TEST (AutomataLaunch, WhatTheAutomataRefuseComesBackInWordsWithNoEvents)
{
    struct Case
    {
        const char* what;
        std::function<void (AutomataLaunchSettings&)> change;
        const char* problemStart;
    };

    const Case cases[] = {
        { "empty suite", [] (auto& s) { s.generation.suite = "  "; }, "The suite holds no number" },
        { "letters", [] (auto& s) { s.generation.suite = "1 3 x 5"; }, "The suite may only hold whole numbers" },
        { "a number glued to letters", [] (auto& s) { s.generation.suite = "1 3x"; }, "The suite may only hold whole numbers" },
        { "beyond 32 bits", [] (auto& s) { s.generation.suite = "1 99999999999"; }, "The suite may only hold whole numbers" },
        { "finite line -2", [] (auto& s) { s.generation.chosenLine = -2; }, "A finite suite has only one line above it" },
        { "line beyond the cap", [] (auto& s) { s.generation.chosenLine = 5000; }, "The automata could not be computed:" },
        { "too much work", [] (auto& s) { s.generation.suiteType = "PERIODIC"; s.generation.chosenLine = 1000; s.generation.howManyElements = 10000; s.finite = false; s.howManyElements = 10000; },
          "The automata could not be computed:" },
        { "line past the suite", [] (auto& s) { s.generation.chosenLine = 5; }, "These settings give no values" },
        { "no elements", [] (auto& s) { s.generation.suiteType = "PERIODIC"; s.generation.howManyElements = 0; s.finite = false; s.howManyElements = 0; },
          "These settings give no values" },
        { "zero duration", [] (auto& s) { s.eventDuration = 0.0f; }, "The duration of each event" },
        { "limits reversed", [] (auto& s) { s.lowestPitch = 90.0f; s.highestPitch = 40.0f; }, "The lowest pitch output" },
        { "not a number", [] (auto& s) { s.startingNote = std::numeric_limits<float>::quiet_NaN(); }, "The starting note and the pitch limits" },
        { "negative start", [] (auto& s) { s.startTime = -1.0f; }, "The start time" },
        { "too many events", [] (auto& s) { s.generation.suiteType = "PERIODIC"; s.generation.chosenLine = 0; s.generation.howManyElements = 5000; s.finite = false; s.howManyElements = 5000; s.eventDuration = 0.01f; },
          "These settings make more than 2000 events" },
        { "past the timeline", [] (auto& s) { s.startTime = 3599.0f; }, "The events would run past the end of the timeline" },
        { "no rhythm", [] (auto& s) { s.constantTiming = false; s.firstSeed = "ab"; s.secondSeed = "cd"; }, "The seeds give no rhythm" },
        { "a word too long", [] (auto& s) { s.constantTiming = false; s.secondSeed = juce::String::repeatedString ("01", 200000); },
          "The automata could not be computed:" },
    };

    for (const auto& c : cases)
    {
        AutomataLaunchSettings settings;
        c.change (settings);
        const auto plan = planAutomata (settings);
        EXPECT_TRUE (plan.problem.startsWith (c.problemStart)) << c.what << ": " << plan.problem;
        EXPECT_TRUE (plan.events.empty()) << c.what;
    }

    const auto defaults = planAutomata (AutomataLaunchSettings());
    EXPECT_TRUE (defaults.wasOk()) << defaults.problem;
    EXPECT_EQ (defaults.suite, (std::vector<int> { 4, 11, 10, 7 }));
    EXPECT_EQ (defaults.events.size(), 5u);
}
