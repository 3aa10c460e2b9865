/*
 * Renders a preview by handing one voice its pitch and its progress through a fixed length before
 * each block. The length depends on the sample rate, so prepareToPlay has to run first.
 */
#include "app/WaveformPreviewSource.h"

WaveformPreviewSource::WaveformPreviewSource (const juce::String& soundName, const juce::String& equationText)
    : voice ("BasicOscillator", soundName, equationText.toStdString())
{
    voice.setCueLength (previewSeconds);
}

void WaveformPreviewSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    sampleRate = newSampleRate;
    voice.prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void WaveformPreviewSource::releaseResources()
{
    voice.releaseResources();
}

juce::int64 WaveformPreviewSource::getTotalLength() const
{
    return (juce::int64) (previewSeconds * sampleRate.load());
}

void WaveformPreviewSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const auto length = getTotalLength();
    // The length is zero until a sample rate is stored; silence here avoids dividing by it below.
    if (length <= 0)
    {
        block.clearActiveBufferRegion();
        return;
    }

    // At 48000 Hz the length is 96000, so a block starting at 24000 hands over 0.25.
    voice.setHandOver (previewPitch, 1.0, (double) readPosition.load() / (double) length);
    voice.getNextAudioBlock (block);
    readPosition += block.numSamples;
}
