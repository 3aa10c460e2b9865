/*
 * Drives the pitch tracker through the host protocol: construct, set parameters, initialise, ask
 * for the outputs, process overlapping blocks, then collect the end-of-input features. A helper
 * runs that sequence over a synthetic signal, and the tests compare the smoothed track and the
 * notes with the frequencies and times that went in. Other tests leave out or repeat single calls,
 * because asking for the output descriptors changes the keys under which later features are filed.
 */
#include "pitch/PYIN.h"
#include "pitch/PitchSignals.h"

#include <gtest/gtest.h>

using namespace pitchtest;

namespace
{
    // These keys are positions in the output list, smoothed track and notes coming last. They hold
    // only once the descriptors have been asked for; before that, features are filed under key 0.
    constexpr int trackKey = 4, notesKey = 5;

    double seconds (const Vamp::RealTime& t)   { return t.sec + t.nsec * 1.0e-9; }

    /** Runs the whole plug-in protocol over input, with the descriptors asked for, and returns
        the end-of-input features. */
    Vamp::Plugin::FeatureSet analyse (const std::vector<float>& input, float outputUnvoiced = 2.0f,
                                      size_t step = 256, size_t block = 2048)
    {
        PYIN pyin ((float) rate);
        pyin.setParameter ("outputunvoiced", outputUnvoiced);
        EXPECT_TRUE (pyin.initialise (1, step, block));
        // The result is dropped on purpose: the call is made so that features get their own keys.
        // Without it, looking up trackKey or notesKey in the returned map would throw.
        pyin.getOutputDescriptors();

        // Only whole blocks are fed, so a tail shorter than a block is never analysed: 44100
        // samples at 256/2048 give 165 frames. Adding to start, rather than subtracting block from
        // the size, avoids unsigned wrap-around for short inputs.
        for (size_t start = 0; start + block <= input.size(); start += step)
        {
            // The plug-in takes an array of channel pointers; with one channel, the address of
            // this single pointer serves as that array.
            const float* channel = input.data() + start;
            pyin.process (&channel, Vamp::RealTime::frame2RealTime ((long) start, (unsigned) rate));
        }

        return pyin.getRemainingFeatures();
    }

    std::vector<float> melody (const std::vector<double>& frequencies, bool silenceAtEnd = true)
    {
        // 4410 samples are 0.1 s. With 0.4 s tones and 0.1 s gaps, note n starts at 0.1 + 0.5 n
        // seconds, which the segmentation test counts on.
        std::vector<float> out (4410, 0.0f);
        for (auto f : frequencies)
        {
            append (out, sine (f, 0.4));
            // The last tone is recognised by its value, not its position, so with silenceAtEnd off
            // no earlier tone may have the same frequency or it loses its gap too.
            if (silenceAtEnd || f != frequencies.back())
                append (out, std::vector<float> (4410, 0.0f));
        }
        return out;
    }
}

TEST (PYIN, DescribesItselfAsAPlugin)
{
    PYIN pyin (44100.0f);

    EXPECT_EQ (pyin.getIdentifier(), "pyin");
    EXPECT_EQ (pyin.getName(), "pYin");
    EXPECT_EQ (pyin.getDescription(), "Monophonic pitch and note tracking based on a probabilistic Yin extension.");
    EXPECT_EQ (pyin.getPluginVersion(), 1);
    EXPECT_EQ (pyin.getInputDomain(), Vamp::Plugin::TimeDomain);
    EXPECT_EQ (pyin.getPreferredBlockSize(), 2048u);
    EXPECT_EQ (pyin.getPreferredStepSize(), 256u);
    EXPECT_TRUE (pyin.getPrograms().empty());

    const auto parameters = pyin.getParameterDescriptors();
    ASSERT_EQ (parameters.size(), 2u);
    EXPECT_EQ (parameters[0].identifier, "threshdistr");
    EXPECT_EQ (parameters[0].valueNames.size(), 8u);
    EXPECT_EQ (parameters[0].valueNames[4], "Beta (mean 0.30)");
    EXPECT_EQ (parameters[0].defaultValue, 2.0f);
    EXPECT_EQ (parameters[1].identifier, "outputunvoiced");
    EXPECT_EQ (parameters[1].name, "Output estimates classified as unvoiced?");
    EXPECT_EQ (parameters[1].maxValue, 2.0f);

    // This parameter can be read and set although it is not among the two descriptors above. An
    // unknown name is ignored when set and reads as 0.
    EXPECT_EQ (pyin.getParameter ("lowampsuppression"), 0.3f);
    pyin.setParameter ("lowampsuppression", 0.1f);
    pyin.setParameter ("foo", 5.0f);
    EXPECT_EQ (pyin.getParameter ("lowampsuppression"), 0.1f);
    EXPECT_EQ (pyin.getParameter ("foo"), 0.0f);

    const auto outputs = pyin.getOutputDescriptors();
    const std::vector<std::string> identifiers { "f0candidates", "f0probs", "voicedprob", "candidatesalience",
                                                 "smoothedpitchtrack", "notes" };
    ASSERT_EQ (outputs.size(), identifiers.size());

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        EXPECT_EQ (outputs[i].identifier, identifiers[i]);
        // 44100 / 256: one value per step at the preferred step size.
        EXPECT_FLOAT_EQ (outputs[i].sampleRate, 172.265625f);
    }

    EXPECT_EQ (outputs[1].description, "Probabilities  of estimated fundamental frequency candidates.");
    EXPECT_EQ (outputs[3].binCount, 1024u);
    EXPECT_EQ (outputs[5].sampleType, Vamp::Plugin::OutputDescriptor::VariableSampleRate);
    EXPECT_TRUE (outputs[5].hasDuration);
}

TEST (PYIN, InitialiseRefusesWhatCannotWorkAndChangesNothing)
{
    struct Case { float rate; size_t channels, step, block; };

    for (const auto& c : { Case { 44100, 2, 256, 2048 }, Case { 44100, 0, 256, 2048 }, Case { 44100, 1, 0, 2048 },
                           Case { 44100, 1, 256, 3 }, Case { 44100, 1, 256, 0 }, Case { 0, 1, 256, 2048 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.step << "/" << c.block);
        PYIN pyin (c.rate);
        EXPECT_FALSE (pyin.initialise (c.channels, c.step, c.block));
        // A refused call must leave the bin count at half the preferred block, 2048 / 2, whatever
        // block size was asked for.
        EXPECT_EQ (pyin.getOutputDescriptors()[3].binCount, 1024u);
    }

    PYIN pyin (44100.0f);
    EXPECT_TRUE (pyin.initialise (1, 512, 1024));
    EXPECT_EQ (pyin.getOutputDescriptors()[3].binCount, 512u);
}

TEST (PYIN, FilesFeaturesUnderKeyZeroUntilTheOutputsAreDescribed)
{
    PYIN pyin (44100.0f);
    ASSERT_TRUE (pyin.initialise (1, 256, 2048));

    const auto tone = sine (220.0, 0.1);
    const float* channel = tone.data();
    const auto start = Vamp::RealTime (1, 0);

    // No descriptors have been requested yet, so the four per-frame outputs share one list, in
    // output order: candidates, their probabilities, voiced probability, salience.
    const auto before = pyin.process (&channel, start);
    ASSERT_EQ (before.size(), 1u);
    const auto& list = before.at (0);
    ASSERT_EQ (list.size(), 4u);
    ASSERT_EQ (list[0].values.size(), 1u);
    EXPECT_LT (std::abs (cents (list[0].values[0], 220.0)), 0.5);
    EXPECT_NEAR (list[1].values[0], 0.999997f, 1.0e-6f);
    // With a single candidate, the voiced probability equals that candidate's own probability.
    EXPECT_EQ (list[2].values, std::vector<float> { list[1].values[0] });
    EXPECT_EQ (list[3].values.size(), 1024u);

    // Stamped a quarter block (512 samples) after the frame start.
    for (const auto& feature : list)
    {
        EXPECT_TRUE (feature.hasTimestamp);
        EXPECT_EQ (feature.timestamp, start + Vamp::RealTime::frame2RealTime (512, 44100));
    }

    // From here on, features go to separate keys. Silence still yields one feature per output, so
    // the outputs stay aligned frame by frame even when there are no candidates.
    pyin.getOutputDescriptors();
    const std::vector<float> silence (2048, 0.0f);
    channel = silence.data();
    const auto after = pyin.process (&channel, start);

    ASSERT_EQ (after.size(), 4u);
    for (int key = 0; key < 4; ++key)
        EXPECT_EQ (after.at (key).size(), 1u);

    EXPECT_TRUE (after.at (0)[0].values.empty());
    EXPECT_TRUE (after.at (1)[0].values.empty());
    EXPECT_EQ (after.at (2)[0].values, std::vector<float> { 0.0f });
    EXPECT_EQ (after.at (3)[0].values, std::vector<float> (1024, 0.0f));
}

TEST (PYIN, SegmentsAMelodyIntoItsNotes)
{
    const std::vector<double> frequencies { 220.0, 330.0, 262.0 };
    const auto features = analyse (melody (frequencies));

    ASSERT_EQ (features.count (notesKey), 1u);
    const auto& notes = features.at (notesKey);
    ASSERT_EQ (notes.size(), 3u);

    for (size_t n = 0; n < notes.size(); ++n)
    {
        SCOPED_TRACE (n);
        const auto onset = 0.1 + 0.5 * (double) n;
        ASSERT_EQ (notes[n].values.size(), 1u);
        EXPECT_LT (std::abs (cents (notes[n].values[0], frequencies[n])), 50.0);
        EXPECT_NEAR (seconds (notes[n].timestamp), onset, 0.05);
        EXPECT_NEAR (seconds (notes[n].duration), 0.4, 0.05);
    }

    // A note that lasts to the end of the input ends at the last frame.
    const auto toEnd = analyse (melody (frequencies, false));
    // The track keeps unvoiced frames as negative values by default here, so its last entry marks
    // the last frame analysed.
    const auto& last = toEnd.at (notesKey).back();
    EXPECT_EQ (last.timestamp + last.duration, toEnd.at (trackKey).back().timestamp);
}

TEST (PYIN, UnvoicedFramesAreLeftOutMadePositiveOrKeptNegative)
{
    const auto input = melody ({ 220.0 });
    const auto negative = analyse (input, 2.0f).at (trackKey);
    const auto voicedCount = std::count_if (negative.begin(), negative.end(), [] (auto& f) { return f.values[0] > 0.0f; });
    // Both kinds of frame must occur, otherwise the three output modes could not be told apart.
    ASSERT_GT (voicedCount, 0);
    ASSERT_LT ((size_t) voicedCount, negative.size());

    const auto leftOut = analyse (input, 0.0f).at (trackKey);
    EXPECT_EQ (leftOut.size(), (size_t) voicedCount);

    const auto positive = analyse (input, 1.0f).at (trackKey);
    ASSERT_EQ (positive.size(), negative.size());
    for (size_t i = 0; i < positive.size(); ++i)
        EXPECT_EQ (positive[i].values[0], std::abs (negative[i].values[0]));
}

TEST (PYIN, SmoothedTrackFollowsPitchAndCallsNoiseUnvoiced)
{
    struct Case { const char* name; std::function<double (double)> f0; double amplitude; };

    // A quiet tone (well under the low-amplitude level) must still come out voiced.
    for (const auto& c : { Case { "glide 110 to 440 Hz", [] (double t) { return 110.0 * std::pow (4.0, t / 2.0); }, 0.5 },
                           Case { "quiet 220 Hz", [] (double) { return 220.0; }, 0.05 } })
    {
        SCOPED_TRACE (c.name);
        const auto track = analyse (tone (c.f0, 2.0, 1, 1, c.amplitude)).at (trackKey);
        std::vector<double> errors;

        for (const auto& frame : track)
        {
            // Unvoiced frames are negative, and the logarithm in cents would turn them into NaN,
            // so the sign is checked first.
            ASSERT_GT (frame.values[0], 0.0f) << seconds (frame.timestamp);
            errors.push_back (std::abs (cents (frame.values[0], c.f0 (seconds (frame.timestamp)))));
        }

        // The glide covers 2400 cents in 2 s. A timestamp wrong by a quarter block, 512 samples or
        // 11.6 ms, would shift the truth by about 14 cents and break this limit, so the test
        // guards the time stamps as well as the pitch.
        EXPECT_LT (percentile (errors, 0.5), 5.0);
        EXPECT_LT (percentile (errors, 0.95), 8.0);
    }

    const auto noise = analyse (whiteNoise (1.0, 0.5, 5));
    for (const auto& frame : noise.at (trackKey))
        ASSERT_LT (frame.values[0], 0.0f);
    // With no notes found, the key is absent from the map rather than holding an empty list, so
    // callers must check before using at().
    EXPECT_EQ (noise.count (notesKey), 0u);
}

TEST (PYIN, RemainingFeaturesNeedProcessedFramesAndCanBeAskedTwice)
{
    PYIN pyin (44100.0f);
    ASSERT_TRUE (pyin.initialise (1, 256, 2048));
    EXPECT_TRUE (pyin.getRemainingFeatures().empty());

    // Without the descriptors, the track and the notes land together under key 0.
    const auto input = melody ({ 330.0 });
    for (size_t start = 0; start + 2048 <= input.size(); start += 256)
    {
        const float* channel = input.data() + start;
        pyin.process (&channel, Vamp::RealTime::frame2RealTime ((long) start, 44100));
    }

    const auto first = pyin.getRemainingFeatures();
    ASSERT_EQ (first.size(), 1u);
    // Notes are appended after the track: the last feature has a duration, which marks it as a
    // note.
    EXPECT_TRUE (first.at (0).back().hasDuration);

    // Asking again must give the same answer, so the call may not consume the stored frames; reset
    // below is what discards them.
    const auto second = pyin.getRemainingFeatures();
    ASSERT_EQ (second.at (0).size(), first.at (0).size());
    EXPECT_EQ (second.at (0).back().values, first.at (0).back().values);

    pyin.reset();
    EXPECT_TRUE (pyin.getRemainingFeatures().empty());
}
