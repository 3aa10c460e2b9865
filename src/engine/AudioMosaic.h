#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "document/Envelope.h"
#include "engine/MosaicRegion.h"

#include <atomic>
#include <memory>

class AudioMosaicJob;

/** One sound file as the resynthesis plays it: the whole sample resampled to the analysis rate,
    with the results of its analysis (regions of one class of frames, and a pitch curve), shared
    by every gesture and voice that uses the sound (reference-counted).

    The constructor queues the analysis job on the given pool; the job publishes its progress
    through the atomic analysis state (None, Loading, Loaded, Analysed, or Failed when the file
    cannot be read). The sample, regions and curve are written only before the state becomes
    Analysed and are read-only afterwards, so the audio thread reads them without a lock once it
    has seen Analysed. When the analysis ends a change message is posted to the message thread;
    it reaches every listener registered by the time it is delivered (a listener that registers
    later must look at the state itself).

    Destroying the holder removes its job from the pool first (waiting for a running job, which
    stops promptly): the pool must still exist then.
*/
class AudioMosaic : public juce::ReferenceCountedObject,
                    public juce::ChangeBroadcaster,
                    private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioMosaic>;

    enum AnalysisState
    {
        None = 0,
        Loading = 1,
        Loaded = 2,
        Analysed = 3,
        Failed = 4
    };

    /** Takes ownership of `reader`, which may be null (a missing or unreadable file: the holder
        is Failed at once and queues nothing). `analysisRate` is the rate the sample is resampled
        to; when it is not above 0 the file's own rate is used. The analysis runs on `pool`.
    */
    AudioMosaic (const juce::String& name, std::unique_ptr<juce::AudioFormatReader> reader,
                 juce::ThreadPool& pool, double analysisRate);

    /** A holder of a sample already at `sampleRate`, in state Loaded, with no analysis job: for
        callers that fill the regions and curve themselves and then set the state. */
    AudioMosaic (const juce::String& name, const juce::AudioBuffer<float>& resampledSample, double sampleRate);

    ~AudioMosaic() override;

    int getAnalysisState() const noexcept { return analysisState.load(); }

    /** Publishes the analysis's progress; the regions and pitch curve must be complete before the
        state becomes Analysed. The change message that announces the end is the caller's to send.
    */
    void setAnalysisState (AnalysisState newState) noexcept { analysisState = newState; }
    bool isAnalysed() const noexcept { return getAnalysisState() == Analysed; }

    /** Once the state is Failed, a sentence for the user saying why; empty otherwise. */
    juce::String getFailureMessage() const { return getAnalysisState() == Failed ? failureMessage : juce::String(); }

    juce::String getName() const { return name; }

    /** The file's length in samples at its own rate (0 without a reader). */
    juce::int64 getLengthInSamples() const noexcept { return fileLength; }

    /** The file's own sample rate (0 without a reader). */
    double getFileSampleRate() const noexcept { return fileRate; }

    /** The rate the sample is resampled to, which the positions of the curve and regions refer to. */
    double getSampleRate() const noexcept { return analysisRate; }

    int getNumChannels() const noexcept { return channelCount; }

    /** The resampled sample; complete once the state is Loaded. */
    const juce::AudioBuffer<float>& getSample() const noexcept { return sample; }

    /** (sample position in the resampled sample, frequency in Hz), sorted by position. */
    Envelope<int, double>& getPitchCurve() noexcept { return pitchCurve; }
    const Envelope<int, double>& getPitchCurve() const noexcept { return pitchCurve; }

    /** The regions in sample order; the first holds the silent frame before the sample. */
    juce::OwnedArray<MosaicRegion>& getRegions() noexcept { return regions; }
    const juce::OwnedArray<MosaicRegion>& getRegions() const noexcept { return regions; }

    //==============================================================================
    /** The index of the region at local time t (0 ... 1 over the whole sample): the first region
        that ends at or after that position, else the last; -1 without regions. Audio thread safe.
    */
    int getRegionIndexAt (float t) const noexcept;

    /** How a pitched grain goes on from the one before it and follows the drawn pitch; the
        voice keeps it from one grain to the next. */
    struct GrainCourse
    {
        /** How fast the drawn pitch moves along the grain, in midics per grain frame: the grain's
            pitch is the one given at its first frame and moves on at this rate. */
        double midicsPerFrame = 0.0;

        /** In: where in the sample the grain before reads at the middle of this grain's rising
            crossfade, or below 0 when no grain sounds there. Out: where this grain reads at the
            middle of its falling crossfade (that is where the next grain's rising crossfade has
            its middle when the next grain starts one crossfade before this one ends), or below 0
            when it rendered no sound. */
        double joinPosition = -1.0;
    };

    /** Fills `grain` (at least two channels) with a stretch of the sample around local time t,
        resampled so that its pitch becomes `midics`, and returns the samples written: at least
        2 × crossfadeLength and at most the grain's length. The speed follows the sample's pitch
        curve and the drawn pitch's slope (`course`) along the grain. The grain's mark, the
        middle of its rising crossfade, is the place in the sample nearest its local time that
        repeats the waveform where the grain before it reads at that moment (`course`), so that
        the two overlap in phase whatever the timbre; without a grain before, it is an upward
        zero crossing. Where the curve's pitch is outside 20 ... 20000 Hz the whole grain is
        cleared. `outputRate` is the rate the grain is played at (0: the analysis rate), so a
        device running at another rate than the analysis still hears the drawn pitch. Reads
        nothing outside the sample and allocates nothing; several voices may render from one
        holder at once.
    */
    int renderPitchedGrain (juce::AudioBuffer<float>& grain, double t, double midics, int crossfadeLength,
                            double outputRate = 0.0, GrainCourse* course = nullptr) const noexcept;

    /** Clears the length a pitched grain would have had there and returns it (the whole grain
        where the curve's pitch is outside 20 ... 20000 Hz). */
    int renderSilentGrain (juce::AudioBuffer<float>& grain, double t, double midics, int crossfadeLength,
                           double outputRate = 0.0) const noexcept;

private:
    friend class AudioMosaicJob;

    struct GrainStart
    {
        int start = 0;      // where the grain's mark is wanted
        double ratio = 0.0; // sample frames read per grain frame
        int length = 0;     // grain frames
    };

    /** Where a grain at t is wanted and how long it is; false where the curve's pitch (or the
        resulting speed) is unusable. */
    bool findGrain (GrainStart& grainStart, int grainLength, double t, double midics, int crossfadeLength,
                    double outputRate, bool boundStartByEnd) const noexcept;

    /** The first upward zero crossing of channel 0 at or after `index`, never past the sample's
        last sample. */
    int upwardCrossingFrom (int index) const noexcept;

    /** The position between samples where channel 0 rises through zero just before `index` (an
        upward zero crossing), or `index` itself where it does not. */
    double zeroCrossingPosition (int index) const noexcept;

    /** The position within half a period of `wanted` where channel 0's waveform best repeats
        the period around `join` (the most correlated, between samples); below 0 where either
        lies too near the sample's ends to compare. */
    double matchingPosition (double join, int wanted, double period) const noexcept;

    /** Called by the job once every result is stored. */
    void publishAnalysed();

    /** Called by the job when the sound cannot be analysed; `reason` completes "The sound ...". */
    void publishFailure (const juce::String& reason);
    void handleAsyncUpdate() override;

    const juce::String name;
    juce::int64 fileLength = 0;
    double fileRate = 0.0;
    double analysisRate = 0.0;
    int channelCount = 0;
    juce::AudioBuffer<float> sample;
    Envelope<int, double> pitchCurve;
    juce::OwnedArray<MosaicRegion> regions;
    std::atomic<int> analysisState { None };
    std::unique_ptr<AudioMosaicJob> job;
    juce::ThreadPool* pool = nullptr;
    juce::String failureMessage;   // written before the state becomes Failed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMosaic)
};
