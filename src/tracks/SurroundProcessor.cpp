/*
 * Measures the channels of the incoming block, then adds a test tone to one of them. Two counters
 * drive this: channelHold counts down the samples for which a channel still counts as sounding,
 * and testToneSample counts up through one second of tone and rests at its end. prepareToPlay
 * sizes the lists, clears the holds and posts an asynchronous update, which lets an open editor
 * follow the new layout.
 */
#include "tracks/SurroundProcessor.h"

#include "tracks/SurroundEditor.h"

#include <cmath>

namespace
{
    // Shared by prepareToPlay, which parks the counter here, and processBlock, which ends the tone
    // here: at the same rate the two agree exactly and a parked counter yields no tone.
    int oneSecondOfSamples (double sampleRate)  { return (int) std::ceil (sampleRate); }
}

SurroundProcessor::SurroundProcessor()
    : BuiltInProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

SurroundProcessor::~SurroundProcessor()
{
    // An update posted by prepareToPlay must not be delivered to an object that is being
    // destroyed.
    cancelPendingUpdate();
}

void SurroundProcessor::prepareToPlay (double sampleRate, int)
{
    testChannel = 0;
    testToneSample = oneSecondOfSamples (sampleRate);  // at its end: no tone until a click

    const auto newCount = getChannelCountOfBus (true, 0);

    if (newCount != numWatchedChannels)
    {
        auto newHold = std::make_unique<std::atomic<int>[]> ((size_t) newCount);

        for (int i = 0; i < newCount; ++i)
            newHold[(size_t) i] = 0;

        channelHold = std::move (newHold);
        channelLevel.resize ((size_t) newCount, 0.0f);
        numWatchedChannels = newCount;
    }

    reset();
    triggerAsyncUpdate();
}

void SurroundProcessor::reset()
{
    for (int i = 0; i < numWatchedChannels; ++i)
        channelHold[(size_t) i] = 0;
}

void SurroundProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();
    const auto sampleRate = getSampleRate();
    const auto holdLength = (int) (sampleRate * 0.5);

    // A wrapper may hand on more channels than the lists have: watch only those.
    const auto watched = juce::jmin (buffer.getNumChannels(), numWatchedChannels);

    // The levels are taken before the tone is added, so the test tone does not light its own
    // button.
    for (int k = 0; k < watched; ++k)
    {
        const auto* samples = buffer.getReadPointer (k);
        auto level = channelLevel[(size_t) k];
        auto hold = channelHold[(size_t) k].load (std::memory_order_relaxed);

        for (int s = 0; s < numSamples; ++s)
        {
            // Smooths the signed sample, not its magnitude, so rapid alternation largely cancels
            // out. A steady 0.2 starting from zero gives 0.04, 0.072, 0.098, 0.118 and crosses the
            // threshold at the fourth sample.
            level = 0.8f * level + 0.2f * samples[s];

            if (std::abs (level) >= 0.1f)
                hold = holdLength;
        }

        // A NaN or infinity would feed back into the smoothing for good; zero lets the next block
        // start afresh.
        channelLevel[(size_t) k] = std::isfinite (level) ? level : 0.0f;
        channelHold[(size_t) k].store (juce::jmax (0, hold - numSamples), std::memory_order_relaxed);
    }

    // A click stores the channel before restarting the counter: read them the other way round.
    const auto firstToneSample = testToneSample.load();
    const auto channel = testChannel.load();
    // Near the end the tone fills part of a block: at 48000 Hz with the counter at 47900, a block
    // of 512 gets 100 samples. A parked counter gives 0.
    const auto fill = juce::jmin (numSamples, oneSecondOfSamples (sampleRate) - firstToneSample);

    if (channel < 0 || channel >= buffer.getNumChannels() || fill <= 0)
        return;

    const auto cyclesPerSample = (float) (440.0 / sampleRate);
    auto* samples = buffer.getWritePointer (channel);

    for (int i = 0; i < fill; ++i)
        samples[i] += std::sin ((float) (firstToneSample + i) * cyclesPerSample * juce::MathConstants<float>::twoPi);

    // A click during this block restarted the counter: keep the restart.
    auto expected = firstToneSample;
    testToneSample.compare_exchange_strong (expected, firstToneSample + fill);
}

void SurroundProcessor::selectTestChannel (int channelIndex)
{
    // The channel goes first: a render that sees the restarted counter then also sees the new
    // channel, and does not begin the tone on the former speaker.
    testChannel = channelIndex;
    testToneSample = 0;
}

bool SurroundProcessor::isChannelSounding (int channelIndex)
{
    return channelIndex >= 0 && channelIndex < numWatchedChannels
        && channelHold[(size_t) channelIndex].load (std::memory_order_relaxed) > 0;
}

juce::AudioProcessorEditor* SurroundProcessor::createEditor()
{
    return new SurroundEditor (*this);
}

void SurroundProcessor::handleAsyncUpdate()
{
    if (auto* editor = dynamic_cast<SurroundEditor*> (getActiveEditor()))
        editor->refreshLayout();
}

bool SurroundProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return ! input.isDiscreteLayout() && ! output.isDiscreteLayout() && mainLayoutsMatch (layouts);
}
