#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioTrackGraph;

/** One track strip of the mixer window: it stands for its track's plug-in graph (owned by the
    sound engine) and its track number, and carries the strip's selection mark. Building it
    makes sure the document has a "Track" tree for its number.

    Message thread.
*/
class TrackEditor : public juce::Component
{
public:
    TrackEditor (juce::AudioDeviceManager& deviceManager, juce::KnownPluginList& knownPlugins,
                 AudioTrackGraph& graph, int trackNumber);
    ~TrackEditor() override;

    AudioTrackGraph& getGraph() const noexcept      { return graph; }
    int getTrackNumber() const noexcept             { return trackNumber; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept                { return selected; }

private:
    juce::AudioDeviceManager& deviceManager;
    juce::KnownPluginList& knownPlugins;
    AudioTrackGraph& graph;
    const int trackNumber;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEditor)
};
