#include "tracks/AudioTrack.h"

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
    sources.add (source);
}

void AudioTrack::removeSource (juce::AudioSource* source)
{
    sourceMixer.removeInputSource (source);
    sources.removeFirstMatchingValue (source);
}

void AudioTrack::removeAllSources()
{
    sourceMixer.removeAllInputs (true);
    sources.clear();
    sources.minimiseStorageOverheads();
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
    buffer.clear();

    // Longer blocks than prepared are mixed in pieces of the voice buffer's size.
    const auto pieceLength = voiceBuffer.getNumSamples();

    if (pieceLength > 0)
        for (int done = 0; done < buffer.getNumSamples(); done += pieceLength)
            addVoices (buffer, done, juce::jmin (pieceLength, buffer.getNumSamples() - done));

    juce::AudioProcessorGraph::processBlock (buffer, midi);
}

void AudioTrack::addVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A mix that is flagged silent (no voice, or only voices outside their spans over a whole
    // buffer) is skipped by addFrom.
    sourceMixer.getNextAudioBlock ({ &voiceBuffer, 0, numSamples });

    switch (buffer.getNumChannels())
    {
        case 0:
            break;

        case 1:
            buffer.addFrom (0, startSample, voiceBuffer, 0, 0, numSamples, 0.5f);
            buffer.addFrom (0, startSample, voiceBuffer, 1, 0, numSamples, 0.5f);
            break;

        default:
            buffer.addFrom (0, startSample, voiceBuffer, 0, 0, numSamples);
            buffer.addFrom (1, startSample, voiceBuffer, 1, 0, numSamples);
            break;
    }
}
