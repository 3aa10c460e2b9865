/*
 * Sums the inputs and the block's scheduled voices. Adding and removing hold changeLock
 * throughout, work on a copy of the input list and exchange it in swapInputs, the one place where
 * they take renderLock. On the render side getNextAudioBlock cuts the block into pieces that fit
 * voiceBuffer, renderPiece walks the inputs and then the schedule, and renderSource decides
 * whether a source writes directly or is added.
 */
#include "tracks/VoiceMixer.h"

#include "tracks/RenderLock.h"

VoiceMixer::VoiceMixer() = default;

VoiceMixer::~VoiceMixer()
{
    // With the default argument no source is called, since some may already have been deleted.
    removeAllInputs();
}

bool VoiceMixer::contains (juce::AudioSource* source) const noexcept
{
    return scheduledSources.count (source) > 0 || inputs.contains (source);
}

void VoiceMixer::swapInputs (juce::Array<juce::AudioSource*>& newInputs)
{
    const render_lock::ScopedEditLock sl (renderLock);
    // The caller's array now holds the former list, so its memory is freed after the lock is let
    // go.
    inputs.swapWith (newInputs);
}

void VoiceMixer::addInputSource (juce::AudioSource* source)
{
    const juce::ScopedLock changing (changeLock);

    if (source == nullptr || contains (source))
        return;

    // A rate of 0 marks an unprepared mixer; the source is then prepared later, together with the
    // others, by prepareToPlay.
    if (sampleRate > 0.0)
        source->prepareToPlay (blockSize, sampleRate);

    auto newInputs = inputs;
    newInputs.add (source);
    swapInputs (newInputs);
}

void VoiceMixer::addScheduledSource (juce::AudioSource* source)
{
    const juce::ScopedLock changing (changeLock);

    // The insert is the lookup: a document of thousands of voices opens with one per voice.
    if (source == nullptr || inputs.contains (source) || ! scheduledSources.insert (source).second)
        return;

    if (sampleRate > 0.0)
        source->prepareToPlay (blockSize, sampleRate);
}

void VoiceMixer::removeInputSource (juce::AudioSource* source)
{
    const juce::ScopedLock changing (changeLock);

    if (source == nullptr)
        return;

    // Both add methods refuse a source found in either collection, so it is in one at most.
    // Leaving the scheduled set needs no swap, because the render does not read that set.
    if (scheduledSources.erase (source) == 0)
    {
        if (! inputs.contains (source))
            return;

        auto newInputs = inputs;
        newInputs.removeFirstMatchingValue (source);
        swapInputs (newInputs);
    }

    source->releaseResources();
}

void VoiceMixer::removeAllInputs (bool releaseSources)
{
    const juce::ScopedLock changing (changeLock);

    juce::Array<juce::AudioSource*> removed;
    // Swapping in an empty array empties the mixer and leaves the former inputs in removed, ready
    // to be released outside renderLock.
    swapInputs (removed);

    std::unordered_set<juce::AudioSource*> scheduled;
    scheduled.swap (scheduledSources);

    if (releaseSources)
    {
        for (auto* source : removed)
            source->releaseResources();
        for (auto* source : scheduled)
            source->releaseResources();
    }
}

void VoiceMixer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock changing (changeLock);

    voiceBuffer.setSize (2, juce::jmax (0, samplesPerBlockExpected));
    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;

    for (auto* source : inputs)
        source->prepareToPlay (samplesPerBlockExpected, newSampleRate);
    for (auto* source : scheduledSources)
        source->prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void VoiceMixer::releaseResources()
{
    const juce::ScopedLock changing (changeLock);

    for (auto* source : inputs)
        source->releaseResources();
    for (auto* source : scheduledSources)
        source->releaseResources();

    // An empty buffer makes getNextAudioBlock output silence. The sources stay listed, so the next
    // prepareToPlay prepares them again.
    voiceBuffer.setSize (2, 0);
    sampleRate = 0.0;
    blockSize = 0;
}

void VoiceMixer::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const render_lock::ScopedRenderLock sl (renderLock);

    const auto pieceLength = voiceBuffer.getNumSamples();

    // Before preparation the piece length is 0, with which the loop below would never advance.
    if ((inputs.isEmpty() && blockScheduleSize == 0) || pieceLength == 0)
    {
        block.clearActiveBufferRegion();
        return;
    }

    // A block of 1200 samples with a prepared size of 512 is rendered as 512, 512 and 176.
    for (int done = 0; done < block.numSamples; done += pieceLength)
        renderPiece ({ block.buffer, block.startSample + done, juce::jmin (pieceLength, block.numSamples - done) });
}

void VoiceMixer::renderPiece (const juce::AudioSourceChannelInfo& piece)
{
    bool first = true;

    for (auto* source : inputs)
    {
        renderSource (*source, piece, first);
        first = false;
    }

    // The flag carries over from the inputs: with none of them, the first scheduled voice writes
    // directly into the block.
    for (int i = 0; i < blockScheduleSize; ++i)
    {
        renderSource (*blockSchedule[i], piece, first);
        first = false;
    }
}

void VoiceMixer::renderSource (juce::AudioSource& source, const juce::AudioSourceChannelInfo& piece, bool first)
{
    if (first)
    {
        // A source replaces what its region held, so the first one needs no clearing beforehand; a
        // second one written this way would erase it.
        source.getNextAudioBlock (piece);
        return;
    }

    const juce::AudioSourceChannelInfo voiceBlock (&voiceBuffer, 0, piece.numSamples);
    source.getNextAudioBlock (voiceBlock);

    // A mono block takes just the left channel of the voice.
    const auto channels = juce::jmin (piece.buffer->getNumChannels(), voiceBuffer.getNumChannels());
    for (int channel = 0; channel < channels; ++channel)
        piece.buffer->addFrom (channel, piece.startSample, voiceBuffer, channel, 0, piece.numSamples);
}
