#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"

class MainContentComponent;

/** The "Available Plugins" window: the known plug-in list of the sound engine in the framework's
    plug-in list component, where the user scans for VST3 plug-ins, sorts, inspects and removes
    them. Every change of the list reaches the mixer window, which stores it at once.

    A scan looks in the VST3 folders and in the factory plug-in folder. Each file is looked at in
    a separate process (the mixer window gives the list its scanner): a plug-in that crashes
    there is recorded ("RecentlyCrashedPluginsList" beside the user settings, and the list's
    record of failed files) and reported, and the program carries on. Files that hold no plug-in
    are reported at the end of the scan.

    The main content owns the window; its close button has the main content delete it. The window
    remembers its place under "listWindowPos", and opens wide enough for all the list's columns
    where the screen allows. Without a display it is built but not shown.
    Message thread.
*/
class AvailablePluginListWindow : public juce::DocumentWindow,
                                  public TranslatedTexts
{
public:
    /** The title, the list's button and its columns in the current language. */
    void updateTexts() override;

    AvailablePluginListWindow (MainContentComponent& owner, juce::AudioPluginFormatManager& formatManager);
    ~AvailablePluginListWindow() override;

    void closeButtonPressed() override;

    juce::PluginListComponent& getListComponent() const noexcept { return *listComponent; }

    /** The list's width with every column at its width, inside the window's borders. */
    int getListWidthForColumns() const;

    /** The crash record: "RecentlyCrashedPluginsList" in the folder of the user settings file. */
    static juce::File getCrashRecordFile();

    /** The VST3 folders a scan starts from: the platform's default folders and the factory
        plug-in folder. */
    static juce::FileSearchPath getDefaultSearchPath (juce::AudioPluginFormat& vst3Format);

private:
    MainContentComponent& owner;
    juce::PluginListComponent* listComponent = nullptr;
    std::unique_ptr<juce::TableListBoxModel> tableTexts;   // outlives the list, which is the content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AvailablePluginListWindow)
};
