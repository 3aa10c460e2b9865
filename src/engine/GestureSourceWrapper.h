#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "document/Envelope.h"
#include "engine/GestureAudioSource.h"

#include <atomic>

class Gesture;

/** Plays one gesture on its own, from its start to its end, outside the tracks, their plug-in
    chains and the transport: the side bar's preview. It holds a voice of its own for the gesture
    and hands it the gesture's pitch and amplitude at its own read position (no mute, no
    polyphony), like any positionable source.

    A gesture shorter than one block, or without its pitch or amplitude curve, is never heard.
    Past the end the voice plays its short fade-out and then silence; moving the read position
    back replays the gesture. Once the gesture is deleted the preview is silent.

    Threads: built, listening and deleted on the message thread; getNextAudioBlock runs on the
    device thread. The render never reads the gesture: the preview keeps copies of its length,
    pitch range and curves, which the message thread brings up to date after every change of the
    gesture, and forgets the gesture when it is deleted.
*/
class GestureSourceWrapper : public juce::PositionableAudioSource,
                             private juce::ComponentListener,
                             private juce::ValueTree::Listener,
                             private juce::ChangeListener,
                             private juce::AsyncUpdater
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
    void copyFromGesture();

    void componentBeingDeleted (juce::Component&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override               { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override        { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                { triggerAsyncUpdate(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override                      { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override                                                    { copyFromGesture(); }

    // Message thread only.
    juce::WeakReference<Gesture> gesture;
    juce::ValueTree gestureTree;

    // What the render reads: the voice and the copies of the gesture.
    GestureAudioSource voice;
    Envelope<double, double> pitchCurve, amplitudeCurve;
    std::atomic<double> cueLength { 0.0 }, lowestPitch { 0.0 }, highestPitch { 0.0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<juce::int64> readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSourceWrapper)
};
