#include "tracks/VoiceMixer.h"

VoiceMixer::VoiceMixer() = default;

VoiceMixer::~VoiceMixer()
{
    removeAllInputs();
}

bool VoiceMixer::contains (juce::AudioSource* source) const noexcept
{
    return inputs.contains (source);
}

void VoiceMixer::swapInputs (juce::Array<juce::AudioSource*>& newInputs)
{
    const juce::ScopedLock sl (renderLock);
    inputs.swapWith (newInputs);
}

void VoiceMixer::addInputSource (juce::AudioSource* source)
{
    const juce::ScopedLock changing (changeLock);

    if (source == nullptr || inputs.contains (source))
        return;

    if (sampleRate > 0.0)
        source->prepareToPlay (blockSize, sampleRate);

    auto newInputs = inputs;
    newInputs.add (source);
    swapInputs (newInputs);
}

void VoiceMixer::removeInputSource (juce::AudioSource* source)
{
    const juce::ScopedLock changing (changeLock);

    if (source == nullptr || ! inputs.contains (source))
        return;

    auto newInputs = inputs;
    newInputs.removeFirstMatchingValue (source);
    swapInputs (newInputs);

    source->releaseResources();
}

void VoiceMixer::removeAllInputs (bool releaseSources)
{
    const juce::ScopedLock changing (changeLock);

    juce::Array<juce::AudioSource*> removed;
    swapInputs (removed);

    if (releaseSources)
        for (auto* source : removed)
            source->releaseResources();
}

void VoiceMixer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock changing (changeLock);

    voiceBuffer.setSize (2, juce::jmax (0, samplesPerBlockExpected));
    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;

    for (auto* source : inputs)
        source->prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void VoiceMixer::releaseResources()
{
    const juce::ScopedLock changing (changeLock);

    for (auto* source : inputs)
        source->releaseResources();

    voiceBuffer.setSize (2, 0);
    sampleRate = 0.0;
    blockSize = 0;
}

void VoiceMixer::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const juce::ScopedLock sl (renderLock);

    const auto pieceLength = voiceBuffer.getNumSamples();

    if (inputs.isEmpty() || pieceLength == 0)
    {
        block.clearActiveBufferRegion();
        return;
    }

    for (int done = 0; done < block.numSamples; done += pieceLength)
        renderPiece ({ block.buffer, block.startSample + done, juce::jmin (pieceLength, block.numSamples - done) });
}

void VoiceMixer::renderPiece (const juce::AudioSourceChannelInfo& piece)
{
    inputs.getUnchecked (0)->getNextAudioBlock (piece);

    const juce::AudioSourceChannelInfo voiceBlock (&voiceBuffer, 0, piece.numSamples);
    const auto channels = juce::jmin (piece.buffer->getNumChannels(), voiceBuffer.getNumChannels());

    for (int i = 1; i < inputs.size(); ++i)
    {
        inputs.getUnchecked (i)->getNextAudioBlock (voiceBlock);

        for (int channel = 0; channel < channels; ++channel)
            piece.buffer->addFrom (channel, piece.startSample, voiceBuffer, channel, 0, piece.numSamples);
    }
}
