#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MouseActivityTimer.h"
#include "app/SettingsFile.h"
#include "app/TranslatedLookAndFeel.h"
#include "app/WindowEventCatchUp.h"
#include "app/WindowPictureKeeper.h"
#include "app/WindowPlacement.h"
#include "document/DisplayStyle.h"

#include <memory>

class AudioMediator;
class SoundsPlayer;
class Gesture;
class ParamEnvelopeEditor;
class DisplayArea;
class MixTableWindow;
class AutomataSettingsView;
class SettingsGUI;
class MainContentComponent;
class EngineKeyForwarder;
class HelpPageView;

/** The application: owns the settings, the command manager, the audio device manager, the plug-in
    formats, the display style, the document hub, the sound engine and the main window, and holds
    the current canvas tool and language. Every other part reaches these through the static
    getters, which return null (or fail) when no application is running.
*/
class ScribtoneApp : public juce::JUCEApplication
{
public:
    class MainWindow;
    class MainMMenu;

    ScribtoneApp();
    ~ScribtoneApp() override;

    const juce::String getApplicationName() override { return "Scribtone3"; }
    const juce::String getApplicationVersion() override { return "3.5.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** The start-up without the main window: user folders, settings, the audio device, the plug-in
        formats, the display style, the document hub and the sound engine. Tests use it to run the
        program's services headless.
    */
    void createServices();

    /** Deletes the sound engine and the hub, then what this instance put in its temporary folder. */
    void destroyServices();

    /** The rest of the start-up, once the services exist: the main window with its content, the
        commands of the content and of the engine with their keys. Tests under a display use it
        to run the whole window. */
    void createMainWindow();

    /** Lets go of the keys and deletes the main window (its content first). */
    void destroyMainWindow();

    /** Switches the translations: "English", "French" or "Greek". */
    void setLanguage (const juce::String& languageName);
    juce::String getLanguage() const { return language; }

    /** Sets the main window's title to the application name, " : " and `text`. */
    void setMainWindowTitle (const juce::String& text);

    /** What the help pages are shown in. The application object gives a plain stand-in; the
        program's entry point gives the web view (a web view re-runs the program that made it as
        its helper, which only the program's own entry point knows how to serve). */
    virtual std::unique_ptr<HelpPageView> createHelpPageView();

    //==============================================================================
    static ScribtoneApp* getApp();
    static AudioMediator* getAudioMediator();
    static SoundsPlayer* getSoundsPlayer();
    static MainWindow* getMainWindow();
    static juce::AudioDeviceManager& getDeviceManager();
    static juce::AudioPluginFormatManager& getPluginFormatManager();
    static juce::ApplicationCommandManager& getCommandManager();
    static ApplicationSettings& getAppProperties();
    static DisplayStyle& getDisplayStyle();
    static int getCurrentTool();
    static void setCurrentTool (int tool);
    static juce::OwnedArray<Gesture>& getGestureComponents();
    static juce::OwnedArray<ParamEnvelopeEditor>& getPluginParamEditors();

    /** These reach into the main window's content and return null while there is none. */
    static DisplayArea* getDisplayArea();
    static MixTableWindow* getMixTableWindow();
    static AutomataSettingsView* getAutomataSettingsView();
    static SettingsGUI* getSettingsGUI();

    /** The application settings file, "Juce Audio Plugin Host.settings", kept in the program's
        own folder of the user's application-data folder. */
    static juce::File getAppSettingsFile();

protected:
    /** Ends the message loop, after which shutdown() runs. */
    virtual void quitNow();

    /** What an interrupt, a termination or a hang-up does: quits without a question. */
    void quitOnSignal();

private:
    TranslatedLookAndFeel look;   // the default look while the windows exist; outlives them
    juce::String language;
    std::unique_ptr<ApplicationSettings> appProperties;
    juce::ApplicationCommandManager commandManager;
    int currentTool = 0;
    juce::AudioDeviceManager deviceManager;
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<AudioMediator> audioMediator;
    std::unique_ptr<SoundsPlayer> soundsPlayer;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<DisplayStyle> displayStyle;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    MouseActivityTimer tooltipsWhileMouseMoves { MouseActivityTimer::timerOf (*tooltipWindow),
                                                 MouseActivityTimer::timerOf (*tooltipWindow).getTimerInterval(), 2000 };
    std::unique_ptr<EngineKeyForwarder> engineKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScribtoneApp)
};

/** The menu bar's model: eight menus of command items and a "Windows" menu listing the open
    document windows. Each menu is built anew when it opens, so it shows the commands' state. */
class ScribtoneApp::MainMMenu : public juce::MenuBarModel
{
public:
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The item id of the first window of the "Windows" menu. */
    static constexpr int firstWindowItemId = 1000;

private:
    juce::Array<juce::WeakReference<juce::Component>> windowsInMenu;
};

/** The main window: the main content and the menu bar. */
class ScribtoneApp::MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& name, juce::AudioDeviceManager& deviceManager, AudioMediator& hub);
    ~MainWindow() override;

    void closeButtonPressed() override;

    MainContentComponent* getMainContent() const noexcept  { return mainContent.get(); }
    MainMMenu* getMenuModel() const noexcept               { return menuModel.get(); }

    /** Makes the menu bar fetch its names and items again (asynchronously). */
    void refreshMenuBar();

private:
    std::unique_ptr<MainMMenu> menuModel;
    std::unique_ptr<MainContentComponent> mainContent;
    // Every window of the program is drawn again where a closed dialog, menu or list uncovers it.
    WindowEventCatchUp eventCatchUp { *this };
    // A menu opened by the first click after a rest stays open.
    WindowPictureKeeper pictureKeeper;
    // A window clicked comes in front of the others, also where no window manager raises it.
    WindowPlacement::RaiseWhenPressed raiseWhenPressed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
