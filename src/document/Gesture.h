#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/Envelope.h"
#include "document/DocumentNames.h"
#include "engine/AudioMosaic.h"

#include <atomic>
#include <string>

/** One drawn sound event and its component on the canvas: a span of project time, a pitch range
    in midics, pitch and amplitude curves over gesture-local time 0..1, and the sound it plays.

    Its "Gesture" tree in the document is the saved truth; the members mirror it for the canvas
    and the audio thread (the times and the pitch range are atomics the audio thread reads).
*/
class Gesture : public juce::Component
{
public:
    /** A gesture read from a "Gesture" tree; a tree without "UUID" gets a random identity. */
    explicit Gesture (const juce::ValueTree& gestureTree);
    ~Gesture() override;

    juce::Uuid getUuid() const noexcept { return uuid; }

    /** The identity as the document writes it: 32 lower-case hexadecimal digits. */
    juce::String getUuidText() const { return uuid.toString(); }

    juce::ValueTree getState() const { return state; }

    juce::String getSynthMethod() const { return synthMethod; }
    std::string getSynthExpression() const { return synthExpression; }
    juce::String getOriginalFile() const { return state.getProperty (IDs::OriginalFile).toString(); }
    juce::String getDisplayName() const;

    double getCueTime() const noexcept { return cueTime.load(); }
    double getCueLength() const noexcept { return cueLength.load(); }
    double getMinMidics() const noexcept { return minMidics.load(); }
    double getMaxMidics() const noexcept { return maxMidics.load(); }

    Envelope<double, double>& getPitchEnvelope() noexcept { return pitchEnvelope; }
    Envelope<double, double>& getAmplitudeEnvelope() noexcept { return amplitudeEnvelope; }

    int getAssignedTrackIndex() const noexcept { return assignedTrack.load(); }
    void setAssignedTrackIndex (int index) noexcept { assignedTrack = index; }

    AudioMosaic::Ptr getAudioMosaic() const { return audioMosaic; }

    /** The "UUID" of a gesture tree, empty when it has none. */
    static juce::String getGestureTreeUuid (const juce::ValueTree& gestureTree);

private:
    juce::ValueTree state;
    juce::Uuid uuid;
    std::atomic<double> cueTime { 0.0 }, cueLength { 0.0 }, minMidics { 0.0 }, maxMidics { 0.0 };
    Envelope<double, double> pitchEnvelope { Envelope<double, double>::linearMode };
    Envelope<double, double> amplitudeEnvelope { Envelope<double, double>::linearMode };
    AudioMosaic::Ptr audioMosaic;
    juce::String synthMethod;
    std::string synthExpression;
    std::atomic<int> assignedTrack { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Gesture)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Gesture)
};
