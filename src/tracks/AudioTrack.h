#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tracks/VoiceMixer.h"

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

    /** Adds a voice to the track's mix (a voice already there is mixed once) and to the source
        list, which records every call. Prepares a new voice when the track is prepared. */
    void addSource (juce::AudioSource* source);

    /** Takes the voice out of the mix (it is released, not deleted) and its first entry out of
        the source list. */
    void removeSource (juce::AudioSource* source);

    /** Takes every voice out of the mix and empties the source list. */
    void removeAllSources();

    /** Adds the first `numSamples` of a two-channel buffer onto channels 0 and 1 of `block` from
        `startSample`, or both channels at half gain onto a one-channel block. Allocates nothing.
    */
    static void addStereoOnto (juce::AudioBuffer<float>& block, int startSample,
                               const juce::AudioBuffer<float>& stereo, int numSamples) noexcept;

    /** The voices in the order they were added; message thread only. */
    const juce::Array<juce::AudioSource*>& getSources() const noexcept   { return sources; }

    /** The graph's audio input and output nodes, recorded by the track graph that builds them. */
    Node::Ptr audioInputNode, audioOutputNode;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Replaces the block with the sum of the track's voices, then runs the plug-in chain on it.
        A one-channel block gets the voices' two channels averaged. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessorGraph::processBlock;

private:
    void addVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    VoiceMixer sourceMixer;
    juce::AudioBuffer<float> voiceBuffer;
    juce::Array<juce::AudioSource*> sources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrack)
};
