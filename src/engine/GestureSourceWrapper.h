#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/GestureAudioSource.h"

#include <atomic>

class Gesture;

/** Plays one gesture on its own, from its start to its end, outside the tracks, their plug-in
    chains and the transport: the side bar's preview. It holds a voice of its own for the gesture
    and hands it the gesture's pitch and amplitude at its own read position (no mute, no
    polyphony), like any positionable source.

    A gesture shorter than one block is never heard. Past the end the voice plays its short
    fade-out and then silence; moving the read position back replays the gesture.

    Threads: built on the message thread; getNextAudioBlock runs on the device thread. The
    gesture must outlive the preview's use of it: whoever plays the preview takes it off its
    player before the gesture is deleted.
*/
class GestureSourceWrapper : public juce::PositionableAudioSource
{
public:
    /** A preview of `gesture`; a sample gesture's voice gets the gesture's analysed sample. */
    explicit GestureSourceWrapper (Gesture& gesture);
    ~GestureSourceWrapper() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    void setNextReadPosition (juce::int64 newPosition) override    { readPosition = newPosition; }
    juce::int64 getNextReadPosition() const override               { return readPosition.load(); }

    /** The gesture's length in samples, 0 once the gesture is gone. */
    juce::int64 getTotalLength() const override;
    bool isLooping() const override                                { return false; }

    GestureAudioSource& getVoice() noexcept                        { return voice; }

private:
    juce::WeakReference<Gesture> gesture;
    GestureAudioSource voice;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<juce::int64> readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSourceWrapper)
};
