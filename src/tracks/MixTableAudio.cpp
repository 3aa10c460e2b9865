#include "tracks/MixTableAudio.h"

#include "tracks/AudioTrack.h"
#include "tracks/RenderLock.h"

namespace
{
/** A track's graph takes up the sequence its preparation built, here rather than in the render's
    next block (see AudioTrack::takeNewRenderSequence). Only while no block renders it. */
void takeNewRenderSequence (juce::AudioProcessor* input)
{
    if (auto* track = dynamic_cast<AudioTrack*> (input); track != nullptr && ! track->isChainBeingBuilt())
        track->takeNewRenderSequence();
}
} // namespace

MixTableAudio::MixTableAudio() = default;

MixTableAudio::~MixTableAudio()
{
    removeAllInputs();
}

void MixTableAudio::addInput (juce::AudioProcessor* input)
{
    const juce::ScopedLock changing (changeLock);

    if (input == nullptr || inputs.contains (input))
        return;

    double sampleRate;
    int preparedSize;

    {
        const render_lock::ScopedEditLock sl (lock);
        sampleRate = currentSampleRate;
        preparedSize = expectedBlockSize;
    }

    if (sampleRate > 0.0)
    {
        input->prepareToPlay (sampleRate, preparedSize);
        takeNewRenderSequence (input);   // not in the list yet: no block renders it
    }

    auto newInputs = inputs;
    newInputs.add (input);

    const render_lock::ScopedEditLock sl (lock);
    inputs.swapWith (newInputs);
}

void MixTableAudio::removeInput (juce::AudioProcessor* input)
{
    const juce::ScopedLock changing (changeLock);

    if (! inputs.contains (input))
        return;

    auto newInputs = inputs;
    newInputs.removeFirstMatchingValue (input);

    const render_lock::ScopedEditLock sl (lock);
    inputs.swapWith (newInputs);
}

void MixTableAudio::removeAllInputs()
{
    const juce::ScopedLock changing (changeLock);
    juce::Array<juce::AudioProcessor*> none;

    const render_lock::ScopedEditLock sl (lock);
    inputs.swapWith (none);
}

void MixTableAudio::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::ScopedLock changing (changeLock);

    // Preparing allocates: the inputs and the new buffer are made ready outside the render's
    // lock (the caller makes sure no block renders the inputs meanwhile), and only the buffer and
    // the sizes the render reads are swapped under it.
    for (int i = inputs.size(); --i >= 0;)
    {
        inputs.getUnchecked (i)->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
        takeNewRenderSequence (inputs.getUnchecked (i));
    }

    juce::AudioBuffer<float> preparedBuffer (2, juce::jmax (0, maximumExpectedSamplesPerBlock));
    {
        const render_lock::ScopedEditLock sl (lock);
        std::swap (trackBuffer, preparedBuffer);
        currentSampleRate = sampleRate;
        expectedBlockSize = maximumExpectedSamplesPerBlock;
    }
    // `preparedBuffer` holds the old buffer, freed here.
}

void MixTableAudio::releaseResources()
{
    const juce::ScopedLock changing (changeLock);
    const render_lock::ScopedEditLock sl (lock);

    for (int i = inputs.size(); --i >= 0;)
        inputs.getUnchecked (i)->releaseResources();

    trackBuffer.setSize (2, 0);
    currentSampleRate = 0.0;
    expectedBlockSize = 0;
}

void MixTableAudio::reset()
{
    // Not under the render's lock: a plug-in's reset may allocate, and the caller makes sure no
    // block renders meanwhile.
    const juce::ScopedLock changing (changeLock);

    for (int i = inputs.size(); --i >= 0;)
        inputs.getUnchecked (i)->reset();
}

void MixTableAudio::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const render_lock::ScopedRenderLock sl (lock);

    const auto numSamples = buffer.getNumSamples();

    if (inputs.isEmpty() || buffer.getNumChannels() == 0)
        return;

    if (numSamples <= expectedBlockSize || expectedBlockSize == 0)
    {
        mixPiece (buffer, midi);
        return;
    }

    // A block longer than prepared: the tracks' buffers hold only the prepared size.
    for (int done = 0; done < numSamples; done += expectedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        done, juce::jmin (expectedBlockSize, numSamples - done));
        mixPiece (piece, midi);
    }
}

void MixTableAudio::mixPiece (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi)
{
    inputs.getUnchecked (0)->processBlock (piece, midi);

    const auto numSamples = piece.getNumSamples();

    if (inputs.size() < 2 || numSamples > trackBuffer.getNumSamples())
        return;

    // The later tracks render a view of the mix's buffer exactly as long as the block, with as
    // many of its two channels as the block has, so that they advance in step with the first.
    const auto channels = juce::jmin (2, piece.getNumChannels());
    juce::AudioBuffer<float> track (trackBuffer.getArrayOfWritePointers(), channels, numSamples);

    for (int i = 1; i < inputs.size(); ++i)
    {
        inputs.getUnchecked (i)->processBlock (track, midi);

        for (int channel = 0; channel < channels; ++channel)
            piece.addFrom (channel, 0, track, channel, 0, numSamples);
    }
}
