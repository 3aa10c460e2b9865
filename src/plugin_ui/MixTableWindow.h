#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"
#include "plugin_ui/TrackEditor.h"

#include <vector>

class SoundsPlayer;
class SettingsFile;
class AudioMediator;

/** The "Plugin Tracks" window: one track strip (TrackEditor) per track, stacked from top to
    bottom and sharing the height, the index of a strip being its track number. Behind every strip
    stands the track's plug-in graph, created and owned by the sound engine.

    It adds and removes tracks for the document code, keeps the selected strip (the one its
    commands, file drops and built-in plug-in menu items act on), gives each strip's graph as the
    project file stores it, builds the plug-in menu of the chain editors, and titles itself after
    the selected strip's graph file. Its graph-file commands (New, Open, Save, Save As...) answer
    their keys while the window has the focus. It saves the known plug-in list whenever that list
    changes, and has it scan plug-in files in a separate process, so that a plug-in that crashes
    while it is looked at cannot take the program down. The close button leaves it open.

    Without a display (tests, tools) the window is built but not put on the desktop.
    Message thread.
*/
class MixTableWindow : public juce::ReferenceCountedObject,
                       public juce::DocumentWindow,
                       public TranslatedTexts,
                       public juce::ApplicationCommandTarget,
                       public juce::ChangeListener,
                       public juce::FileDragAndDropTarget,
                       public juce::ChangeBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MixTableWindow>;

    /** The window's commands. */
    enum CommandIDs
    {
        newGraph = 0x30003, openGraph = 0x30000, saveGraph = 0x30001, saveGraphAs = 0x30002,
        toggleDoublePrecision = 0x30400, showAbout = 0x30200, allWindowsForward = 0x30300
    };

    /** Builds the window with tracks 0 and 1; the sound engine is the running application's. */
    MixTableWindow (juce::AudioPluginFormatManager& formatManager, juce::AudioDeviceManager& deviceManager);
    ~MixTableWindow() override;

    /** Asks the engine for the track's graph and appends a strip for it; the document gets a
        "Track" tree for the number (one per number). The strips are laid out again once the
        messages already queued have been handled (or at the next change of the window's size),
        once for any number of tracks added in a row. */
    void addTrack (int trackNumber);

    /** Removes and deletes the strip at `index` (nothing for an index out of range); the engine
        lets go of its graph. Nothing is renumbered. */
    void removeTrack (int index);

    int getNumTracks() const noexcept                       { return strips.size(); }
    TrackEditor* getTrackEditor (int index) const noexcept  { return strips[index]; }

    /** The strip's graph as "FILTERGRAPH" + `index`, or an empty "MixerSettingsForTrack" element
        for an index that names no strip. */
    juce::XmlElement getTrackGraphXml (int index) const;

    /** Writes each plug-in parameter's current value into its "PluginParamValue" in the document,
        as a save needs it: the chain editor lists the values when it builds a block, and an open
        lists the restored ones, so without this a value changed since the listing would make
        the next save of what was opened differ from the file. Message thread. */
    void storeParameterValues (AudioMediator& hub) const;

    /** True once every strip's chain is made and its chain editor has a block, and so a tree in
        the document, for each node of it. */
    bool areChainsListed() const;

    /** Makes `index` the selected track and marks its strip. */
    void selectTrack (int index);
    int getSelectedTrack() const noexcept                   { return selectedTrack; }

    /** The plug-in menu of the chain editors: the built-in plug-ins (ids 1, 2, 3... when the
        selected strip exists) but the audio input, output and gain, then the known plug-ins that
        are neither built in nor instruments, grouped by the sort method. */
    void fillPluginMenu (juce::PopupMenu& menu);

    /** The plug-in a menu id of the last menu filled names; an empty description for an id
        that names none. */
    juce::PluginDescription getPluginForMenuId (int menuId) const;

    /** The built-in plug-in types, as the built-in format lists them. */
    const std::vector<juce::PluginDescription>& getInternalTypes() const noexcept { return internalTypes; }

    /** The command manager that carries the window's own commands and keys. */
    juce::ApplicationCommandManager& getCommandManager() noexcept   { return commands; }

    /** Whether "doublePrecisionProcessing" is set in the user settings (false by default). */
    static bool usesDoublePrecision();

    /** The order of the plug-in menus that "pluginSortMethod" keeps; by manufacturer when it
        holds no order the framework has. */
    static juce::KnownPluginList::SortMethod readSortMethod (const SettingsFile& settings);

    //==============================================================================
    void closeButtonPressed() override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commandIds) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The title in the current language. */
    void updateTexts() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override   { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override   {}
    void fileDragMove (const juce::StringArray&, int, int) override    {}
    void fileDragExit (const juce::StringArray&) override              {}
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    /** "Plugin Tracks", after the selected strip's file name when its graph has one. */
    void showTitle();

    /** The window's content: the strips in a column, sharing its height equally. */
    struct FlexBoxContainer : public juce::Component,
                              private juce::AsyncUpdater
    {
        void paint (juce::Graphics&) override;
        void resized() override;

        /** Lays the strips out once the messages already queued have been handled, unless a
            layout comes first. */
        void layOutSoon()   { triggerAsyncUpdate(); }

        juce::FlexBox flexBox;

    private:
        void handleAsyncUpdate() override   { resized(); }
    };

    TrackEditor* getSelectedStrip() const noexcept  { return strips[selectedTrack]; }
    void restoreAudioDeviceState (bool inputsGranted);
    void newGraphForSelectedTrack();
    void openGraphForSelectedTrack();

    SoundsPlayer& player;
    juce::OwnedArray<TrackEditor> strips;
    juce::KnownPluginList& knownPlugins;
    juce::AudioDeviceManager& deviceManager;
    juce::AudioPluginFormatManager& formatManager;
    std::vector<juce::PluginDescription> internalTypes;
    juce::KnownPluginList::SortMethod sortMethod = juce::KnownPluginList::sortByManufacturer;
    juce::Array<juce::PluginDescription> menuDescriptions;
    FlexBoxContainer stripContainer;
    int selectedTrack = 0;
    juce::ApplicationCommandManager commands;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixTableWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixTableWindow)
};
