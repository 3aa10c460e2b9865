#include "plugin_ui/TrackEditor.h"

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"

TrackEditor::TrackEditor (juce::AudioDeviceManager& devices, juce::KnownPluginList& known,
                          AudioTrackGraph& trackGraph, int number)
    : deviceManager (devices), knownPlugins (known), graph (trackGraph), trackNumber (number)
{
    if (auto* hub = ScribtoneApp::getAudioMediator())
        hub->setTrackNumber (trackNumber);
}

TrackEditor::~TrackEditor() = default;

void TrackEditor::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}
