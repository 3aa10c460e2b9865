#include "tracks/AudioTrackGraph.h"

AudioTrackGraph::AudioTrackGraph (juce::AudioPluginFormatManager& formats, int number)
    : formatManager (formats), trackNumber (number)
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    using Update = juce::AudioProcessorGraph::UpdateKind;

    track.enableAllBuses();
    track.audioInputNode = track.addNode (std::make_unique<IO> (IO::audioInputNode), {}, Update::sync);
    track.audioOutputNode = track.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, Update::sync);

    for (int channel = 0; channel < 2; ++channel)
        track.addConnection ({ { track.audioInputNode->nodeID, channel }, { track.audioOutputNode->nodeID, channel } }, Update::sync);
}

AudioTrackGraph::~AudioTrackGraph() = default;
