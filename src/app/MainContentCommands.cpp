/*
 * Describes the main content's commands in one table and carries them out. getAllCommands() and
 * getCommandInfo() read the table, while perform() picks the action by id, so a new command needs
 * both a row and a case. A command without a row counts as disabled here and passes on to the
 * player, the next target in the chain. One with a row but no case would do nothing and still be
 * reported as handled.
 */
#include "app/MainContentComponent.h"

#include "app/ScribtoneApp.h"
#include "app/SideBar.h"
#include "app/WindowPlacement.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/AvailablePluginListWindow.h"

namespace
{
    // One command as the menus and key mappings see it. The texts are string literals kept as
    // untranslated keys, so the bare pointers stay valid for the whole run.
    struct CommandRow
    {
        juce::CommandID id;
        const char* category;
        const char* shortName;
        const char* description;
        std::vector<juce::KeyPress> keys;   // owned: a row outlives the braces it was written in
    };

    // JUCE's command modifier is Ctrl on Linux and Windows and Cmd on macOS, so one table serves
    // all of them.
    constexpr auto ctrl = juce::ModifierKeys::commandModifier;
    constexpr auto ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    // Built on the first call and shared by reference from then on. NEEDS_TRANS only marks a text
    // for translation and leaves it as it is, so the table doesn't freeze the language that was
    // current when it was built.
    const std::vector<CommandRow>& commandTable()
    {
        using C = MainContentComponent;
        using K = juce::KeyPress;
        static const std::vector<CommandRow> rows {
            { C::newProject, "file", NEEDS_TRANS ("New Project..."), NEEDS_TRANS ("Clear all and start fresh"), { K ('n', ctrl, 0) } },
            { C::openProject, "file", NEEDS_TRANS ("Open Project..."), NEEDS_TRANS ("Select a project to open"), { K ('o', ctrl, 0) } },
            { C::saveProject, "file", NEEDS_TRANS ("Save"), NEEDS_TRANS ("Save the current project"), { K ('s', ctrl, 0) } },
            // Shift alone would fire while typing a capital S; the usual Save As shortcut.
            { C::saveProjectAs, "file", NEEDS_TRANS ("Save Project As..."), NEEDS_TRANS ("Save the current project"), { K ('s', ctrlShift, 0) } },
            { C::renderProject, "file", NEEDS_TRANS ("Render Project..."), NEEDS_TRANS ("Export the piece into an audio file"), { K ('r', ctrl, 0) } },
            { C::quit, "file", NEEDS_TRANS ("Quit..."), NEEDS_TRANS ("Quit Application"), { K ('q', ctrl, 0) } },
            { C::undo, "edit", NEEDS_TRANS ("Undo"), NEEDS_TRANS ("Undo the last step"), { K ('z', ctrl, 0) } },
            { C::redo, "edit", NEEDS_TRANS ("Redo"), NEEDS_TRANS ("Redo the last undo step"), { K ('z', ctrlShift, 0) } },
            { C::deleteCommand, "edit", NEEDS_TRANS ("Delete"), NEEDS_TRANS ("Delete the selected gesture"),
              { K (K::backspaceKey, 0, 0), K (K::deleteKey, 0, 0), K (K::backspaceKey, ctrl, 0) } },
            { C::copy, "edit", NEEDS_TRANS ("Copy"), NEEDS_TRANS ("Copy the selected gesture"), { K ('c', ctrl, 0) } },
            { C::paste, "edit", NEEDS_TRANS ("Paste"), NEEDS_TRANS ("Paste the gesture in the clipboard"), { K ('v', ctrl, 0) } },
            { C::showSoundsLibrary, "view", NEEDS_TRANS ("Sounds Library"), NEEDS_TRANS ("Open Sounds Library"), { K ('1', ctrl, 0) } },
            { C::showSynthesisLibrary, "view", NEEDS_TRANS ("Synthesis Library"), NEEDS_TRANS ("Open Synthesis Library"), { K ('2', ctrl, 0) } },
            { C::showRecordings, "view", NEEDS_TRANS ("Recordings"), NEEDS_TRANS ("Show the list of recordings"), { K ('3', ctrl, 0) } },
            { C::showGesturesList, "view", NEEDS_TRANS ("Gestures List"), NEEDS_TRANS ("Shows a list of gestures"), { K ('4', ctrl, 0) } },
            { C::closeSidebar, "view", NEEDS_TRANS ("Close Sidebar"), NEEDS_TRANS ("Closes the sidebar"), { K ('w', ctrl, 0) } },
            { C::showAbout, "help", NEEDS_TRANS ("About"), NEEDS_TRANS ("Show information about the program"), {} },
            { C::showHelp, "help", NEEDS_TRANS ("Help"), NEEDS_TRANS ("Show help how to use the program"), {} },
            { C::showSettings, "Settings", NEEDS_TRANS ("Settings"), NEEDS_TRANS ("Show program settings"), {} },
            { C::showPluginTracks, "Plugins", NEEDS_TRANS ("Show Plugin Tracks"), NEEDS_TRANS ("Show Plugin Tracks"), {} },
            { C::showPluginList, "Plugins", NEEDS_TRANS ("Show Plugin List"), NEEDS_TRANS ("Show plugin list"), {} },
            { C::showAutomataSettings, "automata", NEEDS_TRANS ("Automata Settings"), NEEDS_TRANS ("Show automata settings for event generation"), {} },
            { C::openAutomataSettings, "automata", NEEDS_TRANS ("Open Automata Settings"), NEEDS_TRANS ("choose a settings file to open"), {} },
            { C::saveAutomataSettings, "automata", NEEDS_TRANS ("Save Automata Settings"), NEEDS_TRANS ("Saves the settings of the automata window"), {} },
        };
        return rows;
    }
}

// The command manager asks here after this component has declined an id. That is how the engine's
// commands, which have no row in the table, reach the player.
juce::ApplicationCommandTarget* MainContentComponent::getNextCommandTarget()
{
    return &player;
}

void MainContentComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : commandTable())
        commands.add (row.id);
}

// JUCE passes in a result already marked as disabled when it tests whether a target can run a
// command. An id without a row leaves that mark in place, and the search goes on to the next
// target.
void MainContentComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& row : commandTable())
    {
        if (row.id != commandID)
            continue;

        // The texts are translated at each query, so asking again after a language switch gives
        // the new ones. The category is passed on untranslated. Flags of 0 clear the disabled mark
        // and leave the command unticked.
        result.setInfo (TRANS (row.shortName), TRANS (row.description), row.category, 0);
        for (const auto& key : row.keys)
            result.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
        return;
    }
}

// Reached through the command manager only for ids that have a row. Other ids go past this
// component, so they don't end a preview.
bool MainContentComponent::perform (const InvocationInfo& info)
{
    // A preview in the side bar ends whenever the user asks for anything else.
    if (sideBar != nullptr)
        sideBar->stopPreview();

    switch (info.commandID)
    {
        case openProject:           chooseProjectFileToOpen(); break;
        case saveProject:           saveCurrentProject(); break;
        case saveProjectAs:         chooseProjectFileToSave(); break;
        case newProject:            confirmDeleteAll(); break;
        case renderProject:         chooseExportFile(); break;
        // Asks the application object to quit instead of ending the message loop directly, so
        // whatever it does on a quit request still happens.
        case quit:                  juce::JUCEApplication::getInstance()->systemRequestedQuit(); break;
        // Takes back one whole transaction: an automata launch opens a single one for all its
        // gestures, so one undo removes the group.
        case undo:                  mediator.getUndoManager().undo(); break;
        case redo:                  mediator.getUndoManager().redo(); break;
        // Deletes the current gesture if there is one, otherwise the selected ones. keyPressed()
        // calls the same method for plain Backspace and Delete, so both routes act alike.
        case deleteCommand:         deleteGestures(); break;
        case copy:                  break;
        case paste:                 break;
        // The numbers are tab indexes in the side bar. Showing a tab also closes an open help
        // page, which ends that page's helper process.
        case showSoundsLibrary:     showSideBarTab (0); break;
        case showSynthesisLibrary:  showSideBarTab (1); break;
        case showRecordings:        showSideBarTab (2); break;
        case showGesturesList:      showSideBarTab (3); break;
        case closeSidebar:          closeSideBar(); break;
        case showAbout:             showInfoPage(); break;
        case showHelp:              showUserManual(); break;
        case showSettings:          showSettingsWindow (true); break;
        // The mixer window is made in the constructor, so here it is only raised, never created.
        case showPluginTracks:      if (mixerWindow != nullptr) WindowPlacement::bringToFront (*mixerWindow); break;
        // Made on the first request and destroyed by pluginListWindowClosed(), so a request after
        // closing builds a new window, while one that is still open is just raised.
        case showPluginList:
            if (pluginListWindow == nullptr)
                pluginListWindow = std::make_unique<AvailablePluginListWindow> (*this, ScribtoneApp::getPluginFormatManager());
            WindowPlacement::bringToFront (*pluginListWindow);
            break;
        case showAutomataSettings:  showAutomataWindow(); break;
        case openAutomataSettings:  chooseAutomataSettingsFileToOpen(); break;
        case saveAutomataSettings:  chooseAutomataSettingsFileToSave(); break;
        default: break;
    }

    repaint();
    // True tells the command manager that the search is over, so the player isn't asked about this
    // command.
    return true;
}
