#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tracks/AudioTrack.h"
#include "tracks/BuiltInProcessor.h"

/** Test doubles for the track and mix graphs: sources and processors whose output is known,
    which count how often they are prepared and released, and which can write a running sample
    count so that skipped or repeated samples show. */
namespace track_doubles
{
/** Writes `value` into every channel of its region, or the running sample count when counting. */
struct KnownSource : public juce::AudioSource
{
    explicit KnownSource (float v = 0.25f, bool countSamples = false) : value (v), counting (countSamples) {}

    void prepareToPlay (int, double) override   { ++prepared; }
    void releaseResources() override            { ++released; }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override
    {
        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto v = counting ? (float) position++ : value;
            for (int ch = 0; ch < block.buffer->getNumChannels(); ++ch)
                block.buffer->setSample (ch, block.startSample + i, v);
        }
    }

    float value;
    bool counting;
    long position = 0;
    int prepared = 0, released = 0;
};

/** A processor that replaces its block as a KnownSource would. */
struct KnownProcessor : public BuiltInProcessor
{
    explicit KnownProcessor (float v = 0.25f, bool countSamples = false) : source (v, countSamples) {}

    const juce::String getName() const override             { return "Known"; }
    void prepareToPlay (double, int) override               { ++source.prepared; }
    void releaseResources() override                        { ++source.released; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    bool hasEditor() const override                         { return false; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        source.getNextAudioBlock ({ &buffer, 0, buffer.getNumSamples() });
    }
    using juce::AudioProcessor::processBlock;

    KnownSource source;
};

/** Gives a bare track what its track graph would: enabled buses, and its audio input wired to
    its audio output on channels 0 and 1 through the given processors, in order. */
template <typename... Processors>
void wireTrack (AudioTrack& track, std::unique_ptr<Processors>... chain)
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    using Update = juce::AudioProcessorGraph::UpdateKind;

    track.enableAllBuses();
    track.audioInputNode = track.addNode (std::make_unique<IO> (IO::audioInputNode), {}, Update::sync);
    track.audioOutputNode = track.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, Update::sync);

    auto source = track.audioInputNode->nodeID;

    const auto connectTo = [&] (juce::AudioProcessorGraph::NodeID destination)
    {
        for (int ch = 0; ch < 2; ++ch)
            track.addConnection ({ { source, ch }, { destination, ch } }, Update::sync);
        source = destination;
    };

    const auto insert = [&] (std::unique_ptr<juce::AudioProcessor> processor)
    {
        processor->enableAllBuses();
        connectTo (track.addNode (std::move (processor), {}, Update::sync)->nodeID);
    };

    (insert (std::move (chain)), ...);
    juce::ignoreUnused (insert);
    connectTo (track.audioOutputNode->nodeID);
}

/** Whether the processor takes a layout of one main input and one main output bus. */
inline bool acceptsLayout (const juce::AudioProcessor& processor, const juce::AudioChannelSet& input,
                           const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return processor.checkBusesLayoutSupported (layout);
}

inline void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
}
} // namespace track_doubles
