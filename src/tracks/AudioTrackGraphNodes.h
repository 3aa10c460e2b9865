#pragma once

// The node and connection shorthands the files of AudioTrackGraph share, and the node properties they all read.
#include <juce_audio_processors/juce_audio_processors.h>

namespace track_graph_nodes
{
using NodeID = juce::AudioProcessorGraph::NodeID;
using Connection = juce::AudioProcessorGraph::Connection;
using Update = juce::AudioProcessorGraph::UpdateKind;

inline const juce::Identifier xProperty { "x" }, yProperty { "y" };
// Whether the plug-in's window is opened aware of the screen's scale, kept in the track's file.
inline const juce::Identifier dpiAwareProperty { "DPIAware" };

inline Connection makeConnection (int sourceId, int sourceChannel, int destinationId, int destinationChannel)
{
    return { { NodeID ((juce::uint32) sourceId), sourceChannel }, { NodeID ((juce::uint32) destinationId), destinationChannel } };
}
} // namespace track_graph_nodes
