#pragma once

#include "tracks/BuiltInProcessor.h"

#include <atomic>

/** The built-in gate ("NoiseGate"): the main signal passes only while a smoothed level of its
    key has reached "Threshold" within the last second, and is silenced otherwise.

    The level follows level = mean × (1 − alpha) + alpha × level per sample, where mean is the
    signed mean of the key's channels. The key is the side-chain input when that input is
    connected, and the gate's own main input otherwise, so that a gate whose side chain nothing
    feeds (the usual case in a track) gates on the track's own signal instead of muting it.

    Buses: stereo main input, stereo main output, stereo "Sidechain" input, all active. Its
    state is the threshold then alpha, each a 32-bit little-endian float.
*/
class NoiseGate : public BuiltInProcessor
{
public:
    NoiseGate();
    ~NoiseGate() override;

    const juce::String getName() const override     { return "NoiseGate"; }

    /** Whether something feeds the side-chain input; told by whoever wires the gate's graph.
        Any thread. */
    void setSideChainConnected (bool isConnected) noexcept  { sideChainConnected = isConnected; }
    bool isSideChainConnected() const noexcept              { return sideChainConnected; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                 { return true; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioParameterFloat& getThresholdParameter() noexcept { return *threshold; }
    juce::AudioParameterFloat& getAlphaParameter() noexcept     { return *alpha; }

protected:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    juce::AudioParameterFloat* threshold = nullptr;  // owned by the parameter list
    juce::AudioParameterFloat* alpha = nullptr;
    std::atomic<bool> sideChainConnected { false };

    float smoothedLevel = 0.0f;
    int holdCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseGate)
};
