// The real main window under a display: menus, commands and keys, the help pages, and the
// open / save / save as / new / quit sequences with the user's answers given by the test.
#include <gtest/gtest.h>

#include "app/QuorToolbar.h"
#include "app/SettingsGUI.h"
#include "app/SideBar.h"
#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"
#include "document/DocumentNames.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/TestMainWindow.h"

namespace
{
using Answer = MainContentComponent::UnsavedChangesAnswer;
using C = MainContentComponent;

// JUCE makes this modifier Ctrl on Linux and Windows and Cmd on macOS, so keys built from it
// follow the platform.
constexpr auto commandKey = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

// Gives each test a main window of its own and an empty-handed start: no queued answers, no
// project file. Answers are queued on ui before the action that asks for them, and what was asked
// is read from ui afterwards.
struct MainWindow : public ::testing::Test
{
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip here, so TearDown has to cope with no
        // window and with a default File in projects.
        if (! isDisplayAvailable())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ui = std::make_unique<TestMainWindow>();
        projects = getDocumentsFolder().getChildFile ("ProjectFiles");
        projects.createDirectory();
    }

    void TearDown() override
    {
        // The window goes first, so nothing in it is still using the project files when their
        // folder is deleted. After a skipped SetUp the pointer is null, which reset accepts, and
        // the default File does not exist, so nothing is deleted.
        ui.reset();
        if (projects.exists())
            projects.deleteRecursively();
    }

    juce::String title() { return ui->window().getName(); }
    int gestureCount()   { return ui->hub().getGestureComponents().size(); }

    std::unique_ptr<TestMainWindow> ui;
    juce::File projects;
};

/** The items of one menu: id, text, key, enabled and ticked; separators as id 0. */
struct MenuItem
{
    int id;
    juce::String text, key;
    bool enabled, ticked;
};

// Copies the texts and flags out of the menu, so the result stays valid when the menu was a
// temporary, as it is for the callers here. A separator is given id 0, whatever id it carries
// itself.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.isSeparator ? 0 : item.itemID, item.text, item.shortcutKeyDescription, item.isEnabled, item.isTicked });
    }
    return items;
}

/** A component that wants the keyboard focus and, like a button, takes the space and return
    keys for itself. */
struct FocusProbe : public juce::Component
{
    FocusProbe() { setWantsKeyboardFocus (true); }
    // Returning true claims the key, so JUCE passes it no further up the parents. A count above 0
    // therefore means that a key reached the focused component before the commands had taken it.
    bool keyPressed (const juce::KeyPress&) override { ++keysTaken; return true; }
    int keysTaken = 0;
};
} // namespace

// Walks the first eight menus against a table, comparing texts, states and keys both in the menu
// and in the command manager's key mappings. The ninth menu, Windows, changes with the open
// windows and has a test of its own.
TEST_F (MainWindow, TheNineMenusHoldTheirCommandsWithNamesAndKeys)
{
    auto& model = *ui->window().getMenuModel();
    EXPECT_EQ (model.getMenuBarNames(),
               juce::StringArray ({ "File", "Edit", "Play", "View", "Help", "Settings", "Plugins", "Automata", "Windows" }));

    // Lets JUCE write the expected key text, so the table holds for the platform's own names and
    // symbols.
    const auto keyText = [] (int code, int modifiers) { return juce::KeyPress (code, modifiers, 0).getTextDescriptionWithIcons(); };
    // One row for each of the menus 0 to 7, in menu bar order; id 0 marks a separator. The row's
    // place is the index passed to getMenuForIndex, so a new menu in the middle needs its row at
    // the same place.
    const std::vector<std::vector<std::pair<int, juce::String>>> expected {
        { { 103, "New Project..." }, { 0, "" }, { 100, "Open Project..." }, { 101, "Save" }, { 102, "Save Project As..." },
          { 104, "Render Project..." }, { 0, "" }, { 105, "Quit..." } },
        { { 200, "Undo" }, { 201, "Redo" }, { 0, "" }, { 202, "Delete" }, { 203, "Copy" }, { 204, "Paste" } },
        { { 400, "Play" }, { 401, "Stop" }, { 403, "Record" } },
        { { 500, "Sounds Library" }, { 501, "Synthesis Library" }, { 502, "Recordings" }, { 503, "Gestures List" }, { 504, "Close Sidebar" } },
        { { 600, "About" }, { 601, "Help" } },
        { { 700, "Settings" } },
        { { 800, "Show Plugin Tracks" }, { 803, "Show Plugin List" } },
        { { 900, "Automata Settings" }, { 901, "Open Automata Settings" }, { 902, "Save Automata Settings" } },
    };
    // A command that is missing from this map, such as Stop (401) or About (600), is expected to
    // have no key, and its menu item to show none.
    const std::map<int, juce::String> keys {
        { 103, keyText ('n', commandKey) }, { 100, keyText ('o', commandKey) }, { 101, keyText ('s', commandKey) }, { 102, keyText ('s', commandKey | shift) },
        { 104, keyText ('r', commandKey) }, { 105, keyText ('q', commandKey) }, { 200, keyText ('z', commandKey) }, { 201, keyText ('z', commandKey | shift) },
        { 202, keyText (juce::KeyPress::backspaceKey, 0) }, { 203, keyText ('c', commandKey) }, { 204, keyText ('v', commandKey) },
        { 400, keyText (juce::KeyPress::spaceKey, 0) }, { 403, keyText ('r', 0) },
        { 500, keyText ('1', commandKey) }, { 501, keyText ('2', commandKey) }, { 502, keyText ('3', commandKey) }, { 503, keyText ('4', commandKey) },
        { 504, keyText ('w', commandKey) },
    };

    for (int menu = 0; menu < (int) expected.size(); ++menu)
    {
        const auto items = itemsOf (model.getMenuForIndex (menu, {}));
        // Stops the test when the sizes differ, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ (items.size(), expected[(size_t) menu].size()) << "menu " << menu;

        for (size_t i = 0; i < items.size(); ++i)
        {
            const auto& [id, text] = expected[(size_t) menu][i];
            EXPECT_EQ (items[i].id, id) << "menu " << menu << " item " << i;
            if (id == 0)
                continue;

            EXPECT_EQ (items[i].text, text) << id;
            EXPECT_TRUE (items[i].enabled) << id;
            EXPECT_FALSE (items[i].ticked) << id;
            // A command item shows the first key of the command's mapping, written as the key's own
            // description whether or not it has modifiers ("R", as "ctrl + S").
            const auto assigned = ScribtoneApp::getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand (id);
            const auto key = keys.find (id);
            EXPECT_EQ (assigned.isEmpty() ? juce::String() : assigned.getFirst().getTextDescriptionWithIcons(),
                       key != keys.end() ? key->second : juce::String()) << id;
            // The description may list several keys with commas between them, as Delete has three,
            // so the part before the first comma is compared. Without a comma the whole text is
            // taken.
            EXPECT_EQ (items[i].key.upToFirstOccurrenceOf (",", false, false), key != keys.end() ? key->second : juce::String()) << id;
        }
    }

    const auto play = itemsOf (model.getMenuForIndex (2, {}));
    // The loop builds its expected texts with JUCE's own function, so these two literals pin down
    // what the user really reads beside Play and Record.
    EXPECT_EQ (play[0].key, "spacebar");
    EXPECT_EQ (play[2].key, "R");

    // The content's commands, then the engine's: 24 + 5, Delete with its three keys.
    auto& commands = ScribtoneApp::getCommandManager();
    EXPECT_EQ (commands.getNumCommands(), 29);
    EXPECT_EQ (commands.getKeyMappings()->getKeyPressesAssignedToCommand (C::deleteCommand).size(), 3);
    // Backspace with the command modifier has to delete as well as plain Backspace, which the
    // table above shows as the first of the three keys.
    EXPECT_EQ (commands.getKeyMappings()->findCommandForKeyPress (juce::KeyPress (juce::KeyPress::backspaceKey, commandKey, 0)), C::deleteCommand);

    juce::Array<juce::CommandID> order;
    ui->content().getAllCommands (order);
    // The 24 ids follow the order of the menus, with File's New before Open. Play's 400, 401 and
    // 403 are absent, as they are not the content's commands but belong to the engine's five.
    EXPECT_EQ (order, juce::Array<juce::CommandID> ({ 103, 100, 101, 102, 104, 105, 200, 201, 202, 203, 204, 500, 501, 502,
                                                      503, 504, 600, 601, 700, 800, 803, 900, 901, 902 }));
    EXPECT_EQ (commands.getCommandForID (C::showSettings)->categoryName, "Settings");
    EXPECT_EQ (commands.getCommandForID (C::openProject)->categoryName, "file");
}

TEST_F (MainWindow, TheWindowsMenuListsVisibleWindowsInTheOrderTheyWereMade)
{
    auto& model = *ui->window().getMenuModel();
    auto& content = ui->content();

    // Asks the model for a new menu at each call, so a window shown or hidden in between is seen
    // by the next call.
    const auto windowsMenu = [&] { return itemsOf (model.getMenuForIndex (8, "Windows")); };
    const auto names = [&]
    {
        juce::StringArray result;
        // Ids have to run on from the first window id without a gap, because menuItemSelected gets
        // nothing but the id to find the window by. A separator would come through as 0 and fail
        // here as well.
        int expectedId = ScribtoneApp::MainMMenu::firstWindowItemId;
        for (const auto& item : windowsMenu())
        {
            EXPECT_EQ (item.id, expectedId++);
            result.add (item.text);
        }
        return result;
    };

    // The automata and language windows are made hidden, with the content; the settings window
    // is made when asked for.
    EXPECT_EQ (names(), juce::StringArray ({ "Scribtone3", "Plugin Tracks" }));
    ui->invoke (C::showSettings);
    EXPECT_EQ (names(), juce::StringArray ({ "Scribtone3", "Plugin Tracks", "Settings" }));

    // Creation order, whatever the stacking order.
    content.getMixTableWindow()->toFront (false);
    ui->invoke (C::showAutomataSettings);
    EXPECT_EQ (names(), juce::StringArray ({ "Scribtone3", "Plugin Tracks", "Automaton Settings", "Settings" }));

    // Hidden windows are left out (so are minimised ones, which need a window manager to exist).
    content.getAutomataWindow()->closeButtonPressed();
    content.getMixTableWindow()->setVisible (false);
    pumpMessages (100);
    EXPECT_EQ (names(), juce::StringArray ({ "Scribtone3", "Settings" }));

    // The active window is ticked.
    ui->window().toFront (true);
    pumpMessages (100);
    // Compares with isActiveWindow instead of expecting a tick outright: the display may not give
    // the window the activation it asked for, and then no item may be ticked.
    for (const auto& item : windowsMenu())
        EXPECT_EQ (item.ticked, item.text == "Scribtone3" && ui->window().isActiveWindow()) << item.text;

    // A window closed after the menu was built is skipped; ids below the list are the commands'.
    ASSERT_EQ (windowsMenu().size(), 2u);
    // With Settings gone, the first id + 1 points just past the end of the list and + 7 far past
    // it; both must do nothing. A New Project id must not start the command from here either,
    // which would have left an entry in confirmations.
    content.settingsWindowClosed();
    model.menuItemSelected (ScribtoneApp::MainMMenu::firstWindowItemId + 1, 8);
    model.menuItemSelected (ScribtoneApp::MainMMenu::firstWindowItemId + 7, 8);
    model.menuItemSelected (C::newProject, 0);
    EXPECT_EQ (ui->confirmations.size(), 0);

    model.menuItemSelected (ScribtoneApp::MainMMenu::firstWindowItemId, 8);
    // Passes when no component of ours has the focus, since the display decides that. When one has
    // it, it must be inside the main window.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent() == nullptr
                   || juce::Component::getCurrentlyFocusedComponent()->getTopLevelComponent() == &ui->window(), true);
}

// Sends keys through the window and looks at what the commands changed, so a key that is mapped
// but does not arrive fails here. The menu test compares the mappings alone.
TEST_F (MainWindow, CommandKeysReachTheirCommands)
{
    auto& content = ui->content();
    auto* sideBar = content.getSideBar();
    EXPECT_TRUE (ui->press (juce::KeyPress ('w', commandKey, 0)));

    EXPECT_FALSE (sideBar->isVisible());
    EXPECT_EQ (content.getDisplayArea()->getX(), 0);

    EXPECT_TRUE (ui->press (juce::KeyPress ('3', commandKey, 0)));
    EXPECT_TRUE (sideBar->isVisible());
    // Tab indices count from 0, so Ctrl+3, the Recordings command, selects index 2. The canvas
    // moves over to start where the side bar ends.
    EXPECT_EQ (sideBar->getTabs().getCurrentTabIndex(), 2);
    EXPECT_EQ (content.getDisplayArea()->getX(), sideBar->getWidth());

    // Undo by its key takes back a drawn gesture; Backspace deletes the current one.
    ui->hub().setCurrentGesture (ui->drawGesture());
    // JUCE's UndoManager joins actions to the running transaction until a new one is begun.
    // Without this line, drawing and deletion would be undone together and the count would end at
    // 0, not 1.
    ui->hub().getUndoManager().beginNewTransaction();
    ASSERT_EQ (gestureCount(), 1);
    EXPECT_TRUE (ui->press (juce::KeyPress (juce::KeyPress::backspaceKey, 0, 0)));
    EXPECT_EQ (gestureCount(), 0);
    EXPECT_TRUE (ui->press (juce::KeyPress ('z', commandKey, 0)));
    EXPECT_EQ (gestureCount(), 1);

    // Ctrl+Shift+S is Save As: a save dialog.
    ui->chosenFiles.push_back ({});
    EXPECT_TRUE (ui->press (juce::KeyPress ('s', commandKey | shift, 0)));
    ASSERT_EQ (ui->fileRequests.size(), 1u);
    EXPECT_EQ (ui->fileRequests[0].title, "Save Scribtone Project...");
}

// Sends Space, M and Return to components in two windows and expects the player to react in the
// same way, with the focused component seeing none of them. A text field being typed in is the
// exception.
TEST_F (MainWindow, TheEngineKeysWorkWhateverHasTheFocus)
{
    auto& player = ui->player();
    auto* canvas = ui->content().getDisplayArea();

    FocusProbe probe;
    // Adding a component by reference leaves it owned by this function. The probes and the text
    // field detach themselves when it returns, before TearDown destroys the window they were added
    // to.
    canvas->addAndMakeVisible (probe);
    probe.setBounds (0, 0, 50, 50);

    juce::TextEditor nameField;
    canvas->addAndMakeVisible (nameField);
    nameField.setBounds (0, 60, 200, 24);

    struct Case { juce::Component* focused; const char* where; };
    FocusProbe inMixer;
    ui->content().getMixTableWindow()->getContentComponent()->addAndMakeVisible (inMixer);
    inMixer.setBounds (0, 0, 50, 50);

    for (const auto& c : { Case { &probe, "canvas" }, Case { &inMixer, "mixer window" }, Case { &ui->content(), "content" } })
    {
        ASSERT_TRUE (TestMainWindow::focusOn (*c.focused)) << c.where;
        pumpMessages (50);   // focus changes are announced asynchronously
        // The key enters at the native window that holds the focused component, as a real
        // keystroke would, so the mixer window's own key handling is covered too.
        auto* peer = c.focused->getPeer();

        // Sets a known state for each round, as Space toggles: the first press has to start the
        // player and the second has to stop it.
        player.setPlayState (SoundsPlayer::stopped);
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_TRUE (player.isPlaying()) << c.where;
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_FALSE (player.isPlaying()) << c.where;

        // Mute is left switched over by the previous round, so the check is that the key changed
        // it, not which state it ends in.
        const auto muted = player.isMuted();
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('m')));
        EXPECT_NE (player.isMuted(), muted) << c.where;

        // Starts away from 0, since a Return key that did nothing would otherwise go unnoticed.
        player.setPlayPosition (4800);
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (player.getPlayPosition(), 0) << c.where;
    }
    // The probes claim whatever reaches them, so 0 shows that the commands got the keys ahead of
    // the focused component.
    EXPECT_EQ (probe.keysTaken + inMixer.keysTaken, 0);

    // A text field keeps its keys: the space is typed, not played.
    // (Only while it really has the focus: the X server may move it to another window of ours.)
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        ASSERT_TRUE (TestMainWindow::focusOn (nameField));
        pumpMessages (50);
        if (nameField.hasKeyboardFocus (false))
            break;
    }
    ASSERT_TRUE (nameField.hasKeyboardFocus (false));
    player.setPlayState (SoundsPlayer::stopped);
    // A text editor inserts the key's text character, the third argument, and not its key code.
    // The presses above leave it out, as the code is enough to match a command.
    nameField.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (nameField.getText(), " ");
}

// Takes a project through three saves: cancelled, given a name, and repeated. A project file
// becomes known by a successful save, and from then on Save writes there without a dialog.
TEST_F (MainWindow, SaveAsksForAFileUntilOneIsKnownAndThenWritesIt)
{
    ui->drawGesture();

    // Cancelled: nothing is written and nothing changes.
    ui->chosenFiles.push_back ({});
    ui->invoke (C::saveProject);
    ASSERT_EQ (ui->fileRequests.size(), 1u);
    // This refers into the list of requests, so it is read before the next command adds an entry,
    // which might move the ones already there.
    const auto& request = ui->fileRequests[0];
    EXPECT_EQ (request.title, "Save Scribtone Project...");
    EXPECT_EQ (request.startFolder, projects);
    EXPECT_EQ (request.flags, 134);
    EXPECT_EQ (request.patterns, "*.zebxml");
    EXPECT_EQ (ui->content().getCurrentProjectFile(), juce::File());
    EXPECT_TRUE (ui->content().hasUnsavedChanges());

    // A name without extension gets it; the title names the file.
    ui->chosenFiles.push_back (projects.getChildFile ("song"));
    ui->invoke (C::saveProject);
    const auto song = projects.getChildFile ("song.zebxml");
    ASSERT_TRUE (song.existsAsFile());
    EXPECT_EQ (ui->content().getCurrentProjectFile(), song);
    EXPECT_EQ (title(), "Scribtone3 : song.zebxml");
    EXPECT_FALSE (ui->content().hasUnsavedChanges());

    // Save again: no dialog, the second gesture is in the file.
    ui->drawGesture (5.0f);
    EXPECT_TRUE (ui->content().hasUnsavedChanges());
    ui->invoke (C::saveProject);
    // Still two requests, the cancelled one and the one answered with "song": the third save asked
    // for nothing.
    EXPECT_EQ (ui->fileRequests.size(), 2u);
    // Reads the file back from disk, so the count of 2 speaks for what was written and not for
    // what the program holds in memory.
    const auto saved = juce::parseXML (song);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("Gestures")->getNumChildElements(), 2);
    EXPECT_EQ (saved->getChildByName ("ProjectSettings")->getStringAttribute ("Version"), "3.5.2");
    EXPECT_NE (saved->getChildByName ("FilterGraphs"), nullptr);
}

// The name the user picks and the file that gets written can differ, because the extension is
// replaced. The question about replacing has to be about the file that gets written.
TEST_F (MainWindow, SaveAsChangesTheExtensionAndAsksBeforeReplacingTheFinalFile)
{
    ui->drawGesture();
    const auto song = projects.getChildFile ("song.zebxml");

    ui->content().saveProjectTo (projects.getChildFile ("song.txt"));
    ASSERT_TRUE (song.existsAsFile());
    EXPECT_FALSE (projects.getChildFile ("song.txt").exists());
    EXPECT_TRUE (ui->confirmations.isEmpty());

    // "song" becomes song.zebxml, which exists: the dialog could not warn, so the program asks.
    song.replaceWithText ("keep me");
    ui->confirmAnswers.push_back (false);
    ui->content().saveProjectTo (projects.getChildFile ("song"));
    EXPECT_EQ (ui->confirmations.size(), 1);
    EXPECT_EQ (song.loadFileAsString(), "keep me");

    ui->confirmAnswers.push_back (true);
    ui->content().saveProjectTo (projects.getChildFile ("song"));
    EXPECT_NE (juce::parseXML (song), nullptr);

    // The name the dialog itself warned about is not asked about twice.
    ui->content().saveProjectTo (song);
    EXPECT_EQ (ui->confirmations.size(), 2);

    // Odd characters are fine; no name at all, or an unwritable folder, is said and changes nothing.
    const auto odd = projects.getChildFile (juce::String (juce::CharPointer_UTF8 ("Étude \"n°2\" & 'co' #1")));
    ui->content().saveProjectTo (odd);
    EXPECT_TRUE (odd.withFileExtension ("zebxml").existsAsFile());
    EXPECT_TRUE (ui->warnings.isEmpty()) << ui->warnings.joinIntoString ("\n");

    const auto current = ui->content().getCurrentProjectFile();
    const auto currentTitle = title();
    // The first name is an extension with nothing before it; the second lies in a folder that does
    // not exist and must not be created on the way. Both must give one warning and leave file and
    // title as they were.
    for (const auto& bad : { projects.getChildFile (".zebxml"), projects.getChildFile ("missing folder/song") })
    {
        ui->warnings.clear();
        ui->content().saveProjectTo (bad);
        EXPECT_EQ (ui->warnings.size(), 1) << bad.getFullPathName();
        EXPECT_EQ (ui->content().getCurrentProjectFile(), current);
        EXPECT_EQ (title(), currentTitle);
    }
    EXPECT_FALSE (projects.getChildFile ("missing folder").exists());
}

// Opening has to judge a file before it touches the current document. The second gesture is drawn
// after the save, so a failed open that fell back to the saved file would show up as 1 gesture
// instead of 2.
TEST_F (MainWindow, AFailedOpenChangesNothing)
{
    ui->drawGesture();
    ui->content().saveProjectTo (projects.getChildFile ("good"));
    ui->drawGesture (5.0f);
    ui->unsavedChangesAnswers.push_back (Answer::discard);

    const auto damaged = projects.getChildFile ("damaged.zebxml");
    damaged.replaceWithText ("<?xml version=\"1.0\"?><ProjectSettings><Gestures>");
    const auto foreign = projects.getChildFile ("foreign.zebxml");
    foreign.replaceWithText ("<?xml version=\"1.0\"?><svg width=\"10\"/>");

    // The whole document as text serves as the snapshot, so a change in some part not checked
    // separately below is caught too.
    const auto before = ui->hub().getDocumentTree().toXmlString();
    const auto current = ui->content().getCurrentProjectFile();
    const auto currentTitle = title();

    // In turn: XML that breaks off, sound XML with a foreign root, a file that is not there, a
    // folder, and an empty file as a cancelled dialog returns it. The first four warn once; the
    // last stays silent.
    for (const auto& file : { damaged, foreign, projects.getChildFile ("missing.zebxml"), projects, juce::File() })
    {
        ui->warnings.clear();
        ui->content().openProjectFile (file);
        EXPECT_EQ (ui->warnings.size(), file == juce::File() ? 0 : 1) << file.getFullPathName();
        EXPECT_EQ (ui->hub().getDocumentTree().toXmlString(), before) << file.getFullPathName();
        EXPECT_EQ (ui->content().getCurrentProjectFile(), current);
        EXPECT_EQ (title(), currentTitle);
        EXPECT_EQ (gestureCount(), 2);
    }
}

// Goes through the ways an open can begin: nothing unsaved, then Cancel, Save and Discard. The
// file dialog must come after the answer, and after Cancel not at all.
TEST_F (MainWindow, OpenAsksAboutUnsavedChangesFirst)
{
    ui->drawGesture();
    ui->content().saveProjectTo (projects.getChildFile ("one"));
    const auto one = projects.getChildFile ("one.zebxml");

    ui->drawGesture (5.0f);
    // Two more gestures make three in the second file against one in the first, so the gesture
    // count alone tells which project is open.
    ui->drawGesture (9.0f);
    ui->content().saveProjectTo (projects.getChildFile ("three"));
    const auto three = projects.getChildFile ("three.zebxml");

    // Nothing changed since the save: the dialog comes at once, and the file opens.
    ui->chosenFiles.push_back (one);
    ui->invoke (C::openProject);
    EXPECT_EQ (ui->questionsAsked, 0);
    ASSERT_EQ (ui->fileRequests.size(), 1u);
    EXPECT_EQ (ui->fileRequests[0].title, "Open Scribtone Project...");
    EXPECT_EQ (ui->fileRequests[0].flags, 101);
    EXPECT_EQ (ui->fileRequests[0].patterns, "*.zebxml");
    EXPECT_EQ (gestureCount(), 1);
    EXPECT_EQ (ui->content().getCurrentProjectFile(), one);
    EXPECT_EQ (title(), "Scribtone3 : one.zebxml");
    // The undo history has to be emptied by opening, or Undo would apply steps of the previous
    // project to this one.
    EXPECT_FALSE (ui->hub().getUndoManager().canUndo());

    // Changed, Cancel: no dialog.
    ui->drawGesture (5.0f);
    ui->unsavedChangesAnswers.push_back (Answer::cancel);
    ui->invoke (C::openProject);
    EXPECT_EQ (ui->questionsAsked, 1);
    // Still the one request from the first open, so Cancel stopped the command before its dialog.
    EXPECT_EQ (ui->fileRequests.size(), 1u);

    // Save: the changes go into one.zebxml, then the dialog opens three.
    ui->unsavedChangesAnswers.push_back (Answer::save);
    ui->chosenFiles.push_back (three);
    ui->invoke (C::openProject);
    // Read from disk: one.zebxml had 1 gesture and the one drawn after opening makes 2. The 3
    // gestures shown next come from the other file.
    EXPECT_EQ (juce::parseXML (one)->getChildByName ("Gestures")->getNumChildElements(), 2);
    EXPECT_EQ (gestureCount(), 3);
    EXPECT_EQ (ui->content().getCurrentProjectFile(), three);

    // Discard: the changes are dropped.
    ui->drawGesture (12.0f);
    ui->unsavedChangesAnswers.push_back (Answer::discard);
    ui->chosenFiles.push_back (one);
    ui->invoke (C::openProject);
    // Opening one.zebxml gives the 2 gestures that the Save answer put there. The file left behind
    // still holds 3 on disk, so the fourth gesture was dropped and not written.
    EXPECT_EQ (gestureCount(), 2);
    EXPECT_EQ (juce::parseXML (three)->getChildByName ("Gestures")->getNumChildElements(), 3);
}

// New Project empties the drawing but keeps the display settings, starts with two tracks and lets
// go of the project file, so that the next Save cannot write over the old project.
TEST_F (MainWindow, NewProjectAsksClearsAndForgetsTheProjectFile)
{
    ui->drawGesture();
    ui->content().saveProjectTo (projects.getChildFile ("old"));
    const auto old = projects.getChildFile ("old.zebxml");
    const auto oldText = old.loadFileAsString();
    ui->hub().setDisplaySetting ("GridDensity", 3);
    // Saving again after the setting is changed leaves nothing unsaved, so New meets its plain
    // confirmation and not the Save / Discard / Cancel question.
    ui->content().saveCurrentProject();

    // Nothing unsaved: the program's own question; Cancel keeps everything.
    ui->confirmAnswers.push_back (false);
    ui->invoke (C::newProject);
    EXPECT_EQ (ui->confirmations, juce::StringArray ("Are you sure you want to delete all?"));
    EXPECT_EQ (gestureCount(), 1);

    ui->confirmAnswers.push_back (true);
    EXPECT_TRUE (ui->press (juce::KeyPress ('n', commandKey, 0)));
    EXPECT_EQ (gestureCount(), 0);
    EXPECT_EQ (ui->hub().getParamEditors().size(), 0);
    // An empty project still has two tracks, numbered 0 and 1, and the mixer has to show as many
    // as the document holds.
    EXPECT_EQ (ui->content().getMixTableWindow()->getNumTracks(), 2);
    const auto tracks = ui->hub().getTracksTree();
    ASSERT_EQ (tracks.getNumChildren(), 2);
    EXPECT_EQ ((int) tracks.getChild (0).getProperty (IDs::TrackNumber), 0);
    EXPECT_EQ ((int) tracks.getChild (1).getProperty (IDs::TrackNumber), 1);
    EXPECT_EQ ((int) ui->hub().getDisplaySettingsTree().getProperty ("GridDensity"), 3);
    EXPECT_EQ (ui->content().getCurrentProjectFile(), juce::File());
    EXPECT_EQ (title(), "Scribtone3");

    // Save after New asks for a file: the old project is not overwritten.
    ui->chosenFiles.push_back ({});
    ui->invoke (C::saveProject);
    EXPECT_EQ (ui->fileRequests.size(), 1u);
    EXPECT_EQ (juce::parseXML (old)->getChildByName ("Gestures")->getNumChildElements(), 1);

    // With unsaved changes the question is Save / Discard / Cancel instead.
    ui->drawGesture();
    ui->unsavedChangesAnswers.push_back (Answer::cancel);
    ui->invoke (C::newProject);
    EXPECT_EQ (ui->questionsAsked, 1);
    EXPECT_EQ (gestureCount(), 1);
    ui->unsavedChangesAnswers.push_back (Answer::discard);
    ui->invoke (C::newProject);
    EXPECT_EQ (gestureCount(), 0);
    // Still the two confirmations from the first part: after Discard the program must not ask its
    // own question on top.
    EXPECT_EQ (ui->confirmations.size(), 2);
}

// Setting up a new project makes changes of its own a little later, through messages. These must
// not count as the user's, or Open and Quit would ask about a project nobody has touched.
TEST_F (MainWindow, ANewProjectHasNothingToSaveUntilTheUserChangesIt)
{
    // New after a saved project (the program's own question) and after changes thrown away.
    for (const bool saved : { true, false })
    {
        ui->drawGesture();
        if (saved)
        {
            ui->content().saveProjectTo (projects.getChildFile ("song"));
            ui->confirmAnswers.push_back (true);
        }
        else
        {
            ui->unsavedChangesAnswers.push_back (Answer::discard);
        }
        ui->invoke (C::newProject);
        ASSERT_EQ (gestureCount(), 0);

        // The new tracks' chains settle in the mixer: the program's doing, not a change to save.
        auto* mixer = ui->content().getMixTableWindow();
        // Waits for both conditions together: before the chains are listed, a clean state could
        // still be followed by a late change.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return mixer->areChainsListed() && ! ui->content().hasUnsavedChanges(); }))
            << (saved ? "after a saved project" : "after discarded changes");

        // The counts run on through both rounds, so they are compared with their values at this
        // point and not with fixed numbers.
        const auto questions = ui->questionsAsked;
        const auto quits = ui->app.quits;
        ui->chosenFiles.push_back ({});
        ui->invoke (C::openProject);
        ui->invoke (C::quit);
        EXPECT_EQ (ui->questionsAsked, questions) << "Open and Quit ask nothing";
        EXPECT_EQ (ui->app.quits, quits + 1);
    }

    // Shows that the change tracking still works after New, which a state stuck at "nothing
    // unsaved" would fail.
    ui->drawGesture();
    EXPECT_TRUE (ui->content().hasUnsavedChanges());
}

TEST_F (MainWindow, AnOpenedProjectIsDrawnWithItsDisplaySettingsAndNewKeepsThem)
{
    const auto written = projects.getChildFile ("display.zebxml");
    // The five values differ from the defaults expected at the end of the test, so a setting that
    // is not read from the file cannot pass by chance.
    written.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scribtone><ProjectSettings Version=\"3.5.2\">"
                             "<DisplaySettings vertLinesPerSec=\"4\" horizLinesPerOct=\"1\" pitchStyle=\"PitchMidics\""
                             " onlyPitchCurvesAreDisplayed=\"1\" shouldShowGrid=\"0\"/></ProjectSettings><Gestures/></Scribtone>");
    const auto plain = projects.getChildFile ("plain.zebxml");
    plain.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scribtone><ProjectSettings Version=\"3.5.2\"/><Gestures/></Scribtone>");

    auto& canvas = *ui->content().getDisplayArea();
    auto& panel = *ui->content().getSettingsGUI();
    // Checks the places that hold a copy of the settings: the style of the gesture layer, the
    // style of the canvas and the values behind the settings panel. The lines per octave come
    // before the lines per second here, the reverse of their order in the file text above.
    const auto expectShown = [&] (const juce::String& pitchStyle, float perOctave, float perSecond, bool grid, bool onlyCurves)
    {
        for (const DisplayStyle* style : std::initializer_list<const DisplayStyle*> { &canvas.getDisplayGestures()->getDisplayStyle(), &canvas.getDisplayStyle() })
        {
            EXPECT_EQ (style->pitchStyle, pitchStyle);
            EXPECT_EQ (style->horizLinesPerOct, perOctave);
            EXPECT_EQ (style->vertLinesPerSec, perSecond);
            EXPECT_EQ (style->gridIsDrawn, grid);
            EXPECT_EQ (style->onlyPitchCurvesAreDisplayed, onlyCurves);
        }
        EXPECT_EQ (panel.getPitchStyleValue().toString(), pitchStyle);
        EXPECT_EQ ((int) panel.getHorizontalLinesValue().getValue(), (int) perOctave);
        EXPECT_EQ ((int) panel.getVerticalLinesValue().getValue(), (int) perSecond);
        EXPECT_EQ ((bool) panel.getGridValue().getValue(), grid);
        EXPECT_EQ ((bool) panel.getDisplayChoiceValue().getValue(), onlyCurves);
    };

    ui->chosenFiles.push_back (written);
    ui->invoke (C::openProject);
    // Value listeners in JUCE are told through messages, so these have to be delivered before the
    // panel and the styles are compared.
    pumpMessages();
    expectShown ("PitchMidics", 1.0f, 4.0f, false, true);
    const auto display = ui->hub().getDisplaySettingsTree();
    EXPECT_EQ (display.getProperty ("pitchStyle").toString(), "PitchMidics");
    EXPECT_EQ ((int) display.getProperty ("horizLinesPerOct"), 1);
    EXPECT_EQ ((int) display.getProperty ("vertLinesPerSec"), 4);
    EXPECT_FALSE ((bool) display.getProperty ("shouldShowGrid"));
    EXPECT_FALSE (ui->content().hasUnsavedChanges()) << "showing the file's settings is no change to it";

    // New Project clears the drawing, not how it is drawn.
    ui->drawGesture();
    ui->unsavedChangesAnswers.push_back (Answer::discard);
    ui->invoke (C::newProject);
    pumpMessages();
    EXPECT_EQ (gestureCount(), 0);
    expectShown ("PitchMidics", 1.0f, 4.0f, false, true);

    // A project without display settings is drawn with the defaults.
    ui->unsavedChangesAnswers.push_back (Answer::discard);
    ui->chosenFiles.push_back (plain);
    ui->invoke (C::openProject);
    pumpMessages();
    // Stops here if the file did not open, as the defaults below would then be compared with the
    // state of the previous project.
    ASSERT_EQ (ui->content().getCurrentProjectFile(), plain);
    expectShown ("PitchNames", 12.0f, 1.0f, true, false);
}

TEST_F (MainWindow, AnOpenedProjectShowsItsAutomataSettingsInTheAutomataWindow)
{
    const auto written = projects.getChildFile ("automata.zebxml");
    written.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scribtone><ProjectSettings Version=\"3.5.2\">"
                             "<AutomataSettings OperationType=\"SUB\" SuiteType=\"PERIODIC\" Suite=\"2 4 6\" StartingNoteMidics=\"72\""
                             " EventDuration=\"0.5\" TimeDistributionType=\"STURMIAN\"/></ProjectSettings><Gestures/></Scribtone>");
    const auto plain = projects.getChildFile ("plain.zebxml");
    plain.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scribtone><ProjectSettings Version=\"3.5.2\"/><Gestures/></Scribtone>");

    auto& view = *ui->content().getAutomataSettingsView();
    const auto shown = [&] (const char* name) { return view.getSettingValue (name).getValue().toString(); };
    // Most expected defaults are taken from this struct, so changing them there needs no change
    // here, apart from the starting note, which is written out below as 60.
    const AutomataSettingsDefaults defaults;

    ui->chosenFiles.push_back (written);
    ui->invoke (C::openProject);
    pumpMessages();
    EXPECT_EQ (shown ("OperationType"), "SUB");
    EXPECT_EQ (shown ("SuiteType"), "PERIODIC");
    EXPECT_EQ (view.suiteEditor.getText(), "2 4 6");
    EXPECT_EQ (view.startingNoteEditor.getText(), "72");
    EXPECT_EQ (view.durationEditor.getText(), "0.5");
    EXPECT_EQ (shown ("TimeDistributionType"), "STURMIAN");
    EXPECT_EQ (view.chosenLineEditor.getText(), juce::String (defaults.chosenLine)) << "a setting the file lacks shows its default";
    EXPECT_FALSE (ui->content().hasUnsavedChanges()) << "showing the file's settings is no change to it";

    // What the user changes in the window is the project's, and is saved with it.
    view.startingNoteEditor.setText ("64", false);
    view.startingNoteEditor.onReturnKey();
    pumpMessages();
    EXPECT_EQ ((float) ui->hub().getAutomataSettingsTree().getProperty ("StartingNoteMidics"), 64.0f);
    EXPECT_TRUE (ui->content().hasUnsavedChanges());

    // A project without automata settings shows the defaults.
    ui->unsavedChangesAnswers.push_back (Answer::discard);
    ui->chosenFiles.push_back (plain);
    ui->invoke (C::openProject);
    pumpMessages();
    ASSERT_EQ (ui->content().getCurrentProjectFile(), plain);
    EXPECT_EQ (shown ("OperationType"), defaults.operationType);
    EXPECT_EQ (view.suiteEditor.getText(), defaults.suite);
    EXPECT_EQ (view.startingNoteEditor.getText(), "60");
}

// Counts questions and quits through the possible answers. A quit goes ahead when nothing is
// unsaved, after Discard, or after a save that succeeded; a cancelled or failed save leaves the
// program running.
TEST_F (MainWindow, QuitAsksOnlyWhenSomethingWouldBeLost)
{
    // Nothing changed: Ctrl+Q quits at once.
    EXPECT_TRUE (ui->press (juce::KeyPress ('q', commandKey, 0)));
    EXPECT_EQ (ui->app.quits, 1);
    EXPECT_EQ (ui->questionsAsked, 0);

    ui->drawGesture();

    ui->unsavedChangesAnswers.push_back (Answer::cancel);
    ui->invoke (C::quit);
    EXPECT_EQ (ui->app.quits, 1);

    // The close button asks the same; a second request while the question is open asks nothing.
    ui->window().closeButtonPressed();
    ui->app.systemRequestedQuit();
    EXPECT_EQ (ui->questionsAsked, 2);
    ASSERT_NE (ui->pendingUnsavedChangesAnswer, nullptr);
    // The stored callback is cleared before it is called, so a question asked from inside the call
    // could store its own without being wiped afterwards.
    std::exchange (ui->pendingUnsavedChangesAnswer, nullptr) (Answer::discard);
    EXPECT_EQ (ui->app.quits, 2);

    // Save with no project file: the save dialog; cancelling it cancels the quit, and so does a
    // save that fails.
    ui->unsavedChangesAnswers.push_back (Answer::save);
    ui->chosenFiles.push_back ({});
    ui->invoke (C::quit);
    EXPECT_EQ (ui->app.quits, 2);

    ui->unsavedChangesAnswers.push_back (Answer::save);
    // The folder is missing, so the save fails after the dialog was answered. The user gets one
    // warning and the changes are still there to be saved elsewhere.
    ui->chosenFiles.push_back (projects.getChildFile ("no such folder/last"));
    ui->invoke (C::quit);
    EXPECT_EQ (ui->app.quits, 2);
    EXPECT_EQ (ui->warnings.size(), 1);

    ui->unsavedChangesAnswers.push_back (Answer::save);
    ui->chosenFiles.push_back (projects.getChildFile ("last"));
    ui->invoke (C::quit);
    EXPECT_EQ (ui->app.quits, 3);
    EXPECT_TRUE (projects.getChildFile ("last.zebxml").existsAsFile());

    // Saved: the next quit asks nothing.
    ui->invoke (C::quit);
    EXPECT_EQ (ui->app.quits, 4);
    // The five are Cancel, the close button, and Save three times: dialog cancelled, save failed,
    // save done. The first and the last quit found nothing unsaved and added none.
    EXPECT_EQ (ui->questionsAsked, 5);
}

// Covers export from dialog to sound file, then the saving and loading of automata settings. The
// exported file is read back to measure the silence before its first sound.
TEST_F (MainWindow, ExportAndAutomataSettingsGoThroughTheirDialogs)
{
    ui->player().setPlayState (SoundsPlayer::playing);
    ui->chosenFiles.push_back ({});
    ui->invoke (C::renderProject);
    EXPECT_EQ (ui->player().getPlayState(), SoundsPlayer::stopped);   // even when cancelled
    ASSERT_EQ (ui->fileRequests.size(), 1u);
    EXPECT_EQ (ui->fileRequests[0].title, "Export Audio...");
    EXPECT_EQ (ui->fileRequests[0].startFolder, getDocumentsFolder().getChildFile ("UserSounds"));
    EXPECT_EQ (ui->fileRequests[0].patterns, "*.wav;*.aif;*.ogg");
    EXPECT_EQ (ui->fileRequests[0].flags, 134);

    // The file starts at the left edge of the first gesture's border (10 pixels before its
    // sound), and the transport is left where it was.
    auto* gesture = ui->drawGesture (4.671f);
    pumpMessages();
    const auto take = projects.getChildFile ("take");
    ui->player().prepareToPlay (512, 48000.0);   // as a device would: a position needs a rate
    ui->player().setPlayTimeSeconds (2.0);
    // The name has no extension, so the piece is written as take.wav, following the rule for
    // export names.
    ui->content().exportPieceTo (take);
    EXPECT_TRUE (projects.getChildFile ("take.wav").existsAsFile()) << ui->warnings.joinIntoString ("\n");
    EXPECT_EQ (ui->player().getPlayState(), SoundsPlayer::stopped);
    EXPECT_DOUBLE_EQ (ui->player().getPlayTimeSeconds(), 2.0) << "the next Play starts where it would have";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (projects.getChildFile ("take.wav")));
    ASSERT_NE (reader, nullptr);
    // One channel is enough to find where the sound starts, so just the left one is read.
    juce::AudioBuffer<float> piece (1, (int) reader->lengthInSamples);
    reader->read (&piece, 0, piece.getNumSamples(), 0, true, false);
    int firstSound = 0;
    // Samples below 0.0001 count as silence. The length check ends the loop on a piece that is
    // silent throughout, which then fails the comparison below.
    while (firstSound < piece.getNumSamples() && std::abs (piece.getSample (0, firstSound)) < 1.0e-4f)
        ++firstSound;
    auto* layer = ui->content().getDisplayArea()->getDisplayGestures();
    const auto secondsPerPixel = layer->getVisibleArea().getWidth() / (float) layer->getWidth();
    // A gesture beginning left of the view could have its start time raised to 0, and the silence
    // measured would no longer be the width of the border.
    ASSERT_GT (gesture->getX(), 0);
    // The silence should last as long as the border is wide, give or take one pixel. Were 40
    // seconds shown across 800 pixels, a pixel would be 0.05 seconds and 10 pixels of border 0.5
    // seconds.
    EXPECT_NEAR (firstSound / reader->sampleRate, Gesture::borderSize * secondsPerPixel, secondsPerPixel);

    // The automata settings: saved under their extension, read back, a damaged file refused.
    ui->invoke (C::saveAutomataSettings);
    EXPECT_EQ (ui->fileRequests.back().title, "Save Automata Settings...");
    EXPECT_EQ (ui->fileRequests.back().patterns, "*.azebxml");
    std::exchange (ui->pendingFileChoice, nullptr) (projects.getChildFile ("walk"));
    const auto walk = projects.getChildFile ("walk.azebxml");
    EXPECT_TRUE (walk.existsAsFile());

    ui->invoke (C::openAutomataSettings);
    EXPECT_EQ (ui->fileRequests.back().title, "Open Automata Settings...");
    EXPECT_EQ (ui->fileRequests.back().flags, 69);
    std::exchange (ui->pendingFileChoice, nullptr) (walk);
    EXPECT_TRUE (ui->warnings.isEmpty()) << ui->warnings.joinIntoString ("\n");

    walk.replaceWithText ("not xml at all");
    ui->content().loadAutomataSettingsFrom (walk);
    EXPECT_EQ (ui->warnings.size(), 1);
}

// The page lies over the canvas with the side bar hidden. One view serves both pages and exists
// from the first one shown until it is closed.
TEST_F (MainWindow, HelpPagesCoverTheCanvasAndGoWhenClosed)
{
    auto& content = ui->content();
    ui->invoke (C::showHelp);
    ASSERT_NE (content.getWebView(), nullptr);
    EXPECT_TRUE (content.getWebView()->isVisible());
    EXPECT_FALSE (content.getSideBar()->isVisible());
    EXPECT_EQ (content.getWebView()->getBounds(), content.getDisplayArea()->getBounds());
    EXPECT_EQ (content.getWebView()->getCurrentURL(),
               juce::URL (getInstallFolder().getChildFile ("Documentation/wp-content/uploads/2022/01/ScribtoneUserManualDesktop.html")).toString (false));
    EXPECT_TRUE (content.getWebView()->getCurrentURL().startsWith ("file:///"));

    // About meanwhile reuses the view.
    auto* shown = content.getWebView();
    // The same pointer with another address shows that the page was changed inside the existing
    // view.
    ui->invoke (C::showAbout);
    EXPECT_EQ (content.getWebView(), shown);
    EXPECT_TRUE (content.getWebView()->getCurrentURL().endsWith ("wp-content/uploads/2022/02/ScribtoneGetInfoPage.html"));

    // Closed, the view goes (and with it the web page's helper process).
    content.closeWebView();
    EXPECT_EQ (content.getWebView(), nullptr);

    // Both pages are there to be shown.
    for (auto* path : { MainContentComponent::infoPagePath, MainContentComponent::userManualPath })
        EXPECT_TRUE (juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Documentation").getChildFile (path).existsAsFile()) << path;
}

// Pairs an action with the expectation that it closes the page; HELP is the exception and is tried
// last. The view is gone after each closer, so About has to be opened anew for the next.
TEST_F (MainWindow, TheCanvasToolsTheSideBarAndTheListenedButtonsBringTheCanvasBack)
{
    auto& content = ui->content();
    auto& bar = *content.getToolbar();

    // Each action after About, the file group's and the edit group's buttons shown as they need.
    const std::vector<std::pair<const char*, std::function<void()>>> closers {
        { "SWITCH", [&] { bar.switchButton->triggerClick(); } },
        { "RESET", [&] { bar.showEditGroup (true); bar.resetButton->triggerClick(); } },
        { "Select", [&] { bar.showEditGroup (true); bar.selectButton->triggerClick(); } },
        { "NAV", [&] { bar.showEditGroup (true); bar.navButton->setToggleState (false, juce::dontSendNotification); bar.navButton->triggerClick(); } },
        { "MultiTool", [&] { bar.showEditGroup (true); bar.multiToolButton->triggerClick(); } },
        { "View > Sounds Library", [&] { ui->invoke (C::showSoundsLibrary); } },
        { "View > Gestures List", [&] { ui->invoke (C::showGesturesList); } },
    };
    for (const auto& [name, close] : closers)
    {
        ui->invoke (C::showAbout);
        ASSERT_TRUE (content.getWebView()->isVisible()) << name;
        close();
        // JUCE's triggerClick posts a message and returns, so the button has done nothing until
        // messages are delivered.
        pumpMessages (50);
        EXPECT_EQ (content.getWebView(), nullptr) << name << " leaves the page over the canvas";
    }

    // HELP keeps the page, showing the manual instead.
    ui->invoke (C::showAbout);
    bar.showEditGroup (true);
    bar.helpButton->triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (content.getWebView()->isVisible());
    EXPECT_TRUE (content.getWebView()->getCurrentURL().endsWith (MainContentComponent::userManualPath));
}

TEST_F (MainWindow, TheContentSizeIsSavedAndRestored)
{
    const auto settingsFile = MainContentComponent::getProgramSettingsFile();
    ui->window().setSize (900, 700);
    // The content's size is the one stored, not the window's with its frame and menu bar;
    // restoring the wrong one would change the window's size at each start. The position is
    // dropped, as it is not compared.
    const auto contentSize = ui->content().getBounds().withZeroOrigin();
    // The size is read from the settings file after the window is gone, so it must have been
    // written by then.
    ui.reset();

    EXPECT_EQ (settingsFile, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Scribtone3/Scribtone3.settings"));
    SettingsFile saved (settingsFile);
    EXPECT_EQ (saved.getIntValue ("Width"), contentSize.getWidth());
    EXPECT_EQ (saved.getIntValue ("Height"), contentSize.getHeight());

    // A second window stands for the next start of the program and reads the same settings file.
    // TearDown destroys this one.
    ui = std::make_unique<TestMainWindow>();
    EXPECT_EQ (ui->content().getBounds().withZeroOrigin(), contentSize);
}
