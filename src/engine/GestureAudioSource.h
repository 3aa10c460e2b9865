#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/AudioMosaic.h"
#include "engine/BlockedBiquad.h"
#include "engine/EquationParser.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

class Gesture;

/** The voice of one gesture: renders the gesture's oscillator (saw, sine, square or a custom
    equation of "x", the phase in 0..2π) one block at a time, at the pitch, amplitude and local
    time handed to it before every block.

    The local time is 0 at the gesture's start and 1 at its end; outside 0..1 the voice is silent
    apart from a fade-out tail of at most 64 samples. A new span starts with a ramp from 0, the
    first and last 1 % of the span fade in and out, and the block that reaches the gesture's last
    samples ramps to 0.

    Threads: the voice is made and prepared on the message thread; getNextAudioBlock runs on one
    render thread at a time. setHandOver, setCueLength, resetPlayback and clearFade may be called
    from any thread at any time: they only store atomics, which the render reads at the start of
    its next block. The render never allocates or throws; besides its filters' own locks and the
    lock of the sample's pitch curve, the only lock it takes is the one setAudioMosaic holds
    while it swaps a pointer.

    A sample gesture ("ResynthFromSampleV2") is resynthesised from its sound's analysed sample
    (setAudioMosaic): grains of 0.1 s around the local time's place in the sample, resampled to
    the drawn pitch (carried on at the drawing's rate along a glide), overlapped with 50 ms
    crossfades in a ring buffer (each grain starting where the sample repeats the waveform the
    one before plays at that moment, so the crossfades keep the phase) and high-passed at 50 Hz.
    It is silent until the sample is analysed, in stretches of the sample that are not pitched,
    and over the last four blocks before the end of the sample's pitch curve; each of those
    fades out once and stays silent. Its buffers are sized in
    prepareToPlay (only for sample gestures) and its render allocates nothing.
*/
class GestureAudioSource : public juce::AudioSource
{
public:
    enum WaveformKind
    {
        saw = 0,
        sine = 1,
        square = 2,
        equation = 3,
        none = 4
    };

    /** How the gesture's sound is made, from its synthesis method text. */
    enum class SynthMethod
    {
        oscillator,   // "BasicOscillator": synthesis and custom-equation sounds
        resynthesis,  // "ResynthFromSampleV2": samples
        unknown       // anything else: the voice stays silent
    };

    /** A voice for a sound given by its three texts: the synthesis method, the "OriginalFile"
        name (such as "Basic\Saw.txt") and the custom equation stored with the gesture (empty when
        none). An equation sound without a stored equation reads it from its file ("Basic\..."
        in the synthesis folder, anything else in "CustomEquations"), and plays "sin(x)" when
        that file does not exist. The equation is compiled here; when it does not compile the
        voice is silent and getEquationError() says why.
    */
    GestureAudioSource (const juce::String& synthMethod,
                        const juce::String& originalFile,
                        const std::string& synthExpression);

    /** The voice of a gesture: its sound's texts as above, and the gesture's length as it is now.
        The voice never reads the gesture again: whoever plays it hands it the length
        (setCueLength) with the other values of every block. Message thread.
    */
    explicit GestureAudioSource (Gesture& gesture);

    ~GestureAudioSource() override;

    //==============================================================================
    /** Stores the values for the next block: pitch in midics, linear amplitude, and local time
        (0..1 inside the gesture). Values that are not finite are ignored, and a local time that
        is not finite counts as outside the gesture.
    */
    void setHandOver (double pitch, double amplitude, double localTime) noexcept;

    /** The gesture's length in seconds, which times the end fade; a voice whose length is not
        above 0 is silent.
    */
    void setCueLength (double seconds) noexcept;

    /** Gives a sample gesture's voice the sound it plays; the previous one is released here, on
        the calling thread, never on the render thread. Message thread; waits for a block being
        rendered from the previous sound to finish. */
    void setAudioMosaic (AudioMosaic::Ptr newMosaic);
    AudioMosaic::Ptr getAudioMosaic() const;

    /** Starts afresh at the next block, as a new voice would: phase 0, no previous block, gain
        0, no grains left from before, and the first block's glide from where a new voice starts.
        For the start of playback and of an export, which must render the same piece the same
        way every time. */
    void resetPlayback() noexcept;

    /** Drops the fade-out tail: the next block starts from gain 0. For the stop of playback. */
    void clearFade() noexcept;

    //==============================================================================
    SynthMethod getSynthMethod() const noexcept          { return synthMethod; }
    WaveformKind getWaveformKind() const noexcept        { return waveformKind; }

    /** Empty unless the voice's equation failed to compile: then a sentence for the user. */
    const juce::String& getEquationError() const noexcept { return equationParser.getError(); }

    /** The waveform an "OriginalFile" name stands for; '\' and '/' both separate. */
    static WaveformKind waveformKindForName (const juce::String& originalFile);

    /** The equation text kept in an equation sound's file, or "sin(x)" when there is no such
        file. Message thread only (reads the file). */
    static std::string loadEquationText (const juce::String& originalFile);

    //==============================================================================
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

private:
    void applyPendingRequests() noexcept;
    void renderOscillatorInSpan (const juce::AudioSourceChannelInfo& block, double localTime,
                                 double lengthInSamples, bool onset);
    void renderOscillatorTail (const juce::AudioSourceChannelInfo& block);

    void prepareResynthesis (int samplesPerBlockExpected);
    void renderResynthesis (const juce::AudioSourceChannelInfo& block, double localTime, bool onset);

    /** Where a part of a block lies: the block's local time and drawn pitch, and how many frames
        after the block's start the part starts. */
    struct BlockPlace
    {
        double localTime = 0.0, midics = 0.0;
        int partOffset = 0;
    };

    void followDrawnPitch (double midics, int numSamples, bool onset) noexcept;
    void renderResynthesisPart (const AudioMosaic& mosaic, juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                const BlockPlace& place, float targetGain, bool onset);
    void renderResynthesisTail (const juce::AudioSourceChannelInfo& block);
    void addGrain (const AudioMosaic& mosaic, const BlockPlace& place, int available);
    void readRing (juce::AudioBuffer<float>& buffer, int start, int numSamples, float startGain, float endGain);
    enum class RingWrite { add, copy, clear };
    void writeIntoRing (int grainStart, int count, RingWrite how) noexcept;
    void restartRing() noexcept;
    int ringAvailable() const noexcept;

    void renderWaveform (const juce::AudioSourceChannelInfo& block, int numSamples, double frequencyStep,
                         float startGain, float gainStep) noexcept;

    /** Writes numSamples of the waveform, times 0.1 and a gain ramp, to the left and (when not
        null) right channel, advancing the phase and gliding the frequency by frequencyStep. */
    template <int Kind>
    void renderWave (float* left, float* right, int numSamples, double frequencyStep,
                     float startGain, float gainStep) noexcept;

    // Hand-over values, written by the player, read once per block.
    std::atomic<double> pitch { 60.0 };
    std::atomic<double> localTime { -1.0 };
    std::atomic<double> cueLength { 0.0 };
    std::atomic<float> amplitude { 1.0f };
    std::atomic<bool> playbackResetRequested { false }, fadeClearRequested { false };

    // Render state, owned by the render thread once prepared.
    double currentFrequency = 440.0;
    double startFrequency = 440.0;
    double sampleRate = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    float lastGain = 0.0f;
    float previousLocalTime = -1.0f;

    // The resynthesis path: a 50 Hz high-pass per channel, the analysed sample (swapped under
    // the lock, which the render holds for its block, and never released on the render thread),
    // the ring the grains are overlapped in, one grain, and the rising (channel 0) and falling
    // (channel 1) crossfade windows. Sized only for sample gestures.
    std::unique_ptr<std::array<BlockedBiquad, 2>> highPassFilters;   // a sample voice's only
    AudioMosaic::Ptr audioMosaic;
    mutable juce::SpinLock audioMosaicLock;
    juce::AudioBuffer<float> ringBuffer, grainBuffer, crossfadeWindows;
    int ringReadPosition = 0, ringWritePosition = 0;
    double grainJoin = -1.0;   // where the last grain reads at the middle of its tail; < 0: none
    double previousMidics = 0.0, previousMidicsPerFrame = 0.0, midicsPerFrame = 0.0;   // how the drawn pitch moves
    int previousBlockLength = 0;   // 0: no block since the start
    int largestPart = 0;   // samples rendered at once; a longer block is rendered in parts
    int ringChannels = 2;  // 1 for a mono sample, whose second channel is a copy of the first

    SynthMethod synthMethod = SynthMethod::unknown;
    WaveformKind waveformKind = none;
    EquationParser equationParser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureAudioSource)
};
