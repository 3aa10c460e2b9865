#include "engine/GestureSourceWrapper.h"

#include "document/Gesture.h"

GestureSourceWrapper::GestureSourceWrapper (Gesture& g)
    : gesture (&g), voice (g)
{
    voice.setAudioMosaic (g.getAudioMosaic());
}

GestureSourceWrapper::~GestureSourceWrapper() = default;

void GestureSourceWrapper::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    sampleRate = newSampleRate;
    voice.prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void GestureSourceWrapper::releaseResources()
{
    voice.releaseResources();
}

juce::int64 GestureSourceWrapper::getTotalLength() const
{
    const auto* g = gesture.get();
    return g != nullptr ? (juce::int64) (g->getCueLength() * sampleRate.load()) : 0;
}

void GestureSourceWrapper::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const auto length = getTotalLength();
    const auto* g = gesture.get();

    if (g == nullptr || length < block.numSamples || length <= 0)
    {
        block.clearActiveBufferRegion();
        return;
    }

    const auto localTime = (double) readPosition.load() / (double) length;
    const auto amplitude = g->getAmplitudeAt (localTime);
    voice.setHandOver (g->getPitchAt (localTime), amplitude, localTime);
    voice.getNextAudioBlock (block);

    readPosition += block.numSamples;
}
