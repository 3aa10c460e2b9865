/*
 * Feeds synthetic signals to the streaming tracker and checks how many pitches come back, how
 * accurate they are, and which input gives -1 instead. Samples may arrive in pieces of any tested
 * size: feed returns the pitches newly completed, while getPitches holds all of them since the
 * last clear. The remaining tests cover the cut-off setting, refused constructor arguments and
 * samples that are not finite. A helper creates a fresh tracker for each signal, so nothing
 * carries over between its calls.
 */
#include "pitch/PyinCpp.h"
#include "pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace pitchtest;

namespace
{
    std::vector<float> track (const std::vector<float>& input, int blockSize = 2048, int stepSize = 512)
    {
        PyinCpp tracker ((int) rate, blockSize, stepSize);
        return tracker.feed (input);
    }
}

TEST (PyinCpp, CountsOneFrameOnceASampleBeyondItHasArrived)
{
    struct Case { int block, step, samples, pitches; };

    // For n samples, n greater than the block, the count is (n - block - 1) / step + 1, rounded
    // down in the division: 4096 samples give 2047 / 512 = 3, plus 1, and 4097 give 5. The
    // 1024/4096 case counts as if the step were the block size: 2048 / 1024 + 1 = 3.
    for (const auto& c : { Case { 2048, 512, 0, 0 },    Case { 2048, 512, 2048, 0 },  Case { 2048, 512, 2049, 1 },
                           Case { 2048, 512, 4096, 4 }, Case { 2048, 512, 4097, 5 },  Case { 2048, 512, 44100, 83 },
                           Case { 1024, 4096, 3073, 3 }, Case { 4, 1, 10, 6 },        Case { 2049, 300, 10000, 27 } })
    {
        SCOPED_TRACE (testing::Message() << c.block << "/" << c.step << ", " << c.samples << " samples");
        EXPECT_EQ (track (std::vector<float> ((size_t) c.samples, 0.0f), c.block, c.step).size(), (size_t) c.pitches);
    }
}

TEST (PyinCpp, PitchesDoNotDependOnHowTheInputIsSplit)
{
    const auto input = sine (220.0, 1.0);

    PyinCpp whole ((int) rate, 2048, 512);
    whole.feed (input);
    ASSERT_EQ (whole.getPitches().size(), 83u);

    // The pieces range from one sample to more than a block, so frames complete both across
    // several calls and several at a time. The results are compared exactly, without tolerance.
    for (size_t chunk : { 1u, 100u, 1000u, 3000u })
    {
        SCOPED_TRACE (chunk);
        PyinCpp tracker ((int) rate, 2048, 512);
        std::vector<float> returned;

        for (size_t start = 0; start < input.size(); start += chunk)
        {
            // The end is clipped because the last piece may be short: 44100 samples in pieces of
            // 3000 leave 2100.
            const auto end = std::min (input.size(), start + chunk);
            const auto before = tracker.getPitches().size();
            const auto added = tracker.feed ({ input.begin() + (std::ptrdiff_t) start, input.begin() + (std::ptrdiff_t) end });
            EXPECT_EQ (added.size(), tracker.getPitches().size() - before);
            returned.insert (returned.end(), added.begin(), added.end());
        }

        EXPECT_EQ (tracker.getPitches(), whole.getPitches());
        EXPECT_EQ (returned, whole.getPitches());
    }
}

TEST (PyinCpp, FindsTheFundamentalOfSteadyTones)
{
    struct Case { double f0; int first, last; double maxCents; };

    // Sines over the whole range, harmonic tones, and a fundamental that is missing altogether.
    for (const auto& c : { Case { 60, 1, 1, 1 },   Case { 82.41, 1, 1, 1 }, Case { 110, 1, 1, 1 },  Case { 220, 1, 1, 1 },
                           Case { 440, 1, 1, 1 },  Case { 880, 1, 1, 1 },   Case { 1500, 1, 1, 2 },
                           Case { 100, 1, 10, 1 }, Case { 150, 1, 10, 1 },  Case { 250, 1, 10, 1 }, Case { 400, 1, 10, 1 },
                           Case { 200, 2, 8, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.f0 << " Hz, harmonics " << c.first << "-" << c.last);
        const auto pitches = track (tone ([&] (double) { return c.f0; }, 0.5, c.first, c.last));
        ASSERT_FALSE (pitches.empty());

        // A frame without a pitch fails as well: -1 makes cents NaN, and no comparison with NaN is
        // true. For the tone with harmonics 2 to 8, 400 to 1600 Hz, the expected 200 Hz is their
        // common repetition rate.
        for (auto pitch : pitches)
            ASSERT_LT (std::abs (cents (pitch, c.f0)), c.maxCents) << pitch;
    }
}

TEST (PyinCpp, FollowsVibratoAndGlidesFrameByFrame)
{
    struct Case { const char* name; std::function<double (double)> f0; double medianCents, maxCents; };

    // The truth is read where each frame's estimate belongs, a quarter block after its start.
    const Case cases[] = {
        { "vibrato +-50 cents at 5.5 Hz", [] (double t) { return 220.0 * std::pow (2.0, 0.5 / 12.0 * std::sin (2.0 * M_PI * 5.5 * t)); }, 4.0, 6.0 },
        { "vibrato +-1 semitone at 7 Hz", [] (double t) { return 220.0 * std::pow (2.0, 1.0 / 12.0 * std::sin (2.0 * M_PI * 7.0 * t)); }, 10.0, 16.0 },
        { "glide 110 to 440 Hz in 2 s",   [] (double t) { return 110.0 * std::pow (4.0, t / 2.0); }, 4.0, 8.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto pitches = track (tone (c.f0, 2.0));
        std::vector<double> errors;

        for (size_t k = 0; k < pitches.size(); ++k)
            errors.push_back (std::abs (cents (pitches[k], c.f0 (frameTime (k, 2048, 512)))));

        EXPECT_LT (percentile (errors, 0.5), c.medianCents);
        // A fraction of 1.0 picks the last sorted value, so this bounds the worst frame, where the
        // line above bounds the median.
        EXPECT_LT (percentile (errors, 1.0), c.maxCents);
    }
}

TEST (PyinCpp, ToneInNoiseStaysOnPitch)
{
    auto input = sine (220.0, 1.0);
    // The sine's RMS is 0.5 / sqrt (2), about 0.354, and the noise gets a tenth of it. The fixed
    // seed keeps the signal the same from run to run.
    const auto noise = whiteNoise (1.0, 0.5 / std::sqrt (2.0) / 10.0, 7);   // 20 dB below the sine
    for (size_t i = 0; i < input.size(); ++i)
        input[i] += noise[i];

    const auto pitches = track (input);
    const auto onPitch = std::count_if (pitches.begin(), pitches.end(), [] (float p) { return p > 0 && std::abs (cents (p, 220.0)) < 50.0; });
    // Of 83 frames, at least 79 must lie within half a semitone; frames without a pitch count as
    // misses.
    EXPECT_GE ((double) onPitch, 0.95 * (double) pitches.size());
}

TEST (PyinCpp, GivesNoPitchWithoutCandidatesButNoiseStillGetsOne)
{
    for (const auto& [name, input] : { std::pair { "silence", std::vector<float> (44100, 0.0f) },
                                       std::pair { "DC", std::vector<float> (44100, 0.3f) } })
    {
        SCOPED_TRACE (name);
        for (auto pitch : track (input))
            ASSERT_EQ (pitch, -1.0f);
    }

    // No voicing decision here: a noise frame still has a most probable candidate.
    const auto noisy = track (whiteNoise (1.0, 0.5, 1));
    const auto withPitch = std::count_if (noisy.begin(), noisy.end(), [] (float p) { return p > 0.0f && std::isfinite (p); });
    EXPECT_GE ((double) withPitch, 0.95 * (double) noisy.size());
}

TEST (PyinCpp, CutOffComparesThePositionOfTheBestCandidate)
{
    PyinCpp tracker ((int) rate, 2048, 512);

    // The value is cut to a whole number, since it is compared with a position; negative values
    // and NaN become 0.
    for (const auto& [value, stored] : { std::pair { 1.9f, 1.0f }, std::pair { 2.7f, 2.0f }, std::pair { -0.5f, 0.0f },
                                         std::pair { std::numeric_limits<float>::quiet_NaN(), 0.0f }, std::pair { 0.0f, 0.0f } })
    {
        tracker.setCutOff (value);
        EXPECT_EQ (tracker.getCutOff(), stored) << value;
    }

    // A pure tone has one candidate, at position 0: a cut-off of 1 rejects it in every frame.
    const auto input = sine (220.0, 0.5);
    tracker.setCutOff (1.0f);
    const auto cut = tracker.feed (input);
    ASSERT_FALSE (cut.empty());
    for (auto pitch : cut)
        EXPECT_EQ (pitch, -1.0f);

    // Clearing drops the pitches but keeps the cut-off, so it has to be set back to 0 before the
    // tone can be found again.
    tracker.clear();
    EXPECT_TRUE (tracker.getPitches().empty());
    EXPECT_EQ (tracker.getCutOff(), 1.0f);

    tracker.setCutOff (0.0f);
    const auto first = tracker.feed (input);
    tracker.clear();
    // Equal results after clear show that leftover samples are gone too. Any that remained would
    // shift the frame starts of the next input.
    EXPECT_EQ (tracker.feed (input), first);
    EXPECT_EQ (first, track (input));
}

TEST (PyinCpp, RefusesSizesThatCannotWork)
{
    struct Case { int rate, block, step; };

    // Rate and step must be positive, and a block of 3 is refused while one of 4 is accepted
    // below.
    for (const auto& c : { Case { 0, 2048, 512 }, Case { -44100, 2048, 512 }, Case { 44100, 0, 512 }, Case { 44100, 3, 1 },
                           Case { 44100, -2048, 512 }, Case { 44100, 2048, 0 }, Case { 44100, 2048, -512 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << ", " << c.block << ", " << c.step);
        EXPECT_THROW (PyinCpp (c.rate, c.block, c.step), std::invalid_argument);
    }

    // The extremes that are accepted analyse in place without reading past the input.
    PyinCpp extreme (std::numeric_limits<int>::max(), 4, 1);
    for (auto pitch : extreme.feed (sine (220.0, 0.01)))
        EXPECT_TRUE (pitch == -1.0f || (pitch > 0.0f && std::isfinite (pitch)));

    PyinCpp tracker ((int) rate, 2048, 512);
    EXPECT_NO_THROW (tracker.reserve (-1));
    EXPECT_NO_THROW (tracker.reserve (0));
    EXPECT_TRUE (tracker.feed ({}).empty());
}

TEST (PyinCpp, NonFiniteSamplesGiveNoPitchAndSpoilOnlyTheirFrames)
{
    auto input = sine (220.0, 1.0);
    input[10000] = std::numeric_limits<float>::quiet_NaN();
    input[30000] = std::numeric_limits<float>::infinity();
    input[30001] = -std::numeric_limits<float>::infinity();

    const auto pitches = track (input);
    ASSERT_EQ (pitches.size(), 83u);

    for (size_t k = 0; k < pitches.size(); ++k)
    {
        const auto start = k * 512, end = start + 2048;
        // A frame is spoilt when its range, end excluded, holds a bad sample. With a step of a
        // quarter block, sample 10000 falls in four frames, 16 to 19 (frame 16 starts at 8192,
        // frame 19 at 9728), and the infinite pair falls in frames 55 to 58. The other 75 must
        // stay within a cent, so nothing may leak from one frame into the next.
        const auto spoilt = (start <= 10000 && 10000 < end) || (start <= 30001 && 30000 < end);
        SCOPED_TRACE (k);

        if (spoilt)
            EXPECT_EQ (pitches[k], -1.0f);
        else
            EXPECT_LT (std::abs (cents (pitches[k], 220.0)), 1.0);
    }
}
