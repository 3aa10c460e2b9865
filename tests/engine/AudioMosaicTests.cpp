/*
 * Checks what an AudioMosaic answers and renders. The region and grain tests skip the analysis:
 * they build the sample, pitch curve and regions in code and render straight from them. The others
 * give a reader to a thread pool, wait for the job to settle and look at the state, the failure
 * message, the change messages and the grains. A reader that can be held inside its read makes the
 * stop of a running job repeatable, and a table of broken or tiny sounds checks that lengths and
 * samples stay within bounds.
 */
#include <gtest/gtest.h>

#include "engine/AudioMeasures.h"
#include "engine/AudioMosaicJob.h"
#include "engine/MosaicFixtures.h"
#include "support/ChangeCounter.h"
#include "support/Fixtures.h"
#include "support/MessageLoop.h"
#include "support/RenderSettings.h"

#include <atomic>

using namespace mosaic_fixtures;
using namespace audio_measures;

namespace
{
// Two crossfades, 4800 samples, are the shortest grain expected below, so the buffer has 2400
// samples to spare and a grain that fills it can be told from a short one.
constexpr int grainLength = 7200;       // 0.15 s at 48 kHz
constexpr int crossfadeLength = 2400;   // 0.05 s

/** A sample made in code, given a flat pitch curve and one pitched region, and marked analysed. */
AudioMosaic::Ptr analysedTone (const juce::AudioBuffer<float>& sound, double curveFrequency)
{
    AudioMosaic::Ptr mosaic (new AudioMosaic ("tone", sound, renderRate));
    mosaic->getPitchCurve().addPoint (0, curveFrequency);
    mosaic->getPitchCurve().addPoint (sound.getNumSamples(), curveFrequency);

    auto* region = mosaic->getRegions().add (new MosaicRegion (sound.getNumChannels(), (int) renderRate));
    region->regionClass = SegmentClass::Pitched;
    // The region reaches from the pre-roll to the sample's end, so any local time from 0 to 1
    // falls into it.
    region->startSample = -1024;
    region->endSample = sound.getNumSamples();

    mosaic->setAnalysisState (AudioMosaic::Analysed);
    return mosaic;
}

/** A reader of a 10 s tone that can hold its first read until released, and counts its reads. */
struct HeldReader : juce::AudioFormatReader
{
    HeldReader (double fileRate, bool hold) : juce::AudioFormatReader (nullptr, "held"), holding (hold)
    {
        sampleRate = fileRate;
        // The length is fixed in samples, so it lasts ten seconds just at 48 kHz; with a file rate
        // of 0 the reader has samples but no duration.
        lengthInSamples = (juce::int64) (10 * 48000);
        numChannels = 1;
        bitsPerSample = 32;
        // With this set, the int pointers given to readSamples point at floats, which is why it
        // casts them.
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destinations, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        ++reads;
        // Signalled before the wait, so whoever waits for `entered` knows that the job is inside
        // the read. `release` resets itself after letting one wait through: a held reader would
        // block again on a second read.
        entered.signal();
        if (holding)
            release.wait (-1);

        // A null destination is a channel the caller does not want. The sine's phase comes from
        // the position in the file, so successive reads join without a step.
        for (int c = 0; c < numDestChannels; ++c)
            if (destinations[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    reinterpret_cast<float*> (destinations[c])[startOffsetInDestBuffer + i]
                        = 0.5f * (float) std::sin (0.03 * (double) (startSampleInFile + i));
        return true;
    }

    bool holding;
    // Atomic because the pool's thread counts while the test's thread reads the count.
    std::atomic<int> reads { 0 };
    juce::WaitableEvent entered, release;
};
} // namespace

TEST (AudioMosaic, FindsTheRegionAtALocalTime)
{
    AudioMosaic mosaic ("regions", makeSound (renderRate, 4096.0 / renderRate, constant (0.0f)), renderRate);
    EXPECT_EQ (mosaic.getRegionIndexAt (0.5f), -1);

    for (const auto& [start, end] : { std::pair { -1024, -1 }, { 0, 2047 }, { 2048, 3071 } })
    {
        auto* region = mosaic.getRegions().add (new MosaicRegion (1, (int) renderRate));
        region->startSample = start;
        region->endSample = end;
    }

    // Local times scale with the 4096 samples, and a region's end is inclusive: 2047 / 4096 is the
    // second region's last sample and 2048 / 4096 the third one's first. 0.0 is sample 0, which is
    // past the pre-roll region. 0.75 is sample 3072, one beyond the last end.
    const struct { float t; int region; } cases[] = {
        { 0.0f, 1 }, { 2047.0f / 4096.0f, 1 }, { 2048.0f / 4096.0f, 2 },
        { 0.75f, 2 }, { 0.9f, 2 },            // beyond every region's end: the last
        { 1.0f, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mosaic.getRegionIndexAt (c.t), c.region) << c.t;
}

TEST (AudioMosaic, PitchedGrainsSoundAtTheTargetPitch)
{
    // Channel 1 is channel 0 upside down, so a stereo grain shows each is read on its own.
    auto sound = makeSound (renderRate, 1.0, sine (220.0), 2);
    juce::FloatVectorOperations::negate (sound.getWritePointer (1), sound.getReadPointer (1), sound.getNumSamples());
    const auto stereo = analysedTone (sound, 220.0);

    // Keeps the content of channel 0 and drops channel 1, so the mono tone has the same samples as
    // the stereo one's first channel.
    sound.setSize (1, sound.getNumSamples(), true);
    const auto mono = analysedTone (sound, 220.0);

    juce::AudioBuffer<float> grain (2, grainLength);

    // An octave up at the analysis rate, and 440 Hz also when played at 44.1 kHz.
    for (const auto playRate : { renderRate, 44100.0 })
    {
        // Note 69 is 440 Hz, an octave above the curve. Its period is 109.1 samples at 48 kHz but
        // 100.2 at 44.1 kHz, so measuring at the play rate shows whether the grain was made for
        // that rate.
        const auto length = mono->renderPitchedGrain (grain, 0.5, 69.0, crossfadeLength, playRate);
        EXPECT_EQ (length, 2 * crossfadeLength);
        EXPECT_NEAR (frequencyByZeroCrossings (channelSamples (grain, 0, 8, length - 8), playRate), 440.0, 0.5) << playRate;
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (grain.getSample (0, i), grain.getSample (1, i)) << i;
    }

    const auto length = stereo->renderPitchedGrain (grain, 0.5, 57.0, crossfadeLength);
    EXPECT_NEAR (frequencyByZeroCrossings (channelSamples (grain, 0, 8, length - 8), renderRate), 220.0, 0.5);
    // A channel filled from the other one's samples would come out with the same sign.
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (grain.getSample (1, i), -grain.getSample (0, i), 1e-6f) << i;
}

TEST (AudioMosaic, SilentGrainsAndUnusablePitchesGiveSilence)
{
    juce::AudioBuffer<float> grain (2, grainLength);
    const auto tone = analysedTone (makeSound (renderRate, 1.0, sine (220.0)), 220.0);

    for (const auto t : { 0.0, 0.5, 1.0 })
    {
        grain.clear();
        // The ones make a sample that the renderer left alone show up as a magnitude of 1. Asking
        // for the write pointer also takes away the buffer's cleared mark, with which getMagnitude
        // would return 0 without looking.
        juce::FloatVectorOperations::fill (grain.getWritePointer (0), 1.0f, grainLength);
        juce::FloatVectorOperations::fill (grain.getWritePointer (1), 1.0f, grainLength);

        const auto length = tone->renderSilentGrain (grain, t, 69.0, crossfadeLength);
        EXPECT_TRUE (length >= 2 * crossfadeLength && length <= grainLength) << t;
        EXPECT_EQ (grain.getMagnitude (0, length), 0.0f) << t;
    }

    // A curve pitch outside 20 ... 20000 Hz: the whole grain, cleared, from either renderer.
    for (const auto curveFrequency : { 10.0, 0.0, 30000.0 })
    {
        const auto outOfRange = analysedTone (makeSound (renderRate, 1.0, sine (220.0)), curveFrequency);
        // The returned length tells this case apart: 7200, the whole buffer, where a usable pitch
        // gives 4800.
        EXPECT_EQ (outOfRange->renderPitchedGrain (grain, 0.5, 69.0, crossfadeLength), grainLength);
        EXPECT_EQ (grain.getMagnitude (0, grainLength), 0.0f);
        EXPECT_EQ (outOfRange->renderSilentGrain (grain, 0.5, 69.0, crossfadeLength), grainLength);
    }
}

TEST (AudioMosaic, AnalysisRunsInTheBackgroundAndAnnouncesItsEndToLateListeners)
{
    Analyser analyser;
    const auto bytes = wavBytes (makeSound (44100.0, 0.5, sine (330.0), 2), 44100.0);

    // No rate from an audio device yet: the file's own rate is the analysis rate.
    AudioMosaic::Ptr mosaic (new AudioMosaic ("tone.wav", readerOf (bytes), analyser.pool, 0.0));
    // These values come from the reader and are asked for before the wait, while the job may still
    // be running.
    EXPECT_EQ (mosaic->getLengthInSamples(), 22050);
    EXPECT_EQ (mosaic->getFileSampleRate(), 44100.0);
    EXPECT_EQ (mosaic->getSampleRate(), 44100.0);
    EXPECT_EQ (mosaic->getNumChannels(), 2);

    ASSERT_TRUE (waitUntilSettled (*mosaic));
    ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);
    EXPECT_EQ (mosaic->getSample().getNumSamples(), 22051);

    // Registered after the analysis ended, before its message was delivered: still told.
    ChangeCounter listener;
    // The wait above leaves the job's message undelivered, so a listener added now still gets it
    // once pumpMessages runs.
    mosaic->addChangeListener (&listener);
    pumpMessages();
    EXPECT_EQ (listener.count, 1);
    mosaic->removeChangeListener (&listener);

    // Without a reader: failed at once, no message, nothing known of the file.
    AudioMosaic::Ptr missing (new AudioMosaic ("missing.wav", nullptr, analyser.pool, renderRate));
    missing->addChangeListener (&listener);
    EXPECT_EQ (missing->getAnalysisState(), AudioMosaic::Failed);
    EXPECT_EQ (missing->getLengthInSamples(), 0);
    EXPECT_EQ (missing->getNumChannels(), 0);
    EXPECT_TRUE (missing->getFailureMessage().startsWith ("The sound \"missing.wav\" cannot be read"));
    pumpMessages();
    // The count goes on from the first mosaic, so 1 means that the failed one sent nothing.
    EXPECT_EQ (listener.count, 1);
    missing->removeChangeListener (&listener);
}

TEST (AudioMosaic, AnalysesEveryBasicFormatAtAnyRate)
{
    Analyser analyser;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const struct { const char* extension; double fileRate; int channels; } cases[] = {
        { "wav", 22050.0, 1 }, { "aiff", 96000.0, 2 }, { "flac", 44100.0, 1 }, { "ogg", 32000.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extension);
        auto* format = formats.findFormatForFileExtension (c.extension);
        ASSERT_NE (format, nullptr);

        juce::MemoryBlock bytes;
        {
            // The writer lives in a block of its own because its destruction completes the file in
            // `bytes`, which has to happen before they are read back.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                       c.fileRate, (unsigned int) c.channels, 16, {}, 5));
            ASSERT_NE (writer, nullptr);
            const auto sound = makeSound (c.fileRate, 0.5, sine (330.0), c.channels);
            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
        }

        auto mosaic = analyser.analyse (std::unique_ptr<juce::AudioFormatReader> (
                                            format->createReaderFor (new juce::MemoryInputStream (bytes, true), true)), renderRate);
        ASSERT_EQ (mosaic->getAnalysisState(), AudioMosaic::Analysed);
        EXPECT_EQ (mosaic->getNumChannels(), c.channels);
        // The pitch also checks the resampling: a file of 22.05 kHz taken for 48 kHz would give
        // about 718 Hz instead of 330.
        EXPECT_NEAR (mosaic->getPitchCurve().getValueAt (mosaic->getSample().getNumSamples() / 2), 330.0, 3.0);
    }
}

TEST (AudioMosaic, StoppingThePoolEndsAnAnalysisPromptly)
{
    juce::ThreadPool pool (1);
    auto* reader = new HeldReader (48000.0, true);
    AudioMosaic::Ptr mosaic (new AudioMosaic ("long.wav", std::unique_ptr<juce::AudioFormatReader> (reader), pool, renderRate));

    // The job is inside its first read of the file when the program quits.
    ASSERT_TRUE (reader->entered.wait (60000));
    // Asks the job to stop and returns false at once, since the read is still held. The request
    // has to come before the release, or the job could go on to its next read.
    EXPECT_FALSE (pool.removeAllJobs (true, 0));
    reader->release.signal();
    EXPECT_TRUE (pool.removeAllJobs (true, 60000));

    // A second read would also have blocked on the held reader and made the removal above time
    // out.
    EXPECT_EQ (reader->reads.load(), 1);   // it stopped before reading on
    EXPECT_NE (mosaic->getAnalysisState(), AudioMosaic::Analysed);

    // The steps after loading give up as soon as they are asked to.
    const auto stop = [] { return true; };
    // An empty result stands for a stopped segmentation, as false does for the pitch lists below.
    EXPECT_TRUE (AudioMosaicJob::segmentSample (makeSound (renderRate, 1.0, sine (220.0)), 1, stop).empty());

    juce::OwnedArray<MosaicRegion> regions;
    regions.add (new MosaicRegion (1, (int) renderRate));
    EXPECT_FALSE (AudioMosaicJob::buildPitchLists (regions, stop));
}

TEST (AudioMosaic, BadInputFailsOrGivesASilentAnalysisAndNeverReadsOutsideTheSample)
{
    Analyser analyser;
    const auto tempFolder = juce::File::createTempFile ("mosaic");
    tempFolder.createDirectory();

    auto cutShort = wavBytes (makeSound (renderRate, 0.5, sine (220.0)), renderRate);
    cutShort.setSize (cutShort.getSize() / 2);   // the header promises more than there is

    const auto deletedFile = tempFolder.getChildFile ("deleted.wav");
    deletedFile.replaceWithData (cutShort.getData(), cutShort.getSize());
    // The reader is made before the file is deleted, so the analysis meets a file that vanished
    // after it was opened.
    auto readerOfDeleted = readerOf (deletedFile);
    deletedFile.deleteFile();

    // This sound is written with 32 bits, which WAV files from JUCE store as floats; integer
    // samples could not carry NaN or infinity.
    auto withNaN = makeSound (renderRate, 0.5, sine (220.0));
    withNaN.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    withNaN.setSample (0, 2000, std::numeric_limits<float>::infinity());

    struct Case
    {
        const char* what;
        std::unique_ptr<juce::AudioFormatReader> reader;
        double analysisRate;
    };

    // The order of the rows matters: the checks after the loop pick the first, second and last
    // mosaic by position. DC is analysed at another rate than its file's, so a constant goes
    // through the resampler too.
    Case cases[] = {
        { "not audio",       readerOf (fixtureFile ("NotAudio.wav")), renderRate },
        { "header only",     readerOf (wavBytes (juce::AudioBuffer<float> (1, 0), renderRate)), renderRate },
        { "one sample",      readerOf (wavBytes (makeSound (renderRate, 1.0 / renderRate, constant (0.5f)), renderRate)), renderRate },
        { "silence",         readerOf (wavBytes (makeSound (renderRate, 1.0, constant (0.0f)), renderRate)), renderRate },
        { "DC",              readerOf (wavBytes (makeSound (renderRate, 1.0, constant (0.5f)), renderRate)), 44100.0 },
        { "short tone",      readerOf (wavBytes (makeSound (renderRate, 0.05, sine (220.0)), renderRate)), renderRate },
        { "cut short",       readerOf (cutShort), renderRate },
        { "deleted",         std::move (readerOfDeleted), renderRate },
        { "NaN and infinity", readerOf (wavBytes (withNaN, renderRate, 32)), renderRate },
        { "no sample rate",  std::make_unique<HeldReader> (0.0, false), renderRate },
    };

    juce::AudioBuffer<float> grain (2, grainLength);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto mosaic = analyser.analyse (std::move (c.reader), c.analysisRate);
        // Either end is accepted here, but the job has to come to one.
        const auto state = mosaic->getAnalysisState();
        ASSERT_TRUE (state == AudioMosaic::Analysed || state == AudioMosaic::Failed);

        // A failure says which sound and why, for the user who chose it.
        EXPECT_EQ (mosaic->getFailureMessage().contains ("\"sound.wav\""), state == AudioMosaic::Failed);
        // A failed analysis has nothing to render, so the checks on regions, curve and grains are
        // left to the others.
        if (state == AudioMosaic::Failed)
            continue;

        EXPECT_FALSE (mosaic->getRegions().isEmpty());
        for (const auto& [time, value] : mosaic->getPitchCurve().getPoints())
            ASSERT_TRUE (std::isfinite (value)) << time;

        // The notes reach from -200, a tiny fraction of 1 Hz, to 135, about 19.9 kHz, and the
        // times include both ends of the sound.
        for (const auto t : { 0.0, 0.3, 1.0 })
            for (const auto midics : { -200.0, 24.0, 69.0, 135.0 })
                for (const auto pitched : { true, false })
                {
                    // Cleared because allFinite looks at the whole buffer, also behind the length
                    // that the renderer returns.
                    grain.clear();
                    const auto length = pitched ? mosaic->renderPitchedGrain (grain, t, midics, crossfadeLength)
                                                : mosaic->renderSilentGrain (grain, t, midics, crossfadeLength);
                    ASSERT_TRUE (length >= 2 * crossfadeLength && length <= grainLength) << t << " " << midics;
                    ASSERT_TRUE (allFinite (grain));
                }
    }

    EXPECT_EQ (analyser.made[0]->getAnalysisState(), AudioMosaic::Failed);   // not audio
    EXPECT_EQ (analyser.made[1]->getAnalysisState(), AudioMosaic::Analysed);  // header only: silent
    EXPECT_EQ (analyser.made.getLast()->getAnalysisState(), AudioMosaic::Failed);
    tempFolder.deleteRecursively();
}
