#include "tracks/AudioTrack.h"

#include <thread>

AudioTrack::AudioTrack() = default;

AudioTrack::~AudioTrack()
{
    removeAllSources();
}

void AudioTrack::addSource (juce::AudioSource* source)
{
    if (source == nullptr)
        return;

    sourceMixer.addInputSource (source);
    recordSource (source);
}

void AudioTrack::addScheduledSource (juce::AudioSource* source)
{
    if (source == nullptr)
        return;

    sourceMixer.addScheduledSource (source);
    recordSource (source);
}

void AudioTrack::recordSource (juce::AudioSource* source)
{
    sourcePlaces[source].push_back (sources.insert (sources.end(), source));
}

void AudioTrack::removeSource (juce::AudioSource* source)
{
    sourceMixer.removeInputSource (source);

    if (const auto found = sourcePlaces.find (source); found != sourcePlaces.end())
    {
        auto& places = found->second;
        sources.erase (places.front());
        places.erase (places.begin());

        if (places.empty())
            sourcePlaces.erase (found);
    }
}

void AudioTrack::removeAllSources()
{
    sourceMixer.removeAllInputs (true);
    sources.clear();
    sourcePlaces.clear();
}

juce::Array<juce::AudioSource*> AudioTrack::getSources() const
{
    juce::Array<juce::AudioSource*> list;
    list.ensureStorageAllocated ((int) sources.size());
    for (auto* source : sources)
        list.add (source);
    return list;
}

void AudioTrack::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Two channels, whatever the blocks bring: the voices write channels 0 and 1.
    voiceBuffer.setSize (2, maximumExpectedSamplesPerBlock);
    sourceMixer.prepareToPlay (maximumExpectedSamplesPerBlock, sampleRate);
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void AudioTrack::releaseResources()
{
    voiceBuffer.setSize (2, 0);
    sourceMixer.releaseResources();
    juce::AudioProcessorGraph::releaseResources();
}

void AudioTrack::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Longer blocks than prepared are mixed in pieces of the voice buffer's size.
    const auto pieceLength = voiceBuffer.getNumSamples();
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() == 2 && numSamples <= pieceLength)
    {
        // A stereo block the voice buffer could hold: the voices are mixed straight into it,
        // which writes (or clears) all of it, with the very samples that adding them would give.
        sourceMixer.getNextAudioBlock ({ &buffer, 0, numSamples });
    }
    else
    {
        buffer.clear();

        if (pieceLength > 0)
            for (int done = 0; done < numSamples; done += pieceLength)
                addVoices (buffer, done, juce::jmin (pieceLength, numSamples - done));
    }

    // A chain being built sounds as no chain: silence (the voices still advance). The flag is
    // raised before the state is read, so that the start of a building can wait for this block.
    renderingChain.store (true);
    if (chainBeingBuilt.load())
    {
        renderingChain.store (false);
        buffer.clear();
        midi.clear();
        return;
    }

    juce::AudioProcessorGraph::processBlock (buffer, midi);
    renderingChain.store (false, std::memory_order_release);
}

void AudioTrack::setChainBeingBuilt (bool beingBuilt)
{
    if (beingBuilt)
    {
        // A block that began before it saw this state is let finish with the graph: from here on
        // no block touches it. (Sequentially consistent: either that block sees the state, or this
        // sees the block.)
        chainBeingBuilt.store (true);
        while (renderingChain.load())
            std::this_thread::yield();
        return;
    }

    takeNewRenderSequence();
    chainBeingBuilt.store (false);
}

void AudioTrack::takeNewRenderSequence()
{
    // Prepared: the voice buffer has the prepared length (and none once released).
    const auto blockSize = voiceBuffer.getNumSamples();
    if (blockSize <= 0 || getSampleRate() <= 0.0)
        return;

    // The render hands the graph two channels of the prepared length: the graph sizes its output
    // buffer to exactly that (see AudioProcessorGraph's perform).
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer noMidi;
    juce::AudioProcessorGraph::processBlock (silence, noMidi);
}

void AudioTrack::addVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A mix that is flagged silent (no voice, or only voices outside their spans over a whole
    // buffer) is skipped by addFrom.
    sourceMixer.getNextAudioBlock ({ &voiceBuffer, 0, numSamples });
    addStereoOnto (buffer, startSample, voiceBuffer, numSamples);
}

void AudioTrack::addStereoOnto (juce::AudioBuffer<float>& block, int startSample,
                                const juce::AudioBuffer<float>& stereo, int numSamples) noexcept
{
    switch (block.getNumChannels())
    {
        case 0:
            break;

        case 1:
            block.addFrom (0, startSample, stereo, 0, 0, numSamples, 0.5f);
            block.addFrom (0, startSample, stereo, 1, 0, numSamples, 0.5f);
            break;

        default:
            block.addFrom (0, startSample, stereo, 0, 0, numSamples);
            block.addFrom (1, startSample, stereo, 1, 0, numSamples);
            break;
    }
}
