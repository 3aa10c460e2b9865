#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "app/HelpPageView.h"
#include "app/SettingsFile.h"
#include "automata/AutomataSettingsDefaults.h"
#include "plugin_ui/MixTableWindow.h"

#include <functional>
#include <memory>

class AudioMediator;
class SoundsPlayer;
class QuorToolbar;
class DisplayArea;
class SettingsGUI;
class SettingsGUIWindow;
class SettingsWindow;
class SideBar;
class AutomataSettingsView;
class LanguageSettingsWindow;
class AvailablePluginListWindow;
class AudioRecorder;
class RecordingThumbnail;
struct AutomataPlan;

/** The component that fills the main window: the tool bar across the top, the side bar on the
    left and the canvas in the rest, with the help pages laid over the canvas on demand. It owns
    the secondary windows (settings, automata, language, available plug-ins), holds the mixer
    window, forwards the audio device's callbacks to the sound engine, is the program's first
    command target and opens the file dialogs.

    Everything runs on the message thread except the three audio callbacks, which reach only the
    sound engine taken at construction.
*/
class MainContentComponent : public juce::AudioAppComponent,
                             public juce::ApplicationCommandTarget,
                             public juce::DragAndDropContainer,
                             public juce::ChangeBroadcaster
{
public:
    /** Command ids, grouped by hundreds: file, edit, (transport: the sound engine's), view, help,
        settings, plug-ins, automata. */
    enum CommandIDs
    {
        openProject = 100, saveProject = 101, saveProjectAs = 102, newProject = 103, renderProject = 104, quit = 105,
        undo = 200, redo = 201, deleteCommand = 202, copy = 203, paste = 204,
        showSoundsLibrary = 500, showSynthesisLibrary = 501, showRecordings = 502, showGesturesList = 503, closeSidebar = 504,
        showAbout = 600, showHelp = 601,
        showSettings = 700,
        showPluginTracks = 800, showPluginList = 803,
        showAutomataSettings = 900, openAutomataSettings = 901, saveAutomataSettings = 902
    };

    MainContentComponent (juce::AudioDeviceManager& deviceManager, AudioMediator* hub);
    ~MainContentComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    void showSettingsWindow (bool show);

    /** Keeps the "Plugin Tracks" window below the tool bar, where the screen has room for it, so
        that it covers neither the main window's title nor its menus and tool bar. The main window
        calls it once it has its place on the screen. */
    void placeMixerBelowToolbar();

    void showAutomataWindow();
    void showLanguageWindow();
    void showSideBarTab (int tab);
    void closeSideBar();
    void showInfoPage();
    void showUserManual();
    void closeWebView();

    //==============================================================================
    // File dialogs: each launches an asynchronous chooser whose result arrives later, on the
    // message thread, in the matching result function below.

    /** Open: asks about unsaved changes first, then for the project to open. */
    void chooseProjectFileToOpen();
    /** Save As; `afterSaving` runs once the project has been written. */
    void chooseProjectFileToSave (std::function<void()> afterSaving = {});
    /** Save: writes the current project file without a dialog, or runs Save As when there is none. */
    void saveCurrentProject (std::function<void()> afterSaving = {});
    /** Export: stops and rewinds the transport, then asks for the audio file. */
    void chooseExportFile();
    void chooseAutomataSettingsFileToOpen();
    void chooseAutomataSettingsFileToSave();
    /** New Project (and the tool bar's CLEAR): asks, then clears gestures, parameter curves and
        tracks and forgets the current project file. */
    void confirmDeleteAll();

    /** One file dialog. The filter's patterns are the ones the dialog lists. */
    void launchFileChooser (const juce::String& title, const juce::File& startFolder, int flags,
                            const juce::WildcardFileFilter& filter, std::function<void (const juce::File&)> resultFunction);

    // The dialogs' results; an empty file means the dialog was cancelled and changes nothing.
    void openProjectFile (const juce::File& chosen);
    void saveProjectTo (const juce::File& chosen, std::function<void()> afterSaving = {});
    void exportPieceTo (const juce::File& chosen);
    void loadAutomataSettingsFrom (const juce::File& chosen);
    void saveAutomataSettingsTo (const juce::File& chosen);
    /** The clearing New Project does once the user agreed. */
    void deleteAll();

    juce::File getCurrentProjectFile() const { return currentProjectFile; }

    /** The file a project save to `chosen` writes: its last extension replaced by "zebxml". */
    static juce::File projectFileFor (const juce::File& chosen);
    /** The file an export to `chosen` writes: ".wav" appended unless it ends in ".wav", ".aif" or
        ".ogg" (in any case). */
    static juce::File exportFileFor (const juce::File& chosen);
    /** Where an export starts: the time at the leftmost gesture's left edge (pixels of the
        gesture layer, `layerWidth` wide, showing `visibleStart` to `visibleStart + visibleDuration`
        seconds); 0 without gestures or width, never negative. */
    static float exportStartTime (const juce::Array<int>& gestureLeftEdges, float visibleStart,
                                  float visibleDuration, int layerWidth);

    //==============================================================================
    // Unsaved changes

    /** Whether the document differs from what was last opened, saved or started afresh. */
    bool hasUnsavedChanges() const;
    /** Takes the document as it is now as the saved state. */
    void markDocumentAsSaved();
    /** Takes the document as saved now, and again each time the program settles further while
        the user has done nothing, until the mixer has listed every track's plug-ins in it (its
        chains are made a moment after a start, a New or an open). */
    void markDocumentAsSavedOnceChainsAreListed (int attempt = 0);

    enum class UnsavedChangesAnswer { save, discard, cancel };

    /** Runs `proceed` at once when nothing would be lost; otherwise asks Save / Discard / Cancel
        and runs it after a successful save or on Discard. While a question is open, further
        requests are ignored. */
    void askAboutUnsavedChangesThen (std::function<void()> proceed);

    /** What the content asks of the user. Each member left empty uses the real dialog; tests put
        their own answers in. */
    struct UserDialogs
    {
        /** Save / Discard / Cancel, answered later. */
        std::function<void (std::function<void (UnsavedChangesAnswer)>)> askAboutUnsavedChanges;
        /** An OK / Cancel question (delete all, replace a file), answered later with true for OK. */
        std::function<void (const juce::String& question, const juce::String& detail, std::function<void (bool)>)> confirm;
        /** Tells the user about a failure. */
        std::function<void (const juce::String& title, const juce::String& message)> warn;
        /** A file dialog; answered later with the chosen file, an empty one when cancelled. */
        std::function<void (const juce::String& title, const juce::File& startFolder, int flags,
                            const juce::String& patterns, std::function<void (const juce::File&)>)> chooseFile;
    };
    void setUserDialogs (UserDialogs newDialogs) { dialogs = std::move (newDialogs); }

    /** What the help pages are shown in; the content's own default is the plain stand-in. */
    void setHelpPageViewFactory (HelpPageViewFactory factory) { helpPageViewFactory = std::move (factory); }

    /** The address of a help page: a file:// address in the install folder's "Documentation". */
    static juce::String helpPageURL (const juce::String& relativePath);
    static constexpr const char* infoPagePath = "wp-content/uploads/2022/02/ScribtoneGetInfoPage.html";
    static constexpr const char* userManualPath = "wp-content/uploads/2022/01/ScribtoneUserManualDesktop.html";

    /** Deletes the current gesture when there is one, otherwise the gestures selected on the
        canvas; undoable. */
    void deleteGestures();

    /** The automata launch: works the settings of the automata window out into events on the
        view's generation thread, then makes one flat gesture per event, for the sound selected in
        the side bar, all in one new group and one undo step. Whatever the automata refuse is said
        in the automata window and changes nothing. */
    void launchAutomata();

    //==============================================================================
    // Recording a sound from the audio input into the user's recordings

    /** Asks whether to record, then records the input into a new take in "UserRecordedSounds",
        its picture shown over the canvas. Without an audio device or without an input channel the
        user is told so and nothing starts. Does nothing more while a take is recorded. Sends a
        change message. */
    void startRecording();

    /** Ends the take: it is trimmed of its quiet ends, faded, and stored under the take's name,
        where the recordings list finds it; the user is told when it cannot be (nothing recorded,
        the disk full) or when input was lost. Sends a change message. */
    void stopRecording();

    /** stopRecording, then the transport stops at the playhead start (whole seconds). */
    void stopRecordingAndRewind();

    /** stopRecording, then plays from the playhead start. */
    void startPlayback();

    bool isRecording() const noexcept { return recorder != nullptr; }
    AudioRecorder* getRecorder() const noexcept { return recorder.get(); }
    RecordingThumbnail* getRecordingThumbnail() const noexcept { return recordingThumbnail.get(); }

    /** The take being recorded, or the last one. */
    juce::File getRecordingFile() const { return recordingFile; }

    /** Sets the side bar's tab names again from the translations. */
    void updateSideBarTabNames();

    /** Called by the settings window's close button: deletes the window, keeps the panel. */
    void settingsWindowClosed();
    /** Called by the available plug-ins window's close button. */
    void pluginListWindowClosed();

    //==============================================================================
    DisplayArea* getDisplayArea() const noexcept                    { return canvas.get(); }
    SettingsGUI* getSettingsGUI() const noexcept                    { return settingsPanel.get(); }
    AutomataSettingsView* getAutomataSettingsView() const noexcept  { return automataView.get(); }
    MixTableWindow* getMixTableWindow() const noexcept              { return mixerWindow.get(); }
    QuorToolbar* getToolbar() const noexcept                        { return toolbar.get(); }
    SideBar* getSideBar() const noexcept                            { return sideBar.get(); }
    SettingsGUIWindow* getSettingsWindow() const noexcept           { return settingsWindow.get(); }
    SettingsWindow* getAutomataWindow() const noexcept              { return automataWindow.get(); }
    LanguageSettingsWindow* getLanguageWindow() const noexcept      { return languageWindow.get(); }
    AvailablePluginListWindow* getPluginListWindow() const noexcept { return pluginListWindow.get(); }
    HelpPageView* getWebView() const noexcept                       { return webView.get(); }
    AudioMediator& getMediator() const noexcept                     { return mediator; }
    SoundsPlayer& getPlayer() const noexcept                        { return player; }

    /** The program settings file "Scribtone3.settings", which keeps the content's size. */
    static juce::File getProgramSettingsFile();

    /** The content's size at start: the saved size when both numbers are usable (positive and
        not absurdly large), no larger than the user area; otherwise the user area of the main
        display. */
    static juce::Rectangle<int> initialBounds (int savedWidth, int savedHeight, juce::Rectangle<int> userArea);

    /** Where each region goes for a content of the given size. */
    struct Layout
    {
        juce::Rectangle<int> toolbar, sideBar, canvas, recordingThumbnail, settingsPanel;
    };
    static Layout layoutFor (int width, int height, bool sideBarVisible);

private:
    void showHelpPage (const juce::String& relativePath);
    void showProjectNameInTitle();
    juce::String documentSnapshot() const;

    // The dialogs, real or the tests' own.
    void warn (const juce::String& title, const juce::String& message);
    /** Whether a chosen file is there to be read: a cancelled choice is not, and a file that is
        gone is said so under `failureTitle`. */
    bool isChosenFileThere (const juce::File& chosen, const juce::String& failureTitle);
    void confirm (const juce::String& question, const juce::String& detail, std::function<void (bool)> answer);
    /** Runs `write` for `finalFile`, first asking whether to replace it when it exists and the
        dialog that chose `chosen` could not have asked about it. */
    void confirmReplacingThen (const juce::File& chosen, const juce::File& finalFile, std::function<void()> write);
    bool writeProject (const juce::File& file);
    void makeAutomataGestures (const AutomataPlan& plan);
    void beginRecording();
    void finishRecording (bool tellUser);

    std::unique_ptr<AvailablePluginListWindow> pluginListWindow;
    std::unique_ptr<SettingsGUIWindow> settingsWindow;
    AudioMediator& mediator;
    SoundsPlayer& player;
    std::unique_ptr<QuorToolbar> toolbar;
    juce::File recordingFile;
    std::unique_ptr<DisplayArea> canvas;
    std::unique_ptr<HelpPageView> webView;
    std::unique_ptr<SettingsGUI> settingsPanel;
    std::unique_ptr<RecordingThumbnail> recordingThumbnail;
    std::unique_ptr<AudioRecorder> recorder;
    std::unique_ptr<SideBar> sideBar;
    int rememberedSideBarTab = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<AutomataSettingsView> automataView;
    std::unique_ptr<SettingsWindow> automataWindow;
    AutomataSettingsDefaults automataDefaults;
    std::unique_ptr<LanguageSettingsWindow> languageWindow;
    MixTableWindow::Ptr mixerWindow;
    juce::File currentProjectFile;
    std::unique_ptr<SettingsFile> programSettings;

    UserDialogs dialogs;
    HelpPageViewFactory helpPageViewFactory { createPlainHelpPageView };
    juce::String savedDocument;
    juce::String undoHistoryAtMark;   // what the undo history held when the marking began
    bool unsavedChangesQuestionOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
