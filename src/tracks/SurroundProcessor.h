#pragma once

#include "tracks/BuiltInProcessor.h"
#include "tracks/ChannelClickListener.h"

#include <atomic>
#include <memory>
#include <vector>

/** The built-in "Surround PlugIn": a pass-through that watches which channels carry signal and
    plays a one-second 440 Hz test tone (amplitude 1) on a chosen channel, so that the user can
    check each speaker. Its editor shows one button per speaker.

    A channel counts as sounding for half a second after its smoothed level last reached 0.1.
    Threads: the render writes the levels and hold counts; the editor reads the hold counts and
    a click sets the test channel from the message thread, all through atomics. No parameters,
    no state.
*/
class SurroundProcessor : public BuiltInProcessor,
                          public ChannelClickListener,
                          private juce::AsyncUpdater
{
public:
    SurroundProcessor();
    ~SurroundProcessor() override;

    const juce::String getName() const override     { return "Surround PlugIn"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override                { reset(); }
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                 { return true; }

    void selectTestChannel (int channelIndex) override;
    bool isChannelSounding (int channelIndex) override;

protected:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    void handleAsyncUpdate() override;

    // One entry per channel of the input bus, sized only by prepareToPlay.
    std::unique_ptr<std::atomic<int>[]> channelHold;
    std::vector<float> channelLevel;
    int numWatchedChannels = 0;

    std::atomic<int> testChannel { 0 };
    std::atomic<int> testToneSample { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurroundProcessor)
};
