#include "engine/SoundsPlayer.h"

SoundsPlayer::SoundsPlayer (juce::AudioDeviceManager& dm, juce::AudioPluginFormatManager& fm)
    : deviceManager (dm), formatManager (fm)
{
}

SoundsPlayer::~SoundsPlayer() = default;

void SoundsPlayer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
}

void SoundsPlayer::releaseResources()
{
}

void SoundsPlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    block.clearActiveBufferRegion();
}
