#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An audio device that only tells its rate and block size (one input, one output), for a device
    callback that a test or a benchmark drives by hand, block by block. */
struct StandInAudioDevice : juce::AudioIODevice
{
    explicit StandInAudioDevice (double rate, int blockSize = 512)
        : juce::AudioIODevice ("stand-in", "test"), sampleRate (rate), bufferSize (blockSize) {}

    juce::StringArray getOutputChannelNames() override { return { "out" }; }
    juce::StringArray getInputChannelNames() override { return { "in" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 16; }
    juce::BigInteger getActiveOutputChannels() const override { return 1; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double sampleRate;
    int bufferSize;
};
