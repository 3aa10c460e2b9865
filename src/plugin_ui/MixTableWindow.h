#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin_ui/TrackEditor.h"

class SoundsPlayer;

/** The "Plugin Tracks" window: one track strip (TrackEditor) per track, stacked from top to
    bottom, the index of a strip being its track number. Behind every strip stands the track's
    plug-in graph, created and owned by the sound engine.

    It adds and removes tracks for the document code, keeps the selected strip, gives each
    strip's graph as the project file stores it, and titles itself after the selected strip's
    graph file. The close button leaves it open.

    Without a display (tests, tools) the window is built but not put on the desktop.
    Message thread.
*/
class MixTableWindow : public juce::ReferenceCountedObject,
                       public juce::DocumentWindow,
                       public juce::ChangeListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MixTableWindow>;

    /** Builds the window with tracks 0 and 1; the sound engine is the running application's. */
    MixTableWindow (juce::AudioPluginFormatManager& formatManager, juce::AudioDeviceManager& deviceManager);
    ~MixTableWindow() override;

    /** Asks the engine for the track's graph and appends a strip for it; the document gets a
        "Track" tree for the number (one per number). */
    void addTrack (int trackNumber);

    /** Removes and deletes the strip at `index` (nothing for an index out of range); the engine
        lets go of its graph. Nothing is renumbered. */
    void removeTrack (int index);

    int getNumTracks() const noexcept                   { return strips.size(); }
    TrackEditor* getTrackEditor (int index) const noexcept  { return strips[index]; }

    /** The strip's graph as "FILTERGRAPH" + `index`, or an empty "MixerSettingsForTrack" element
        for an index that names no strip. */
    juce::XmlElement getTrackGraphXml (int index) const;

    /** Makes `index` the selected track and marks its strip. */
    void selectTrack (int index);
    int getSelectedTrack() const noexcept               { return selectedTrack; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void closeButtonPressed() override {}

private:
    /** The window's content: the strips, sharing its height equally. */
    struct StripContainer : public juce::Component
    {
        void resized() override;
    };

    SoundsPlayer& player;
    juce::AudioPluginFormatManager& formatManager;
    juce::AudioDeviceManager& deviceManager;
    juce::OwnedArray<TrackEditor> strips;
    StripContainer stripContainer;
    int selectedTrack = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixTableWindow)
};
