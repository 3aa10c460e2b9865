#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "document/Envelope.h"

#include <atomic>

/** One sound file as the resynthesis plays it: the sample and the results of its analysis,
    shared by every gesture and voice that uses the sound (reference-counted).

    The holder publishes its progress through an atomic analysis state; its pitch curve and
    sample are written only before the state becomes Analysed and are read-only afterwards.
    Until the background analysis exists, a holder built on a reader stays in state None and one
    built without a reader (missing or unreadable file) reports Failed.
*/
class AudioMosaic : public juce::ReferenceCountedObject,
                    public juce::ChangeBroadcaster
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

    /** Takes ownership of `reader`, which may be null. `analysisRate` is the rate the sample is
        resampled to; `pool` is where the analysis runs.
    */
    AudioMosaic (const juce::String& name, std::unique_ptr<juce::AudioFormatReader> reader,
                 juce::ThreadPool& pool, double analysisRate);
    ~AudioMosaic() override;

    int getAnalysisState() const noexcept { return analysisState.load(); }

    /** Publishes the analysis's progress; the pitch curve must be complete before the state
        becomes Analysed. The change message that announces the end is the caller's to send.
    */
    void setAnalysisState (AnalysisState newState) noexcept { analysisState = newState; }
    bool isAnalysed() const noexcept { return getAnalysisState() == Analysed; }

    juce::String getName() const { return name; }

    /** The file's length in samples at its own rate (0 without a reader). */
    juce::int64 getLengthInSamples() const noexcept { return fileLength; }

    /** The file's own sample rate (0 without a reader). */
    double getFileSampleRate() const noexcept { return fileRate; }

    /** The rate the sample is (to be) resampled to, which the pitch curve's positions refer to. */
    double getSampleRate() const noexcept { return analysisRate; }

    int getNumChannels() const noexcept { return channelCount; }

    /** (sample position in the resampled sample, frequency in Hz), sorted by position. */
    Envelope<int, double>& getPitchCurve() noexcept { return pitchCurve; }

private:
    const juce::String name;
    juce::int64 fileLength = 0;
    double fileRate = 0.0;
    const double analysisRate;
    int channelCount = 0;
    juce::AudioBuffer<float> sample;
    Envelope<int, double> pitchCurve;
    std::atomic<int> analysisState { None };
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::ThreadPool& pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMosaic)
};
