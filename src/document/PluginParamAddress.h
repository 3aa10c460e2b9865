#pragma once

#include <juce_core/juce_core.h>

/** The address of one plug-in parameter: its name, the track number, the node id in the track's
    plug-in graph and the parameter's index in its plug-in. -1 marks an absent level (a parameter
    index of -1 names the node itself). Two addresses are equal when their three numbers are; the
    name only labels a new curve.
*/
struct PluginParamAddress
{
    juce::String parameterName;
    int trackNumber = -1;
    int nodeId = -1;
    int parameterIndex = -1;

    bool operator== (const PluginParamAddress& other) const noexcept
    {
        return trackNumber == other.trackNumber && nodeId == other.nodeId && parameterIndex == other.parameterIndex;
    }

    bool operator!= (const PluginParamAddress& other) const noexcept { return ! operator== (other); }
};
