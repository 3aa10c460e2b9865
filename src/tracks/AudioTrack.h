#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tracks/VoiceMixer.h"

#include <atomic>
#include <list>
#include <unordered_map>
#include <vector>

/** The audio processor of one track: mixes the gesture voices assigned to the track into the
    block, then runs the track's plug-in chain (the nodes of this graph, between its audio input
    and audio output nodes) over it.

    The track never owns its voices: the sound player does. The chain's nodes are created,
    connected and restored by the track's AudioTrackGraph, which owns this object.

    Threads: voices are added and removed on the message thread while a render thread renders;
    after removeSource returns, no block touches the removed voice. processBlock allocates nothing
    for blocks up to the prepared size (the graph's own buffers want every block at that size).
*/
class AudioTrack : public juce::AudioProcessorGraph
{
public:
    AudioTrack();
    ~AudioTrack() override;

    /** Adds a voice to the track's mix, rendered in every block (a voice already there is mixed
        once), and to the source list, which records every call. Prepares a new voice when the
        track is prepared. */
    void addSource (juce::AudioSource* source);

    /** As addSource, for a voice rendered only in the blocks whose schedule names it (see
        setBlockSchedule): the engine's gesture voices. */
    void addScheduledSource (juce::AudioSource* source);

    /** The scheduled voices that sound in the next block; see VoiceMixer::setBlockSchedule.
        Render thread. */
    void setBlockSchedule (juce::AudioSource* const* voices, int count) noexcept   { sourceMixer.setBlockSchedule (voices, count); }

    /** Takes the voice out of the mix (it is released, not deleted) and its first entry out of
        the source list, in constant time. */
    void removeSource (juce::AudioSource* source);

    /** Takes every voice out of the mix and empties the source list. */
    void removeAllSources();

    /** Adds the first `numSamples` of a two-channel buffer onto channels 0 and 1 of `block` from
        `startSample`, or both channels at half gain onto a one-channel block. Allocates nothing.
    */
    static void addStereoOnto (juce::AudioBuffer<float>& block, int startSample,
                               const juce::AudioBuffer<float>& stereo, int numSamples) noexcept;

    /** The voices in the order they were added; message thread only. */
    juce::Array<juce::AudioSource*> getSources() const;

    /** The graph's audio input and output nodes, recorded by the track graph that builds them. */
    Node::Ptr audioInputNode, audioOutputNode;

    //==============================================================================
    /** While its chain is being built (a new track's, or one restored from a file) the track
        renders silence and leaves the graph alone. Each step of the building gives the graph a
        new render sequence, and the graph resizes its buffers in the first block that renders a
        new one: it would allocate and free in the render, block after block. Ending the building
        first has the graph take up its last sequence here (takeNewRenderSequence). A track is
        made with its chain built (empty). Message thread; the render reads the state. */
    void setChainBeingBuilt (bool beingBuilt);
    bool isChainBeingBuilt() const noexcept   { return chainBeingBuilt.load(); }

    /** A change of a chain that may be playing, as one step for the render: while one lives the
        track is silent as while its chain is being built, and when it goes the graph takes up the
        render sequence of the change here (takeNewRenderSequence), so that the render never sizes
        a new sequence's buffers itself. Within the building of the chain, or within another
        change, it does nothing of its own. The graph must be changed with synchronous updates
        only: an update left pending would build one more sequence after this has gone.
        Message thread. */
    class ScopedChainChange
    {
    public:
        explicit ScopedChainChange (AudioTrack& trackToChange)
            : track (trackToChange), outermost (! trackToChange.isChainBeingBuilt())
        {
            if (outermost)
                track.setChainBeingBuilt (true);
        }

        ~ScopedChainChange()
        {
            if (outermost)
                track.setChainBeingBuilt (false);
        }

    private:
        AudioTrack& track;
        const bool outermost;

        JUCE_DECLARE_NON_COPYABLE (ScopedChainChange)
    };

    /** Has the graph take up the render sequence its last change built and size its buffers for
        the prepared block, by rendering one silent block on this thread, so that the render's
        next block finds them ready. Nothing when the track is not prepared. Message thread; the
        caller makes sure that no block renders the track meanwhile (it is not in a mix, its chain
        is being built, or the mix's render lock is held). */
    void takeNewRenderSequence();

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Replaces the block with the sum of the track's voices, then runs the plug-in chain on it.
        A one-channel block gets the voices' two channels averaged. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessorGraph::processBlock;

private:
    void addVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void recordSource (juce::AudioSource* source);

    VoiceMixer sourceMixer;
    juce::AudioBuffer<float> voiceBuffer;
    std::atomic<bool> chainBeingBuilt { false }, renderingChain { false };

    // Every call of addSource in order, with the places of each voice's entries, so that a
    // removal finds its entry without searching a list of thousands.
    std::list<juce::AudioSource*> sources;
    std::unordered_map<juce::AudioSource*, std::vector<std::list<juce::AudioSource*>::iterator>> sourcePlaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrack)
};
