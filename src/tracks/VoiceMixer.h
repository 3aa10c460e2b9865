#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Sums a list of audio sources, as juce::MixerAudioSource does, with a hand-over that suits a
    render thread: the first source renders straight into the block, every further one through a
    buffer sized at preparation and is added; with no source the block is cleared.

    The mixer never owns its sources. A source is prepared before it joins a prepared mixer and
    released when it leaves.

    Threads: addInputSource, removeInputSource, removeAllInputs, prepareToPlay and
    releaseResources are for the message thread; getNextAudioBlock for one render thread. The
    list is rebuilt outside the lock and only swapped inside it, so the render never waits on an
    allocation or a release; once a removal has returned, no block touches the removed source.
    The render allocates nothing.
*/
class VoiceMixer : public juce::AudioSource
{
public:
    VoiceMixer();
    ~VoiceMixer() override;

    /** Adds a source; nothing for null or for a source already in the mixer. */
    void addInputSource (juce::AudioSource* source);

    /** Takes a source out and releases it; nothing when it is not in the mixer. */
    void removeInputSource (juce::AudioSource* source);

    /** Takes every source out, releasing them when asked (a source that may already be deleted
        must not be released). */
    void removeAllInputs (bool releaseSources = false);

    int getNumInputs() const noexcept       { return inputs.size(); }
    bool contains (juce::AudioSource* source) const noexcept;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Renders the sources into channels 0 and 1 of the block's region (the blocks this mixer
        serves have two channels). Blocks longer than the prepared size are rendered in pieces. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

private:
    void swapInputs (juce::Array<juce::AudioSource*>& newInputs);
    void renderPiece (const juce::AudioSourceChannelInfo& piece);

    juce::Array<juce::AudioSource*> inputs;
    juce::CriticalSection renderLock;   // held by the render for a block, by a swap for a moment
    juce::CriticalSection changeLock;   // keeps changes of the list one at a time
    juce::AudioBuffer<float> voiceBuffer;
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceMixer)
};
