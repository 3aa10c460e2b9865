#include "app/ScribtoneApp.h"

#include "app/TranslatedTexts.h"

#include "app/EngineKeyForwarder.h"
#include "app/HelpPageView.h"
#include "app/MainContentComponent.h"
#include "app/ProcessLifetime.h"
#include "app/SettingsGUI.h"
#include "app/SideBar.h"
#include "app/Translations.h"
#include "app/UserLocale.h"
#include "automata/AutomataSettingsView.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/SoundsPlayer.h"
#include "tracks/InternalPluginFormat.h"

#include <jack/jack.h>

#include <cstdlib>
#include <iostream>

namespace
{
    void ignoreJackMessage (const char*) {}

    /** Probing for JACK when no server runs makes the JACK library print its failed connection
        attempts; having no server is a normal state, so it is not told. Nor is a server started
        behind the user's back. */
    void quietenJack()
    {
        setenv ("JACK_NO_START_SERVER", "1", 0);
        jack_set_error_function (ignoreJackMessage);
        jack_set_info_function (ignoreJackMessage);
    }

    /** A settings file that cannot be written is one line on the standard error stream. */
    void saveOrSay (SettingsFile* settings)
    {
        if (settings != nullptr && ! settings->saveIfNeeded())
            std::cerr << "Scribtone3: cannot write the settings file " << settings->getFile().getFullPathName() << std::endl;
    }

    /** The framework asks for a window it resizes to be painted before the window has its new
        size, so the strip that a larger size adds is left to the windowing system to report as
        uncovered. Without a compositor that report may wait unread, and the strip goes on showing
        whatever lay there before: the tooltip window, whose size follows each tip (a tip shown
        while the language changes grows in place), is painted whole after each resize. One
        listener serves every window it is given. */
    struct PaintedWholeWhenResized final : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& window, bool, bool wasResized) override
        {
            if (wasResized)
                window.repaint();
        }
    };
}

ScribtoneApp::ScribtoneApp() = default;

ScribtoneApp::~ScribtoneApp() = default;

void ScribtoneApp::initialise (const juce::String&)
{
    // Without a display the first window would dereference a missing screen: say so and stop
    // before building anything. An unset DISPLAY counts as none, although the windowing layer
    // would otherwise try ":0" behind the user's back.
    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == 0
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Scribtone3: no display available (DISPLAY not set or X server unreachable)" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // The desktop's ways of ending a program (an interrupt, a termination, a hang-up) quit it
    // through the whole shutdown; and no child of the program stays behind as a zombie.
    ProcessLifetime::quitOnSignals ([this] { quitOnSignal(); });
    ProcessLifetime::waitForAbandonedChildren();

    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    createServices();
    createMainWindow();

    if (getUserLanguageCode() == "fr")
        setLanguage ("French");
}

void ScribtoneApp::createMainWindow()
{
    jassert (audioMediator != nullptr && mainWindow == nullptr);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), deviceManager, *audioMediator);

    auto* content = mainWindow->getMainContent();
    content->setHelpPageViewFactory ([this] { return createHelpPageView(); });
    commandManager.registerAllCommandsForTarget (content);
    commandManager.registerAllCommandsForTarget (soundsPlayer.get());
    content->addKeyListener (commandManager.getKeyMappings());
    // When the window is activated the focus may land on the window itself, above the content:
    // its keys must work there too.
    mainWindow->addKeyListener (commandManager.getKeyMappings());
    content->grabKeyboardFocus();
    commandManager.setFirstCommandTarget (content);
    engineKeys = std::make_unique<EngineKeyForwarder> (commandManager, SoundsPlayer::playCommand, SoundsPlayer::muteCommand);

    // No device is a normal state: the user is offered the settings to choose one. The window
    // opens once the main window is shown, so that it opens in front of it: without a window
    // manager nothing brings a window forward, and the newest window is the one in front.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        content->showSettingsWindow (true);
}

void ScribtoneApp::destroyMainWindow()
{
    engineKeys.reset();

    if (mainWindow != nullptr)
    {
        mainWindow->removeKeyListener (commandManager.getKeyMappings());
        if (auto* content = mainWindow->getMainContent())
            content->removeKeyListener (commandManager.getKeyMappings());
    }

    commandManager.setFirstCommandTarget (nullptr);
    mainWindow.reset();
}

void ScribtoneApp::createServices()
{
    jassert (audioMediator == nullptr);
    const auto assets = ZebAssetManager::getShared();

    createUserFolders();
    quietenJack();

    appProperties = std::make_unique<ApplicationSettings> (getAppSettingsFile());

    // Write the file once even when nothing has been set yet, so the settings have a home.
    if (auto* settings = appProperties->getUserSettings(); ! settings->getFile().existsAsFile())
        settings->setNeedsToBeSaved (true);

    // No device is a normal state: the program runs silently until one is opened.
    deviceManager.initialise (1, 2, nullptr, true);

    static PaintedWholeWhenResized paintedWhole;
    tooltipWindow->addComponentListener (&paintedWhole);

    formatManager.addFormat (new juce::VST3PluginFormat());
    formatManager.addFormat (new InternalPluginFormat());

    displayStyle = std::make_unique<DisplayStyle>();
    audioMediator = std::make_unique<AudioMediator>();
    soundsPlayer = std::make_unique<SoundsPlayer> (deviceManager, formatManager);
    soundsPlayer->setParameterCurves (&audioMediator->getParamEditors(), &audioMediator->getParamEditorsLock());
    soundsPlayer->setInternalPluginDescriptions (InternalPluginFormat().getAllTypes());
}

void ScribtoneApp::destroyServices()
{
    const auto assets = ZebAssetManager::getShared();
    soundsPlayer.reset();
    audioMediator.reset();
    deleteTemporaryFolder();
}

void ScribtoneApp::shutdown()
{
    destroyMainWindow();
    destroyServices();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (appProperties != nullptr)
        saveOrSay (appProperties->getUserSettings());

    ProcessLifetime::stopWaitingForAbandonedChildren();
    ProcessLifetime::stopQuittingOnSignals();
}

void ScribtoneApp::systemRequestedQuit()
{
    // The menu's Quit, the window's close button and the desktop all end here: unsaved work is
    // asked about first, and a quit with nothing to lose happens at once.
    auto* content = mainWindow != nullptr ? mainWindow->getMainContent() : nullptr;
    if (content == nullptr)
    {
        quitNow();
        return;
    }

    content->askAboutUnsavedChangesThen ([this] { quitNow(); });
}

void ScribtoneApp::quitNow()
{
    quit();
}

void ScribtoneApp::quitOnSignal()
{
    // Nobody is there to answer a question about unsaved work: the program ends as it does on
    // an interrupt, and says what it could not keep.
    if (mainWindow != nullptr)
        if (auto* content = mainWindow->getMainContent(); content != nullptr && content->hasUnsavedChanges())
            std::cerr << "Scribtone3: ended by a signal; the changes made since the project was last saved are lost" << std::endl;

    quitNow();
}

std::unique_ptr<HelpPageView> ScribtoneApp::createHelpPageView()
{
    return createPlainHelpPageView();
}

void ScribtoneApp::setLanguage (const juce::String& languageName)
{
    language = languageName;

    // English has no file: the texts are their own keys. A language whose file is missing or
    // unusable leaves the current texts as they are.
    if (languageName == "English")
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    else if (auto translations = Translations::load (Translations::fileFor (languageName)))
        juce::LocalisedStrings::setCurrentMappings (translations.release());

    // The texts that are set once, whatever happened above; the others follow when they are
    // next painted, opened or built.
    if (mainWindow == nullptr)
        return;

    auto* content = mainWindow->getMainContent();
    if (content != nullptr)
        if (auto* sideBar = content->getSideBar())
            sideBar->updateTabNames();

    mainWindow->refreshMenuBar();

    if (content != nullptr)
    {
        content->setWantsKeyboardFocus (true);
        if (auto* automata = content->getAutomataSettingsView())
            automata->updateTexts();
        if (auto* settingsPanel = content->getSettingsGUI())
            settingsPanel->rebuildPanel();
    }

    // Every other text set once, in every window on the desktop, shown or hidden: the titles,
    // the language window, the mixer's strips, the plug-in list, the side bar's button.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            TranslatedTexts::updateAllIn (*window);
}

void ScribtoneApp::setMainWindowTitle (const juce::String& text)
{
    if (mainWindow != nullptr)
        mainWindow->setName (getApplicationName() + " : " + text);
}

juce::File ScribtoneApp::getAppSettingsFile()
{
    // JUCE's own default would share "~/.Juce Audio Plugin Host" with any program of that name.
    return getSettingsFolder().getChildFile ("Juce Audio Plugin Host.settings");
}

//==============================================================================
ScribtoneApp* ScribtoneApp::getApp()
{
    return dynamic_cast<ScribtoneApp*> (juce::JUCEApplicationBase::getInstance());
}

AudioMediator* ScribtoneApp::getAudioMediator()
{
    auto* app = getApp();
    return app != nullptr ? app->audioMediator.get() : nullptr;
}

SoundsPlayer* ScribtoneApp::getSoundsPlayer()
{
    auto* app = getApp();
    return app != nullptr ? app->soundsPlayer.get() : nullptr;
}

ScribtoneApp::MainWindow* ScribtoneApp::getMainWindow()
{
    auto* app = getApp();
    return app != nullptr ? app->mainWindow.get() : nullptr;
}

juce::AudioDeviceManager& ScribtoneApp::getDeviceManager()              { return getApp()->deviceManager; }
juce::AudioPluginFormatManager& ScribtoneApp::getPluginFormatManager()  { return getApp()->formatManager; }
juce::ApplicationCommandManager& ScribtoneApp::getCommandManager()     { return getApp()->commandManager; }
ApplicationSettings& ScribtoneApp::getAppProperties()                   { return *getApp()->appProperties; }
DisplayStyle& ScribtoneApp::getDisplayStyle()                           { return *getApp()->displayStyle; }
int ScribtoneApp::getCurrentTool()                                      { return getApp()->currentTool; }
void ScribtoneApp::setCurrentTool (int tool)                            { getApp()->currentTool = tool; }
juce::OwnedArray<Gesture>& ScribtoneApp::getGestureComponents()         { return getAudioMediator()->getGestureComponents(); }
juce::OwnedArray<ParamEnvelopeEditor>& ScribtoneApp::getPluginParamEditors() { return getAudioMediator()->getParamEditors(); }

namespace
{
    MainContentComponent* runningContent()
    {
        auto* window = ScribtoneApp::getMainWindow();
        return window != nullptr ? window->getMainContent() : nullptr;
    }
}

DisplayArea* ScribtoneApp::getDisplayArea()
{
    auto* content = runningContent();
    return content != nullptr ? content->getDisplayArea() : nullptr;
}

MixTableWindow* ScribtoneApp::getMixTableWindow()
{
    auto* content = runningContent();
    return content != nullptr ? content->getMixTableWindow() : nullptr;
}

AutomataSettingsView* ScribtoneApp::getAutomataSettingsView()
{
    auto* content = runningContent();
    return content != nullptr ? content->getAutomataSettingsView() : nullptr;
}

SettingsGUI* ScribtoneApp::getSettingsGUI()
{
    auto* content = runningContent();
    return content != nullptr ? content->getSettingsGUI() : nullptr;
}
