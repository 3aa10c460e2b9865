#include "app/ScribtoneApp.h"

#include "app/MainContentComponent.h"
#include "app/Translations.h"
#include "app/WindowPlacement.h"
#include "engine/SoundsPlayer.h"

ScribtoneApp::MainWindow::MainWindow (const juce::String& name, juce::AudioDeviceManager& deviceManager, AudioMediator& hub)
    : DocumentWindow (name, juce::Colour (0xffd3d3d3), DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);

    // The menu bar first: the window then takes the content's size plus the menu bar's, and the
    // content keeps the size it restored.
    menuModel = std::make_unique<MainMMenu>();
    setMenuBar (menuModel.get());

    mainContent = std::make_unique<MainContentComponent> (deviceManager, &hub);
    setContentNonOwned (mainContent.get(), true);
    setResizable (true, true);

    // The content takes the whole user area on a first start; with the menu bar and the window
    // manager's title bar the window would reach past the screen's edge, so the window is fitted
    // to the user area, decorations included, and the content shrinks by what they take. The
    // content then saves a size that opens the same way the next time. The mixer, shown since
    // the content made it, then goes below the tool bar.
    WindowPlacement::fit (*this, getBounds(), true, [content = juce::Component::SafePointer<MainContentComponent> (mainContent.get())]
    {
        if (content != nullptr)
            content->placeMixerBelowToolbar();
    });
    setVisible (true);
}

ScribtoneApp::MainWindow::~MainWindow()
{
    // The content is taken out first: without the menu bar it would grow to the whole window,
    // and save that size. The menu bar component must not outlive the model it shows.
    clearContentComponent();
    setMenuBar (nullptr);
    mainContent.reset();
    menuModel.reset();
}

void ScribtoneApp::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void ScribtoneApp::MainWindow::refreshMenuBar()
{
    if (menuModel != nullptr)
        menuModel->menuItemsChanged();
}

//==============================================================================
juce::StringArray ScribtoneApp::MainMMenu::getMenuBarNames()
{
    juce::StringArray names;
    for (auto* name : { NEEDS_TRANS ("File"), NEEDS_TRANS ("Edit"), NEEDS_TRANS ("Play"), NEEDS_TRANS ("View"), NEEDS_TRANS ("Help"),
                        NEEDS_TRANS ("Settings"), NEEDS_TRANS ("Plugins"), NEEDS_TRANS ("Automata"), NEEDS_TRANS ("Windows") })
        names.add (TRANS (name));
    return names;
}

juce::PopupMenu ScribtoneApp::MainMMenu::getMenuForIndex (int menuIndex, const juce::String&)
{
    using C = MainContentComponent;
    static const std::vector<std::vector<int>> commandMenus {
        { C::newProject, 0, C::openProject, C::saveProject, C::saveProjectAs, C::renderProject, 0, C::quit },
        { C::undo, C::redo, 0, C::deleteCommand, C::copy, C::paste },
        { SoundsPlayer::playCommand, SoundsPlayer::stopCommand, SoundsPlayer::recordCommand },
        { C::showSoundsLibrary, C::showSynthesisLibrary, C::showRecordings, C::showGesturesList, C::closeSidebar },
        { C::showAbout, C::showHelp },
        { C::showSettings },
        { C::showPluginTracks, C::showPluginList },
        { C::showAutomataSettings, C::openAutomataSettings, C::saveAutomataSettings },
    };

    juce::PopupMenu menu;

    if (juce::isPositiveAndBelow (menuIndex, (int) commandMenus.size()))
    {
        auto& commands = ScribtoneApp::getCommandManager();
        for (int id : commandMenus[(size_t) menuIndex])
        {
            if (id == 0)
                menu.addSeparator();
            else
                menu.addCommandItem (&commands, id);
        }

        // The framework writes a key without modifiers as "shortcut: 'R'" beside the others'
        // "ctrl + S", and names keys in English: every key is written the one way, translated.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& item = it.getItem(); item.commandManager != nullptr)
                item.shortcutKeyDescription = Translations::describeKeys (commands.getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID));
        return menu;
    }

    // "Windows": the visible, not minimised document windows, in the order they were made (the
    // desktop's own list follows the stacking order instead).
    windowsInMenu.clear();
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    {
        auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
        if (window == nullptr || ! window->isVisible() || window->isMinimised())
            continue;

        windowsInMenu.add (window);
        menu.addItem (firstWindowItemId - 1 + windowsInMenu.size(), window->getName(), true, window->isActiveWindow());
    }
    return menu;
}

void ScribtoneApp::MainMMenu::menuItemSelected (int menuItemID, int)
{
    if (menuItemID < firstWindowItemId)
        return;

    const auto chosen = windowsInMenu[menuItemID - firstWindowItemId];
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (chosen.get()))
    {
        WindowPlacement::bringToFront (*window);
        window->grabKeyboardFocus();
    }
}
