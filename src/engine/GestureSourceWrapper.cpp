#include "engine/GestureSourceWrapper.h"

#include "document/Gesture.h"

GestureSourceWrapper::GestureSourceWrapper (Gesture& g)
    : gesture (&g),
      gestureTree (g.getState()),
      voice (g),
      pitchCurve (g.getPitchEnvelope().getMode()),
      amplitudeCurve (g.getAmplitudeEnvelope().getMode())
{
    voice.setAudioMosaic (g.getAudioMosaic());
    copyFromGesture();

    // Edits reach the tree; curves filled from an analysis announce themselves.
    g.addComponentListener (this);
    gestureTree.addListener (this);
    g.getPitchEnvelope().addChangeListener (this);
    g.getAmplitudeEnvelope().addChangeListener (this);
}

GestureSourceWrapper::~GestureSourceWrapper()
{
    cancelPendingUpdate();
    gestureTree.removeListener (this);

    if (auto* g = gesture.get())
    {
        g->removeComponentListener (this);
        g->getPitchEnvelope().removeChangeListener (this);
        g->getAmplitudeEnvelope().removeChangeListener (this);
    }
}

void GestureSourceWrapper::copyFromGesture()
{
    auto* g = gesture.get();
    if (g == nullptr)
        return;

    pitchCurve.setPoints (g->getPitchEnvelope().getPoints());
    amplitudeCurve.setPoints (g->getAmplitudeEnvelope().getPoints());
    lowestPitch = g->getMinMidics();
    highestPitch = g->getMaxMidics();
    cueLength = g->getCueLength();
}

void GestureSourceWrapper::componentBeingDeleted (juce::Component&)
{
    // The gesture's members are already gone here; its length is all that the render needs to
    // fall silent.
    cueLength = 0.0;
}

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
    // Far beyond any gesture, but inside what a position can count.
    constexpr double longest = 1.0e15;
    const auto samples = cueLength.load() * sampleRate.load();
    return samples > 0.0 ? (juce::int64) juce::jmin (longest, samples) : 0;
}

void GestureSourceWrapper::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const auto length = getTotalLength();

    if (length < block.numSamples || length <= 0)
    {
        block.clearActiveBufferRegion();
        return;
    }

    auto localTime = (double) readPosition.load() / (double) length;

    // Without its curves the gesture has nothing to play yet (an empty curve reads as 20).
    if (pitchCurve.getNumPoints() == 0 || amplitudeCurve.getNumPoints() == 0)
        localTime = -1.0;

    const auto low = lowestPitch.load();
    const auto pitch = low + pitchCurve.getValueAt (localTime) * (highestPitch.load() - low);
    voice.setCueLength (cueLength.load());
    voice.setHandOver (pitch, amplitudeCurve.getValueAt (localTime), localTime);
    voice.getNextAudioBlock (block);

    readPosition += block.numSamples;
}
