#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "document/Envelope.h"
#include "engine/MosaicRegion.h"
#include "engine/MosaicSegment.h"

#include <memory>
#include <vector>

class AudioMosaic;

/** The background analysis of one sound ("Analysis"): reads the whole file, resamples it to
    the holder's analysis rate, cuts it into frames, classes them (silent, attack, noisy,
    pitched), groups runs of one class into regions, tracks the pitch of the pitched regions with
    pYIN, builds the holder's pitch curve and publishes the state Analysed.

    It runs once, on one worker thread of the pool its holder queued it on. It looks at the
    pool's stop request between chunks of the file and between frames, so removing it from the
    pool ends it promptly; a job stopped after loading leaves its holder Loaded for good.

    The steps after loading are static and work on plain values, so they can be run and checked
    on their own.
*/
class AudioMosaicJob : public juce::ThreadPoolJob
{
public:
    using StopCheck = MosaicRegion::StopCheck;

    /** Analyses `holder`, which owns this job; owns `reader`, which may be null. */
    AudioMosaicJob (AudioMosaic& holder, std::unique_ptr<juce::AudioFormatReader> reader);
    ~AudioMosaicJob() override;

    JobStatus runJob() override;

    /** Reads the file into the holder's sample at the analysis rate; false, with the reason
        kept for the holder's failure message, when there is no reader, the file cannot be read
        or is too long, or the job was asked to stop. */
    bool loadSample();

    //==============================================================================
    static constexpr int frameLength = 1024;
    static constexpr int hopLength = 1024;
    static constexpr int minimumRun = 4;

    /** The frames of `sample` (a silent pre-roll frame first, the last one zero-padded), each
        described; empty when stopped early. `channelCount` is the holder's channel count. */
    static std::vector<MosaicSegment> segmentSample (const juce::AudioBuffer<float>& sample, int channelCount,
                                                     const StopCheck& shouldStop = {});

    /** Fills a frame's energy, zero-crossing measure and RMS, and its class from them. */
    static void describeSegment (MosaicSegment& segment, int channelCount);

    /** Gives runs of fewer than minimumRun frames the class of the last frame of the latest run
        longer than minimumRun (of the pre-roll frame before there is one). */
    static void smoothClasses (std::vector<MosaicSegment>& segments);

    /** Marks the rising-RMS start of every noisy run as Attack. */
    static void markAttacks (std::vector<MosaicSegment>& segments);

    /** Groups runs of one class into regions; the last frame always joins the last region. */
    static void buildRegions (std::vector<MosaicSegment>&& segments, juce::OwnedArray<MosaicRegion>& regions,
                              int channelCount, double analysisRate);

    /** Tracks every region's pitch list, then gives the regions that are not pitched the mean
        pitch of the first noisy region (or of the last region). False when stopped early. */
    static bool buildPitchLists (juce::OwnedArray<MosaicRegion>& regions, const StopCheck& shouldStop = {});

    /** Scales each pitched region's pitches so that they match, in the median over the region,
        the period over which channel 0 of `sample` repeats itself there. The grains are joined
        where the waveform repeats and resampled by the ratio of the drawn pitch to the curve's,
        so the pitch heard is the repetition's: a tracker that hears the partials of an
        inharmonic sound (a piano's are sharp) or a chorus of voices a few cents off would
        otherwise put the drawn note that far flat or sharp. The region's own course is kept. */
    static void tunePitchesToRepetition (juce::OwnedArray<MosaicRegion>& regions, const juce::AudioBuffer<float>& sample,
                                         double analysisRate);

    /** The curve of (sample position, Hz) from the regions' pitch lists; entries without a usable
        pitch (50 or 2000 Hz) take the previous usable value of their region, or the mean pitch
        of the next pitched region. A pitched region's pitches lie where the tracker heard them
        (MosaicRegion::heardAt), its first one is the tracker's own where the region kept it
        (MosaicRegion::firstTrackerPitch), and the entry at its start takes that first pitch. */
    static void buildPitchCurve (const juce::OwnedArray<MosaicRegion>& regions, Envelope<int, double>& curve);

private:
    void analyse();

    AudioMosaic& holder;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String loadFailure;   // why loadSample gave up

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMosaicJob)
};
