#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <unordered_set>

/** Sums a list of audio sources, as juce::MixerAudioSource does, with a hand-over that suits a
    render thread: the first source renders straight into the block, every further one through a
    buffer sized at preparation and is added; with no source the block is cleared.

    Sources are of two kinds. An input source renders in every block. A scheduled source (a
    gesture's voice, of which a piece may hold thousands, most of them silent at any moment)
    renders only in the blocks whose schedule names it: the engine, which knows which voices
    sound, hands that list over before each block (setBlockSchedule). The mixer itself then
    never looks at the silent ones.

    The mixer never owns its sources. A source is prepared before it joins a prepared mixer and
    released when it leaves.

    Threads: adding, removing, prepareToPlay and releaseResources are for the message thread;
    getNextAudioBlock and setBlockSchedule for one render thread. The input list is rebuilt
    outside the lock and only swapped inside it, so the render never waits on an allocation or a
    release, and a change never queues on the lock (render_lock); once a removal has returned, no
    block touches the removed input. Scheduled sources are only counted here (in constant time):
    the render reaches them through the block's schedule alone, which its caller keeps in step
    with its own removals. The render allocates nothing.
*/
class VoiceMixer : public juce::AudioSource
{
public:
    VoiceMixer();
    ~VoiceMixer() override;

    /** Adds a source rendered in every block; nothing for null or for a source already in the
        mixer. */
    void addInputSource (juce::AudioSource* source);

    /** Adds a source rendered only in the blocks whose schedule names it; nothing for null or for
        a source already in the mixer. */
    void addScheduledSource (juce::AudioSource* source);

    /** Takes a source of either kind out and releases it; nothing when it is not in the mixer. */
    void removeInputSource (juce::AudioSource* source);

    /** Takes every source out, releasing them when asked (a source that may already be deleted
        must not be released). */
    void removeAllInputs (bool releaseSources = false);

    int getNumInputs() const noexcept       { return inputs.size() + (int) scheduledSources.size(); }
    bool contains (juce::AudioSource* source) const noexcept;

    /** The scheduled sources the next getNextAudioBlock renders besides the inputs; the list
        must stay valid until that block is rendered, and is used for that block only. Render
        thread. */
    void setBlockSchedule (juce::AudioSource* const* sources, int count) noexcept
    {
        blockSchedule = sources;
        blockScheduleSize = sources != nullptr ? count : 0;
    }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Renders the sources into channels 0 and 1 of the block's region (the blocks this mixer
        serves have two channels). Blocks longer than the prepared size are rendered in pieces. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

private:
    void swapInputs (juce::Array<juce::AudioSource*>& newInputs);
    void renderPiece (const juce::AudioSourceChannelInfo& piece);
    void renderSource (juce::AudioSource& source, const juce::AudioSourceChannelInfo& piece, bool first);

    juce::Array<juce::AudioSource*> inputs;
    std::unordered_set<juce::AudioSource*> scheduledSources;   // message thread only
    juce::AudioSource* const* blockSchedule = nullptr;          // render thread only
    int blockScheduleSize = 0;
    juce::CriticalSection renderLock;   // held by the render for a block, by a swap for a moment
    juce::CriticalSection changeLock;   // keeps changes of the list one at a time
    juce::AudioBuffer<float> voiceBuffer;
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceMixer)
};
