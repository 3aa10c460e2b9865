#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/GestureAudioSource.h"

#include <atomic>

/** The side bar's preview of a waveform or equation of the synthesis library: a voice of that
    sound held at one pitch for a couple of seconds, with the voices' own fades at both ends.

    Built on the message thread, which also compiles the equation (see getEquationError); the
    device thread only renders.
*/
class WaveformPreviewSource : public juce::PositionableAudioSource
{
public:
    /** `soundName` is the sound's path in its folder ("Basic/Saw.txt", "equation1.txt"), which
        names the basic waveforms; `equationText` is what an equation sound plays. */
    WaveformPreviewSource (const juce::String& soundName, const juce::String& equationText);

    /** Empty unless the equation failed to compile; then the parser's message. */
    const juce::String& getEquationError() const noexcept    { return voice.getEquationError(); }

    static constexpr double previewSeconds = 2.0;
    static constexpr double previewPitch = 60.0;   // midics: middle C

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void setNextReadPosition (juce::int64 newPosition) override  { readPosition = newPosition; }
    juce::int64 getNextReadPosition() const override             { return readPosition.load(); }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override                              { return false; }

private:
    GestureAudioSource voice;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<juce::int64> readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformPreviewSource)
};
