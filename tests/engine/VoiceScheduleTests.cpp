/*
 * Checks VoiceSchedule against a plain scan of the same entries: build() takes the spans and
 * returns one position per entry, in input order, retire() takes such a position, and forEachAt()
 * must then visit just the unretired spans around a time. The items are small integers cast to
 * pointers, which the tests only compare.
 */
#include <gtest/gtest.h>

#include "engine/VoiceSchedule.h"

#include <algorithm>
#include <set>

namespace
{
// A set alone would hide an item visited twice, so the failed insert is what reports it.
std::set<std::intptr_t> visitedAt (const VoiceSchedule& schedule, double time)
{
    std::set<std::intptr_t> items;
    schedule.forEachAt (time, [&items] (void* item) { EXPECT_TRUE (items.insert ((std::intptr_t) item).second) << "visited twice"; });
    return items;
}
} // namespace

TEST (VoiceSchedule, FindsExactlyTheSpansThatHoldTheTime)
{
    // Sizes around the powers of two the implicit tree is built on, short and very long spans,
    // spans that only touch the time, and entries retired after the build.
    juce::Random random (17);

    for (int count : { 0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 100, 1000, 4097 })
    {
        std::vector<VoiceSchedule::Entry> entries;
        for (int i = 0; i < count; ++i)
        {
            const auto start = random.nextDouble() * 100.0;
            // About one span in twenty may last up to 100, so ends stay below 200 and the query at
            // 250 lies past them all.
            const auto length = random.nextInt (20) == 0 ? random.nextDouble() * 100.0 : random.nextDouble() * 2.0;
            entries.push_back ({ start, start + length, (void*) (std::intptr_t) (i + 1) });
        }

        VoiceSchedule schedule;
        const auto positions = schedule.build (entries);
        ASSERT_EQ ((int) positions.size(), count);

        std::set<std::intptr_t> retired;
        // With 9 entries this retires indices 0 and 7, which are items 1 and 8.
        for (int i = 0; i < count; i += 7)
        {
            schedule.retire (positions[(size_t) i]);
            retired.insert (i + 1);
        }

        std::vector<double> times { -1.0, 0.0, 50.0, 100.0, 250.0 };
        for (int i = 0; i < 200; ++i)
            times.push_back (random.nextDouble() * 110.0);
        // Both ends belong to a span, so its exact start and end must find it.
        for (const auto& e : entries)
            times.insert (times.end(), { e.start, e.end });

        for (auto time : times)
        {
            std::set<std::intptr_t> expected;
            for (const auto& e : entries)
                if (e.start <= time && time <= e.end && retired.count ((std::intptr_t) e.item) == 0)
                    expected.insert ((std::intptr_t) e.item);

            ASSERT_EQ (visitedAt (schedule, time), expected) << count << " entries at " << time;
        }
    }
}

TEST (VoiceSchedule, LeavesOutSpansThatAreNotNumbersOrRunBackwards)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    VoiceSchedule schedule;
    const auto positions = schedule.build ({ { 0.0, nan, (void*) 1 }, { 2.0, 1.0, (void*) 2 }, { 0.0, 1.0, (void*) 3 } });

    // Left-out entries get -1 and take up no position, so the third entry is at 0.
    EXPECT_EQ (positions, (std::vector<int> { -1, -1, 0 }));
    EXPECT_EQ (visitedAt (schedule, 0.5), (std::set<std::intptr_t> { 3 }));
}
