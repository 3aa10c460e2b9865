/*
 * Checks the sound analysis at two levels: single steps on frames and regions made by hand, then
 * whole jobs run through an Analyser. The step tests follow the data: a sample is cut into frames,
 * which are measured and classed, runs of one class become regions, and the regions' pitch lists
 * are joined into a pitch curve. Hand-made frames carry just a class, a level and a position, so
 * expected results can be read off the tables. The last tests feed overlong, extreme and falsely
 * labelled files and check the state, message, time and sizes that come out.
 */
#include <gtest/gtest.h>

#include "document/SoundFileCheck.h"
#include "document/ZebAssetManager.h"
#include "engine/AudioMosaicJob.h"
#include "engine/MosaicFixtures.h"
#include "support/HostileFiles.h"

#include <algorithm>
#include <numeric>

using namespace mosaic_fixtures;

namespace
{
constexpr int S = SegmentClass::Silent, A = SegmentClass::Attack, N = SegmentClass::Noisy, P = SegmentClass::Pitched;

// Makes frames without samples, which is enough for the steps that work on classes and regions.
// Frames past the end of `rms` get 0.5, so a test that does not depend on levels can leave the
// list out.
std::vector<MosaicSegment> framesOfClasses (const std::vector<int>& classes, const std::vector<double>& rms = {})
{
    std::vector<MosaicSegment> frames (classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
    {
        frames[i].segmentClass = classes[i];
        frames[i].rms = i < rms.size() ? rms[i] : 0.5;
        // The cast comes before the subtraction because the first start is negative: index 0
        // starts at -1024, 1 at 0, 2 at 1024. Hop and frame length are both 1024, so the frames
        // join without overlap.
        frames[i].startSample = ((int) i - 1) * AudioMosaicJob::hopLength;
        frames[i].endSample = frames[i].startSample + AudioMosaicJob::frameLength - 1;
    }
    return frames;
}

std::vector<int> classesOf (const std::vector<MosaicSegment>& frames)
{
    std::vector<int> classes;
    for (const auto& f : frames)
        classes.push_back (f.segmentClass);
    return classes;
}

/** The curve's values over the sample positions [from, to). */
std::vector<double> curveValues (AudioMosaic& mosaic, int from, int to)
{
    std::vector<double> values;
    for (const auto& [time, value] : mosaic.getPitchCurve().getPoints())
        if (time >= from && time < to)
            values.push_back (value);
    return values;
}

// Gives the upper of the two middle values for an even count: { 1, 2, 3, 4 } gives 3. The vector
// is taken by value because nth_element reorders it. An empty list gives 0, so a stretch of curve
// without points fails against an expected pitch.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

TEST (AnalysisFrames, CoverTheSampleAfterASilentPreRoll)
{
    // 1025 samples are one more than a frame holds, so the last frame has one real sample and 1023
    // of padding; with the pre-roll that makes three frames.
    const auto sound = makeSound (48000.0, 1025.0 / 48000.0, constant (0.5f), 2);
    const auto frames = AudioMosaicJob::segmentSample (sound, 2);

    ASSERT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames[0].startSample, -1024);
    EXPECT_EQ (frames[1].startSample, 0);
    EXPECT_EQ (frames[2].startSample, 1024);
    EXPECT_EQ (frames[2].endSample, 2047);

    EXPECT_EQ (frames[0].rms, 0.0);
    EXPECT_EQ (frames[0].segmentClass, S);
    EXPECT_EQ (frames[1].samples.getSample (1, 0), 1.0f);   // as if the sound peaked at full scale
    EXPECT_EQ (frames[2].samples.getSample (0, 0), 1.0f);   // the sample's last value
    EXPECT_EQ (frames[2].samples.getSample (0, 1), 0.0f);   // then padding
}

// At 48 kHz an 8 kHz sine has about 341 sign changes in a frame of 1024, against about 9 for 220
// Hz, which puts a steady tone in the noisy class.
TEST (AnalysisFrames, DescriptorsClassFramesBySoundKind)
{
    constexpr double rate = 48000.0;
    const auto square = [] (float amplitude) { return [=] (double t) { return std::fmod (t * 750.0, 1.0) < 0.5 ? amplitude : -amplitude; }; };

    const struct { const char* what; std::function<float (double)> sound; int expected; } cases[] = {
        { "220 Hz sine",      sine (220.0),         P },
        { "white noise",      noise (0.5f),         N },
        { "8 kHz sine",       sine (8000.0),        N },   // too many crossings for a pitch
    };

    for (const auto& c : cases)
    {
        // Frame 2 covers samples 1024 to 2047 of 4800, clear of the pre-roll and of the padding at
        // the end.
        auto frame = AudioMosaicJob::segmentSample (makeSound (rate, 0.1, c.sound), 1)[2];
        EXPECT_EQ (frame.segmentClass, c.expected) << c.what;
    }

    // A square of 750 Hz changes sign 31 times within a frame of 1024: a full-scale one counts
    // two per change, one of half scale one.
    for (const auto amplitude : { 1.0f, 0.5f })
    {
        MosaicSegment frame;
        frame.samples = makeSound (rate, 1024.0 / rate, square (amplitude));
        // Called without segmentSample, this measures the samples at the amplitude given, not
        // scaled to the sound's peak. The crossing rate is the count over twice the frame length:
        // 62 / 2048 at full scale, 31 / 2048 at half.
        AudioMosaicJob::describeSegment (frame, 1);
        EXPECT_DOUBLE_EQ (frame.zeroCrossing, 31.0 * (amplitude == 1.0f ? 2.0 : 1.0) / 2048.0) << amplitude;
        EXPECT_NEAR (frame.rms, amplitude, 1e-6);
    }
}

TEST (AnalysisFrames, AreClassedAgainstTheSoundsOwnPeak)
{
    constexpr double rate = 48000.0;

    // A quiet recording is classed as the same sound at full scale would be; what is quiet within
    // a sound (40 dB under its peak) is silent.
    const struct { const char* what; float loud, quiet; int expected; } cases[] = {
        { "sine at -6 dBFS",                0.5f,    0.5f,    P },
        { "sine at -30 dBFS",               0.0316f, 0.0316f, P },
        { "sine at -36 dBFS",               0.0158f, 0.0158f, P },
        { "sine 40 dB under a -6 dBFS one", 0.5f,    0.005f,  S },
    };

    for (const auto& c : cases)
    {
        // Frame 2 covers samples 1024 to 2047 in the loud stretch and frame 7 covers 6144 to 7167
        // in the quiet one, so neither touches the join at 4800. In the last row the second
        // stretch has a hundredth of the first one's amplitude, which is 40 dB less.
        const auto sound = concatenate ({ makeSound (rate, 0.1, sine (220.0, c.loud)), makeSound (rate, 0.1, sine (220.0, c.quiet)) });
        const auto frames = AudioMosaicJob::segmentSample (sound, 1);
        EXPECT_EQ (frames[2].segmentClass, P) << c.what;
        EXPECT_EQ (frames[7].segmentClass, c.expected) << c.what;
    }
}

// In the second row the lone N follows five P and turns into P. The rows show runs of one and two
// replaced and a run of four kept, while a run still open at the end stays even with a length of
// two.
TEST (AnalysisFrames, ShortRunsTakeTheClassOfTheLatestLongRun)
{
    const struct { std::vector<int> before, after; } cases[] = {
        { { S, N, N, P, P, P, P, P },             { S, S, S, P, P, P, P, P } },              // before any long run: the pre-roll's
        { { S, P, P, P, P, P, N, P, P },          { S, P, P, P, P, P, P, P, P } },
        { { S, P, P, P, P, P, N, N, N, N, P, P }, { S, P, P, P, P, P, N, N, N, N, P, P } },  // a run of four stays
        { { S, P, P, P, P, P, N, N },             { S, P, P, P, P, P, N, N } },              // an open run at the end stays
    };

    for (const auto& c : cases)
    {
        auto frames = framesOfClasses (c.before);
        AudioMosaicJob::smoothClasses (frames);
        EXPECT_EQ (classesOf (frames), c.after);
    }
}

// The attack lasts from a noisy run's first frame for as long as the level rises. In the first row
// 0.2, 0.3, 0.4 become A and the drop to 0.35 ends the attack for good, so the later 0.5 stays N.
// The first frame is an attack even when the level falls from there, and the last row shows a
// second run getting its own.
TEST (AnalysisFrames, TheRisingStartOfANoisyRunIsItsAttack)
{
    const struct { std::vector<int> before; std::vector<double> rms; std::vector<int> after; } cases[] = {
        { { N, N, N, N, N },    { 0.2, 0.3, 0.4, 0.35, 0.5 }, { A, A, A, N, N } },
        { { N, N, N },          { 0.5, 0.4, 0.3 },            { A, N, N } },
        { { S, N, N, P, N, N }, { 0, 0.1, 0.2, 0.3, 0.3, 0.1 }, { S, A, A, P, A, N } },
    };

    for (const auto& c : cases)
    {
        auto frames = framesOfClasses (c.before, c.rms);
        AudioMosaicJob::markAttacks (frames);
        EXPECT_EQ (classesOf (frames), c.after);
    }
}

// The lone N at the end opens no region of its own: it moves the end of the P region from 2047 to
// 3071 and becomes its third frame, while the region's class stays P.
TEST (AnalysisRegions, RunsOfOneClassBecomeRegionsAndTheLastFrameJoinsTheLastRegion)
{
    juce::OwnedArray<MosaicRegion> regions;
    AudioMosaicJob::buildRegions (framesOfClasses ({ S, P, P, N }), regions, 1, 48000.0);

    ASSERT_EQ (regions.size(), 2);
    EXPECT_EQ (regions[0]->regionClass, S);
    EXPECT_EQ (regions[0]->startSample, -1024);
    EXPECT_EQ (regions[0]->endSample, -1);
    EXPECT_EQ (regions[1]->regionClass, P);
    EXPECT_EQ (regions[1]->startSample, 0);
    EXPECT_EQ (regions[1]->endSample, 3071);
    EXPECT_EQ (regions[1]->segments.size(), 3u);
}

TEST (AnalysisRegions, PitchListsSmoothTheTrackersPitches)
{
    // Fills the list of a region of `frames` pitched frames and returns the smoothed frequencies.
    // In the table the list is as long as the pitches given, even where the region has one frame
    // more.
    const auto listOf = [] (std::vector<float> pitches, int frames)
    {
        MosaicRegion region (1, 48000);
        std::vector<int> classes ((size_t) frames, P);
        // The silent frame in front gives the pitched frames the positions they have after a
        // pre-roll, from 0 on; the loop then leaves it out by its negative start.
        classes.insert (classes.begin(), S);
        for (auto& frame : framesOfClasses (classes))
            if (frame.startSample >= 0)
                region.addSegment (frame);
        region.fillPitchList (std::move (pitches), 1024);

        std::vector<float> frequencies;
        for (const auto& entry : region.pitchList)
            frequencies.push_back (entry.second);
        return frequencies;
    };

    // The size of a jump alone does not decide: 200 to 410 is a jump of 210 Hz but close to an
    // octave and is smoothed away, while 200 to 440 stays. At 260 Hz the jump is refused and the
    // earlier 200 is held.
    const struct { const char* what; std::vector<float> pitches; int frames; std::vector<float> expected; } cases[] = {
        // The first entry takes the second frame's pitch; the last frame the one before the last.
        { "steady",            { 200, 201, 202, 203 },      5, { 201, 201, 202, 202 } },
        { "octave jump",       { 200, 200, 410, 200, 200 }, 6, { 200, 200, 200, 200, 200 } },
        { "exact octave",      { 200, 400, 400, 400 },      5, { 400, 400, 400, 400 } },
        { "jump of 240 Hz",    { 200, 200, 200, 440, 440 }, 6, { 200, 200, 200, 440, 440 } },
        { "jump over 250 Hz",  { 200, 200, 200, 460, 460 }, 6, { 200, 200, 200, 200, 200 } },
        { "one frame",         { -1 },                      1, { 50 } },
        // Frames without a pitch become 50 Hz (no usable pitch), never -1 Hz, the first included.
        { "no pitch at all",   { -1, -1, -1, -1 },          5, { 50, 50, 50, 50 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (listOf (c.pitches, c.frames), c.expected) << c.what;
}

// firstTrackerPitch keeps the first frame's pitch where it fits the movement of the next two, else
// it is -1. 200, 210, 220.5 rises by 5 % twice and is kept; 180, 200, 200 jumps by 11 % and then
// stands still, so 180 is dropped. Two frames are too few to judge.
TEST (AnalysisRegions, TheCurveStartsAtTheFirstFramesOwnPitchOnlyWhereItContinuesTheNextTwo)
{
    // Silent pre-roll, then a pitched region whose list takes the second frame's pitch first.
    const struct { const char* what; std::vector<float> pitches; float expectedFirst; } cases[] = {
        { "steady",                 { 200, 200, 200, 200 },    200.0f },
        { "gliding up",             { 200, 210, 220.5f, 231 }, 200.0f },
        { "gliding down",           { 400, 380, 361, 343 },    400.0f },
        { "an attack below",        { 180, 200, 200, 200 },    -1.0f },
        { "no pitch in the first",  { -1, 200, 200, 200 },     200.0f },   // smoothed to the second's
        { "two frames only",        { 200, 210 },              -1.0f },
    };

    for (const auto& c : cases)
    {
        juce::OwnedArray<MosaicRegion> regions;
        std::vector<int> classes (c.pitches.size() + 1, P);
        classes.front() = S;
        AudioMosaicJob::buildRegions (framesOfClasses (classes), regions, 1, 48000.0);
        ASSERT_EQ (regions.size(), 2) << c.what;

        regions[0]->fillPitchList ({}, 1024);
        regions[1]->fillPitchList (c.pitches, 1024);
        // The pre-roll borrows the pitched region's mean, so that region's list has to be filled
        // before this call.
        regions[0]->addFixedPitch (1024, (int) regions[1]->getMeanPitch());
        EXPECT_EQ (regions[1]->firstTrackerPitch, c.expectedFirst) << c.what;
        EXPECT_EQ (regions[1]->pitchList.front().second, juce::jmax (50.0f, c.pitches[1])) << c.what << ": the list keeps its rule";

        Envelope<int, double> curve;
        AudioMosaicJob::buildPitchCurve (regions, curve);
        // Without a usable first pitch the curve begins with the list's first entry, the second
        // frame's pitch: 200 in the row with the attack, 210 in the row with two frames.
        const auto first = c.expectedFirst > 0.0f ? (double) c.expectedFirst : (double) regions[1]->pitchList.front().second;
        EXPECT_EQ (curve.getValueAt (0), first) << c.what << ": the pre-roll's point at the region's start";
        // heardAt takes the frequency as well as the position, so the place of the point is
        // computed from the very value expected there.
        EXPECT_EQ (curve.getValueAt ((int) std::lround (regions[1]->heardAt (1024.0f, (float) first))), first) << c.what;
    }
}

TEST (AnalysisRegions, UnpitchedRegionsBorrowAPitchAndTheCurveSkipsPlaceholders)
{
    // Silent pre-roll, a pitched region of 200 Hz, a noisy region, a silent end.
    juce::OwnedArray<MosaicRegion> regions;
    AudioMosaicJob::buildRegions (framesOfClasses ({ S, P, P, P, N, N, S, S }), regions, 1, 48000.0);
    ASSERT_EQ (regions.size(), 4);

    regions[1]->fillPitchList ({ 200, 200, 50 }, 1024);   // 50: no usable pitch in the third frame
    for (auto* r : { regions[0], regions[2], regions[3] })
        r->fillPitchList ({}, 1024);

    // The noisy region lies after the first silent region and before the last one, so the search
    // is seen to work in both directions.
    EXPECT_EQ (MosaicRegion::findNoisyRegionIndex (regions, regions[0]->startSample), 2);
    EXPECT_EQ (MosaicRegion::findNoisyRegionIndex (regions, regions[3]->startSample), 2);

    for (auto* r : { regions[0], regions[2], regions[3] })
        r->addFixedPitch (1024, (int) regions[2]->getMeanPitch());

    Envelope<int, double> curve;
    AudioMosaicJob::buildPitchCurve (regions, curve);

    for (const auto& [time, value] : curve.getPoints())
        EXPECT_GE (value, 50.0) << time;

    // The pitched frames sound at 200 Hz (their points lie where the tracker heard them, a
    // little before their frames' centres), and so does the silent frame's point at their start.
    EXPECT_EQ (curve.getValueAt (0), 200.0);
    EXPECT_EQ (curve.getValueAt (1024), 200.0);
    EXPECT_EQ (curve.getValueAt (2048), 200.0);

    // No region pitched: every region falls back to the last region's mean.
    juce::OwnedArray<MosaicRegion> unpitched;
    AudioMosaicJob::buildRegions (framesOfClasses ({ S, N, N, N, N, N, S, S, S, S, S }), unpitched, 1, 48000.0);
    for (auto* r : unpitched)
        r->fillPitchList ({}, 1024);
    unpitched.getLast()->addFixedPitch (1024, 300);   // give the last region a mean of its own
    // `curve` still holds the points made above when it is handed over again. The fallback uses
    // the last region's mean, so the fixed pitch has to be added before this call.
    AudioMosaicJob::buildPitchCurve (unpitched, curve);
    EXPECT_NEAR (curve.getValueAt (0), unpitched.getLast()->getMeanPitch(), 1e-3);
}

TEST (AnalysisJob, ACompositeSoundGivesSilentNoisyAndPitchedRegions)
{
    constexpr double rate = 48000.0;
    Analyser analyser;
    const auto composite = concatenate ({ makeSound (rate, 0.5, constant (0.0f)), makeSound (rate, 0.2, noise()),
                                          makeSound (rate, 2.0, sine (220.0)), makeSound (rate, 0.5, constant (0.0f)) });
    auto mosaic = analyser.analyse (composite, rate);

    ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);
    EXPECT_EQ (mosaic->getSample().getNumSamples(), composite.getNumSamples() + 1);   // same rate: one more

    // Merged, the classes run silent, attack (and noisy), pitched, silent.
    auto classes = regionClasses (*mosaic);
    // Merging comes before the noisy regions are taken out, and the order matters: a second attack
    // after a noisy stretch would still stand as a second A and fail the comparison.
    classes.erase (std::unique (classes.begin(), classes.end()), classes.end());
    classes.erase (std::remove (classes.begin(), classes.end(), N), classes.end());
    EXPECT_EQ (classes, (std::vector<int> { S, A, P, S }));

    const auto& regions = mosaic->getRegions();
    const auto* pitched = *std::find_if (regions.begin(), regions.end(), [] (auto* r) { return r->regionClass == P; });
    // In samples, the silence ends at 24000, the noise at 33600 and the tone at 129600. The
    // tolerance is one frame. The curve is read further inside, from 36000 to 126000, so that
    // points from the transitions do not count.
    EXPECT_NEAR (pitched->startSample, 33600, 1024);
    EXPECT_NEAR (pitched->endSample, 129600, 1024);

    // The tone's stretch of the curve is at 220 Hz, and nothing in the curve is below 50 Hz.
    EXPECT_NEAR (median (curveValues (*mosaic, 36000, 126000)), 220.0, 1.0);
    for (const auto& [time, value] : mosaic->getPitchCurve().getPoints())
        EXPECT_TRUE (value >= 50.0 && value <= 2000.0) << time;
}

TEST (AnalysisJob, FactorySoundsGiveTheirPitchCurves)
{
    Analyser analyser;

    // `start` and `end` are the pitches at a tenth and at nine tenths of the sound. The glide
    // covers a factor of 4 evenly in pitch, so after a fraction f it is at 110 x 4^f: about 126.4
    // Hz at 0.1 and 383.0 Hz at 0.9.
    const struct { const char* file; double rate; double start, end; } cases[] = {
        { "Harmonic220.wav",   44100.0, 220.0, 220.0 },
        { "Pluck110.wav",      48000.0, 110.0, 110.0 },
        { "Breathy440.wav",    48000.0, 440.0, 440.0 },   // stereo
        { "Glide110to440.wav", 48000.0, 110.0 * std::pow (4.0, 0.1), 110.0 * std::pow (4.0, 0.9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto reader = readerOf (factorySound (c.file));
        ASSERT_NE (reader, nullptr);
        // Length and rate are read here because the reader is moved into the analysis below.
        const auto fileLength = (int) reader->lengthInSamples;
        const auto fileRate = reader->sampleRate;

        auto mosaic = analyser.analyse (std::move (reader), c.rate);
        ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);
        // The resampled length is the file's length over the ratio of the rates, plus one, rounded
        // down: 22050 samples at 44.1 kHz would give 22050 / 0.91875 + 1 = 24001 at 48 kHz.
        EXPECT_EQ (mosaic->getSample().getNumSamples(), (int) (fileLength / (fileRate / c.rate) + 1.0));

        // The pitch at a tenth and at nine tenths of the sample, within 2 %.
        const auto length = mosaic->getSample().getNumSamples();
        const auto tenth = length / 10;
        EXPECT_NEAR (median (curveValues (*mosaic, tenth - 2048, tenth + 2048)), c.start, c.start * 0.02);
        EXPECT_NEAR (median (curveValues (*mosaic, length - tenth - 2048, length - tenth + 2048)), c.end, c.end * 0.02);
    }

    // Speech resampled from 22.05 kHz: voiced, with a falling pitch of a low voice.
    auto speech = analyser.analyse (readerOf (factorySound ("SpeechHello.wav")), 48000.0);
    ASSERT_EQ (speech->getAnalysisState(), AudioMosaic::Analysed);
    const auto classes = regionClasses (*speech);
    EXPECT_NE (std::find (classes.begin(), classes.end(), P), classes.end());
}

TEST (AnalysisJob, SoundsLongerThanTheAnalysisTakesAreRefusedWithTheLimitInTheMessage)
{
    Analyser analyser;

    // Eleven minutes at 1 kHz, 8-bit: a small file, but longer than ten minutes.
    const auto rate = 1000.0;
    juce::AudioBuffer<float> sound (1, (int) (rate * 660.0));
    sound.clear();
    const auto bytes = wavBytes (sound, rate, 8);

    // The opening check accepts this file, so the refusal comes from the analysis. The stream does
    // not copy `bytes`, which therefore have to outlive the reader; the second stream below gets a
    // temporary block and so copies it.
    auto opened = SoundFileCheck::open (std::make_unique<juce::MemoryInputStream> (bytes, false));
    ASSERT_NE (opened.reader, nullptr) << opened.problem;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto mosaic = analyser.analyse (std::move (opened.reader), 48000.0, "long.wav");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "refused before anything is read";
    ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Failed);
    EXPECT_EQ (mosaic->getFailureMessage(), "The sound \"long.wav\" lasts 11.0 minutes: this program analyses sounds of up to 10 minutes.");

    // Within the duration, more sound than ten minutes of stereo once resampled is refused too.
    juce::AudioBuffer<float> wide (8, (int) (rate * 500.0));
    wide.clear();
    // 500 seconds are 8.3 minutes and pass the limit on duration, but eight channels make 4000
    // channel seconds, against 1200 for ten minutes of stereo.
    auto manyChannels = SoundFileCheck::open (std::make_unique<juce::MemoryInputStream> (wavBytes (wide, rate, 8), true));
    ASSERT_NE (manyChannels.reader, nullptr);
    auto wideMosaic = analyser.analyse (std::move (manyChannels.reader), 48000.0, "wide.wav");
    ASSERT_EQ (wideMosaic->getAnalysisState(), AudioMosaic::Failed);
    EXPECT_TRUE (wideMosaic->getFailureMessage().contains ("10 minutes of stereo at 48 kHz"));
}

// Samples near the top of the float range are finite themselves yet can become infinite once
// summed or scaled, so both the loaded sample and the grains made from it are examined.
TEST (AnalysisJob, HugeAndNonFiniteSamplesAreLimitedAtLoadSoGrainsStayFinite)
{
    Analyser analyser;

    for (const auto* name : { "huge-finite-float-samples-give-inf.wav", "huge-finite-float-grain-overflow.wav",
                              "non-finite-grain-as-found.wav", "float-sample-to-long-overflow.wav" })
    {
        SCOPED_TRACE (name);
        auto reader = ZebAssetManager::getShared()->createReaderFor (hostileFile ("sound_file", name));
        ASSERT_NE (reader, nullptr);

        auto mosaic = analyser.analyse (std::move (reader));
        ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);

        const auto& sample = mosaic->getSample();
        for (int c = 0; c < sample.getNumChannels(); ++c)
        {
            const auto range = sample.findMinMax (c, 0, sample.getNumSamples());
            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()));
            EXPECT_LE (juce::jmax (-range.getStart(), range.getEnd()), 200.0f) << "limited to 100, within the resampler's overshoot";
        }

        juce::AudioBuffer<float> grain (2, 4800);
        for (const auto t : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            mosaic->renderPitchedGrain (grain, t, 69.0, 2400);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < grain.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (grain.getSample (c, i))) << "t " << t;
        }
    }
}

TEST (AnalysisJob, AHeaderClaimingGigabytesCostsOnlyWhatTheFileHolds)
{
    Analyser analyser;
    // The clock starts before the file is opened, so the time for making the reader counts too.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto mosaic = analyser.analyse (ZebAssetManager::getShared()->createReaderFor (hostileFile ("sound_file", "header-claims-2GB-data.wav")));

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);
    // The length is what the file really holds, not what its header claims. The sample may be a
    // little longer through resampling, hence the bound of 8, which still rules out a buffer sized
    // by the header.
    EXPECT_EQ (mosaic->getLengthInSamples(), 2);
    EXPECT_LE (mosaic->getSample().getNumSamples(), 8);
}
