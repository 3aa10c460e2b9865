#include "app/MainContentComponent.h"

#include "app/LanguageSettingsWindow.h"
#include "app/QuorToolbar.h"
#include "app/ScribtoneApp.h"
#include "app/SettingsGUI.h"
#include "app/SideBar.h"
#include "app/WindowPlacement.h"
#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/AudioRecorder.h"
#include "engine/RecordingThumbnail.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/AvailablePluginListWindow.h"
#include "plugin_ui/WarningBox.h"

#include <iostream>
#include <limits>

namespace
{
    SoundsPlayer& runningPlayer()
    {
        auto* player = ScribtoneApp::getSoundsPlayer();
        jassert (player != nullptr);   // the engine is made before the main window
        return *player;
    }

    void refreshMenuBar()
    {
        if (auto* window = ScribtoneApp::getMainWindow())
            window->refreshMenuBar();
    }
}

MainContentComponent::MainContentComponent (juce::AudioDeviceManager& devices, AudioMediator* hub)
    : juce::AudioAppComponent (devices),
      mediator (*hub),
      player (runningPlayer())
{
    setWantsKeyboardFocus (true);

    const auto* mainDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto userArea = mainDisplay != nullptr ? mainDisplay->userArea : juce::Rectangle<int> (0, 0, 1280, 800);

    mixerWindow = new MixTableWindow (ScribtoneApp::getPluginFormatManager(), devices);
    mixerWindow->setUsingNativeTitleBar (true);
    // 1400 wide where the screen has room for it; narrower (and moved in) where it has not, so
    // that every strip's buttons stay on the screen.
    WindowPlacement::fit (*mixerWindow, mixerWindow->getBounds().withSize (1400, 200), false);

    canvas = std::make_unique<DisplayArea> (mediator, player);
    addAndMakeVisible (*canvas);

    sideBar = std::make_unique<SideBar> (mediator);
    addAndMakeVisible (*sideBar);

    settingsPanel = std::make_unique<SettingsGUI> (canvas->getDisplayGestures(), devices);
    addChildComponent (*settingsPanel);

    programSettings = std::make_unique<SettingsFile> (getProgramSettingsFile());

    int enabledInputs = 0;
    if (auto* device = devices.getCurrentAudioDevice())
        enabledInputs = device->getActiveInputChannels().countNumberOfSetBits();
    setAudioChannels (juce::jmax (2, enabledInputs), 2);

    // Opening the default devices again would throw away the device the mixer window has just
    // restored: only without an open device is the default tried.
    if (devices.getCurrentAudioDevice() == nullptr)
        devices.initialise (2, 2, nullptr, true);

    mediator.addChangeListener (canvas.get());

    // The Record command (key r) starts a take, or ends the one running.
    player.onRecordCommand = [this] { if (isRecording()) stopRecordingAndRewind(); else startRecording(); };

    toolbar = std::make_unique<QuorToolbar> (*this);
    addAndMakeVisible (*toolbar);

    automataWindow = std::make_unique<SettingsWindow> (NEEDS_TRANS ("Automaton Settings"), juce::Colour (0xff808080),
                                                       juce::DocumentWindow::closeButton, *this);
    automataWindow->setResizable (true, false);
    automataWindow->setResizeLimits (300, 400, 800, 1500);
    automataWindow->setBounds (60, 60, automataWindow->getWidth(), automataWindow->getHeight());
    automataWindow->setAlwaysOnTop (true);

    automataView = std::make_unique<AutomataSettingsView>();
    automataView->launchButton.onClick = [this] { launchAutomata(); };
    automataView->onSettingChanged = [this] (const juce::String& name, const juce::var& value) { mediator.setAutomataSetting (name, value); };
    automataView->setSettings (automataDefaults);

    languageWindow = std::make_unique<LanguageSettingsWindow> (NEEDS_TRANS ("Language Settings"), juce::Colour (0xff808080),
                                                               juce::DocumentWindow::closeButton);
    languageWindow->setAlwaysOnTop (true);
    WindowPlacement::fit (*languageWindow, { 300, 200 }, true);

    // Sizes out of the range of int are as unusable as any other damage.
    const auto savedWidth = programSettings->getIntValueWithin ("Width", 0, std::numeric_limits<int>::max(), 0);
    const auto savedHeight = programSettings->getIntValueWithin ("Height", 0, std::numeric_limits<int>::max(), 0);
    setBounds (initialBounds (savedWidth, savedHeight, userArea));

    rememberedSideBarTab = 0;
    showSettingsWindow (false);

    sideBar->repaint();
    sideBar->setVisible (true);
    sideBar->getTabs().setCurrentTabIndex (0);
    resized();

    // A fresh program has nothing to lose. What the regions settle into once the message loop
    // runs is still the program's own doing, not the user's.
    markDocumentAsSavedOnceChainsAreListed();
}

MainContentComponent::~MainContentComponent()
{
    // A take still running is stored, not lost; there is no one left to tell about it.
    player.onRecordCommand = nullptr;
    if (recorder != nullptr)
        finishRecording (false);

    if (canvas != nullptr)
        mediator.removeChangeListener (canvas.get());

    programSettings->setValue ("Width", getWidth());
    programSettings->setValue ("Height", getHeight());

    if (! programSettings->saveIfNeeded())
        std::cerr << "Scribtone3: cannot write the settings file " << programSettings->getFile().getFullPathName() << std::endl;

    // The device stops calling the engine before any voice goes: no block may touch a gesture
    // that is being deleted.
    shutdownAudio();

    mediator.removeAllGestures();
    mediator.removeAllParamEditors();

    pluginListWindow.reset();

    webView.reset();

    // The automata window only shows the view; it must not outlive it holding a dangling content.
    if (automataWindow != nullptr)
        automataWindow->clearContentComponent();
}

//==============================================================================
juce::File MainContentComponent::getProgramSettingsFile()
{
    return getSettingsFolder().getChildFile ("Scribtone3.settings");
}

juce::Rectangle<int> MainContentComponent::initialBounds (int savedWidth, int savedHeight, juce::Rectangle<int> userArea)
{
    // A damaged or hand-edited file may hold anything: only sizes a screen could show are used.
    constexpr int largestUsable = 32768;
    const auto usable = [] (int size) { return size > 0 && size <= largestUsable; };

    if (! usable (savedWidth) || ! usable (savedHeight))
        return userArea;

    // A size saved on a larger screen still fits this one.
    return { 0, 0, juce::jmin (savedWidth, userArea.getWidth()), juce::jmin (savedHeight, userArea.getHeight()) };
}

MainContentComponent::Layout MainContentComponent::layoutFor (int width, int height, bool sideBarVisible)
{
    Layout layout;
    const int toolbarHeight = juce::jmin (height, height / 11);
    layout.toolbar = { 0, 0, width, toolbarHeight };

    const int sideBarWidth = sideBarVisible ? juce::jmin (width, 320) : 0;
    if (sideBarVisible)
        layout.sideBar = { 0, toolbarHeight, sideBarWidth, height - toolbarHeight };

    layout.canvas = { sideBarWidth, toolbarHeight, width - sideBarWidth, height - toolbarHeight };
    layout.recordingThumbnail = { sideBarWidth + 100, toolbarHeight + 100, juce::jmax (0, width - sideBarWidth - 200), 180 };
    layout.settingsPanel = { 0, width / 12, width, height - width / 12 };
    return layout;
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff778899));
}

void MainContentComponent::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight(), sideBar != nullptr && sideBar->isVisible());

    if (toolbar != nullptr)
        toolbar->setBounds (layout.toolbar);
    if (sideBar != nullptr && sideBar->isVisible())
        sideBar->setBounds (layout.sideBar);
    if (canvas != nullptr)
        canvas->setBounds (layout.canvas);
    if (webView != nullptr)
        webView->setBounds (layout.canvas);
    if (settingsPanel != nullptr)
        settingsPanel->setBounds (layout.settingsPanel);
    if (recordingThumbnail != nullptr)
        recordingThumbnail->setBounds (layout.recordingThumbnail);
}

bool MainContentComponent::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        deleteGestures();
        return true;
    }
    return false;
}

void MainContentComponent::deleteGestures()
{
    if (mediator.getCurrentGesture() != nullptr)
    {
        mediator.deleteCurrentGesture();
        if (canvas != nullptr)
            canvas->getDisplayGestures()->clearSelection();
    }
    else
    {
        mediator.deleteSelectedGestures();
    }
}

//==============================================================================
void MainContentComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    player.prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void MainContentComponent::releaseResources()
{
    player.releaseResources();
}

void MainContentComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    // The engine itself hands the device silence while an export renders offline.
    player.getNextAudioBlock (block);
}

//==============================================================================
void MainContentComponent::showSettingsWindow (bool show)
{
    if (settingsWindow != nullptr)
    {
        if (show)
        {
            WindowPlacement::bringToFront (*settingsWindow);
        }
        else
        {
            WindowPlacement::bringForward (*settingsWindow);
            refreshMenuBar();
        }
        return;
    }

    if (show)
    {
        // A new window is the newest, in front of the others with or without a window manager.
        settingsWindow = std::make_unique<SettingsGUIWindow> (*this, *settingsPanel);
        settingsWindow->toFront (true);
        refreshMenuBar();
    }
}

void MainContentComponent::settingsWindowClosed()
{
    settingsWindow.reset();
    refreshMenuBar();
}

void MainContentComponent::pluginListWindowClosed()
{
    pluginListWindow.reset();
    refreshMenuBar();
}

void MainContentComponent::placeMixerBelowToolbar()
{
    if (mixerWindow != nullptr && toolbar != nullptr && toolbar->getPeer() != nullptr)
        WindowPlacement::fitBelow (*mixerWindow, mixerWindow->getBounds(), toolbar->getScreenBounds().getBottom());
}

void MainContentComponent::showAutomataWindow()
{
    settingsPanel->setVisible (false);
    automataWindow->setResizable (true, false);
    WindowPlacement::useTitleBarOfDesktop (*automataWindow);
    automataView->setBounds (0, 0, 400, 400);
    automataWindow->setContentNonOwned (automataView.get(), true);
    // Placed before it shows: a window manager takes a new window on where it is then.
    automataWindow->joinDesktop();
    WindowPlacement::fit (*automataWindow, { 400, 400 }, true);
    WindowPlacement::bringToFront (*automataWindow);
    refreshMenuBar();
}

void MainContentComponent::showLanguageWindow()
{
    settingsPanel->setVisible (false);
    languageWindow->setResizable (true, false);
    WindowPlacement::useTitleBarOfDesktop (*languageWindow);
    languageWindow->joinDesktop();
    WindowPlacement::fit (*languageWindow, { 300, 200 }, true);
    WindowPlacement::bringToFront (*languageWindow);
}

void MainContentComponent::showSideBarTab (int tab)
{
    auto& bar = sideBar->getTabs().getTabbedButtonBar();
    rememberedSideBarTab = (tab == 0 || tab == 1) ? tab : bar.getCurrentTabIndex();

    showSettingsWindow (false);
    // The side bar comes back beside the canvas, not beside a help page.
    closeWebView();
    sideBar->repaint();
    sideBar->setVisible (true);
    bar.setCurrentTabIndex (tab == -1 ? rememberedSideBarTab : tab);
    resized();
}

void MainContentComponent::closeSideBar()
{
    sideBar->setVisible (false);
    resized();
}

juce::String MainContentComponent::helpPageURL (const juce::String& relativePath)
{
    return juce::URL (getInstallFolder().getChildFile ("Documentation").getChildFile (relativePath)).toString (false);
}

void MainContentComponent::showInfoPage()
{
    showHelpPage (infoPagePath);
}

void MainContentComponent::showUserManual()
{
    showHelpPage (userManualPath);
}

void MainContentComponent::showHelpPage (const juce::String& relativePath)
{
    sideBar->setVisible (false);
    resized();
    showSettingsWindow (false);

    if (webView == nullptr)
    {
        webView = helpPageViewFactory();
        addChildComponent (*webView);
    }

    resized();
    webView->setVisible (true);
    webView->toFront (true);
    webView->goToURL (helpPageURL (relativePath));
}

void MainContentComponent::closeWebView()
{
    // The page's helper process ends with the view: a closed page costs nothing.
    webView.reset();
}
