#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The mix of all tracks: every track's AudioTrack is an input, rendered once per block and
    summed. The first input renders the block in place; every further one renders a buffer of
    the mix's own and is added onto channels 0 and 1 of the block. With no input the block is
    left as it was.

    The mix never owns, releases or deletes its inputs (each belongs to its track graph).

    Threads: addInput, removeInput, removeAllInputs, prepareToPlay, releaseResources and reset are for the
    message thread, processBlock for one render thread, which holds the lock for the whole block.
    prepareToPlay and reset take only the lock of the list's changes while the inputs prepare or
    reset (which may allocate): their caller makes sure that no block renders meanwhile.
    The input list is rebuilt outside the lock and only swapped inside it, so the render never
    waits on an allocation, and a change never queues on the lock (render_lock); once a removal
    returns no block touches the removed inputs.
    processBlock allocates nothing: blocks longer than the prepared size are mixed in pieces.
*/
class MixTableAudio : public juce::AudioProcessorGraph
{
public:
    MixTableAudio();
    ~MixTableAudio() override;

    /** Appends an input; nothing for null or an input already in the mix. When the mix has a
        sample rate the input is prepared first, outside the lock. */
    void addInput (juce::AudioProcessor* input);

    /** Takes one input out of the mix, the others staying as they are; the input is neither
        released nor deleted. Nothing for an input that is not in the mix. */
    void removeInput (juce::AudioProcessor* input);

    /** Empties the list; the inputs are neither released nor deleted. */
    void removeAllInputs();

    int getNumInputs() const noexcept   { return inputs.size(); }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessorGraph::processBlock;

private:
    void mixPiece (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi);

    juce::Array<juce::AudioProcessor*> inputs;
    juce::CriticalSection lock;         // the render's, held for a whole block
    juce::CriticalSection changeLock;   // keeps changes of the list one at a time
    juce::AudioBuffer<float> trackBuffer;
    double currentSampleRate = 0.0;
    int expectedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixTableAudio)
};
