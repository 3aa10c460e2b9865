// The file browser of the sound libraries: its folders, what a selection makes of the selected
// sound, drags, double-clicks, the reveal dialog, and folders that change or vanish under it.
#include <gtest/gtest.h>

#include "app/SoundLibsFileTreeView.h"
#include "canvas/SyntheticMouse.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"
#include "support/ModalWindows.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestApplication.h"
#include "support/TestSignals.h"

namespace
{
/** Pumps messages until the browser has read the folders it was asked to. */
void waitForScan (SoundLibsFileTreeView& view)
{
    // The loop below tests isScanning() before it pumps, so a scan that has not begun yet would
    // pass for a finished one. This first turn gives it the time to begin.
    pumpMessages (20);
    // At most 200 turns of 10 ms, about two seconds. Running out of turns is not reported here;
    // the caller's own expectations fail instead.
    for (int i = 0; i < 200 && view.getTree().isScanning(); ++i)
        pumpMessages (10);
}

// Only rows the tree shows at present are listed, in their order from the top, so files in a
// closed folder are missing. A unique name ending in "/Strings/cello.wav" gives "cello.wav".
juce::StringArray rowNames (SoundLibsFileTreeView& view)
{
    juce::StringArray names;
    auto& tree = view.getTree();
    for (int i = 0; i < tree.getNumRowsInTree(); ++i)
        names.add (tree.getItemOnRow (i)->getUniqueName().fromLastOccurrenceOf ("/", false, false));
    return names;
}

// The match is exact, letter case included, and the first of equal names wins. The item belongs to
// the tree, so the tests look it up anew for each use instead of keeping it across a scan.
juce::TreeViewItem* rowNamed (SoundLibsFileTreeView& view, const juce::String& name)
{
    const auto index = rowNames (view).indexOf (name);
    return index >= 0 ? view.getTree().getItemOnRow (index) : nullptr;
}

// Keeps each message in the order of arrival, so a test can tell one announcement from two.
struct Messages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

struct SoundLibraries : ::testing::Test
{
    // The members are built before this body runs, so the install folder is in place when the
    // sounds are written. Both files hold real audio, because selecting a file that is no sound is
    // refused.
    SoundLibraries()
    {
        writeSineWav (getDefaultSoundsFolder().getChildFile ("Strings/cello.wav"), 44100.0, 0.1, 220.0);
        writeSineWav (getDefaultSoundsFolder().getChildFile ("a.wav"), 44100.0, 0.1, 440.0);
    }

    ~SoundLibraries() override
    {
        // This body runs before the members are destroyed, so open dialogs close while the
        // application still exists.
        closeModalWindows();
        // Some tests write files here; left behind, they would appear in the rows another test
        // expects.
        getUserSoundsFolder().deleteRecursively();
    }

    // The order of these three matters: the application starts with the install folder in place
    // and ends before it goes, and the hub is fetched from the running application.
    ScopedInstallFolder install;
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
};
} // namespace

TEST (SoundLibsFileTreeView, EachLocationHasItsFolderOrNone)
{
    using L = ZebAssetManager;
    EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (L::factorySounds), getDefaultSoundsFolder());
    EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (L::userSounds), getUserSoundsFolder());
    EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (L::recordedSounds), getRecordedSoundsFolder());
    EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (L::synthesis), getSynthesisFolder());
    EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (L::customEquations), getCustomEquationsFolder());

    // These locations have no folder to browse. They give an empty juce::File, and a view built on
    // one must still finish its scan and show no rows.
    for (auto location : { L::absolutePath, L::projectFiles, L::documentation, L::compiledPlugins })
    {
        EXPECT_EQ (SoundLibsFileTreeView::rootFolderFor (location), juce::File()) << location;
        SoundLibsFileTreeView view (location);
        waitForScan (view);
        EXPECT_EQ (view.getTree().getNumRowsInTree(), 0) << location;
    }
}

TEST_F (SoundLibraries, ASelectedFileBecomesTheSelectedSoundRelativeToItsFolderAndWhatADragCarries)
{
    SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
    view.setSize (300, 400);
    waitForScan (view);
    // With nothing selected, a drag carries this fixed text; after the selection below it carries
    // the file's full path.
    EXPECT_EQ (view.getTree().getDragAndDropDescription(), "Dragged from FileTreeView");

    // The user opens the sub-folder and clicks the file in it.
    rowNamed (view, "Strings")->setOpen (true);
    // Opening a folder reads its contents later, from the message loop, so the row is awaited
    // itself, for about one second at most.
    for (int i = 0; i < 100 && rowNamed (view, "cello.wav") == nullptr; ++i)
        pumpMessages (10);
    ASSERT_NE (rowNamed (view, "cello.wav"), nullptr);
    rowNamed (view, "cello.wav")->setSelected (true, true);
    const auto cello = getDefaultSoundsFolder().getChildFile ("Strings/cello.wav");

    EXPECT_EQ (hub.getSelectedSound(), (AssetPath { "Strings/cello.wav", ZebAssetManager::factorySounds }));
    EXPECT_EQ (view.getTree().getDragAndDropDescription(), cello.getFullPathName());

    // A file that is no sound is refused where it is chosen: the owner hears why, the sound
    // chosen before stays, and the tree shows no selection.
    writeTextFile (getDefaultSoundsFolder().getChildFile ("Broken.wav"), "this is no sound");
    view.refreshDirectoryList();
    // The new row must exist before it is selected below, as rowNamed() would otherwise return
    // null.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rowNamed (view, "Broken.wav") != nullptr; }));
    juce::StringArray refusals;
    view.onRefusedSound = [&] (const juce::File& file) { refusals.add (file.getFileName()); };
    rowNamed (view, "Broken.wav")->setSelected (true, true);
    EXPECT_EQ (refusals, juce::StringArray ("Broken.wav"));
    EXPECT_EQ (hub.getSelectedSound(), (AssetPath { "Strings/cello.wav", ZebAssetManager::factorySounds }));
    // The refused row was asked to be selected, so zero here means that the view took the
    // selection back.
    EXPECT_EQ (view.getTree().getNumSelectedFiles(), 0);

    // A folder is taken as it is; drawing with it is refused later, as it is no file.
    rowNamed (view, "Strings")->setSelected (true, true);
    EXPECT_EQ (hub.getSelectedSound(), (AssetPath { "Strings", ZebAssetManager::factorySounds }));
    // Still the one refusal of "Broken.wav": selecting the folder added none.
    EXPECT_EQ (refusals.size(), 1);
}

TEST_F (SoundLibraries, InCallbackModeTheOwnerReceivesTheSelection)
{
    SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
    waitForScan (view);
    // A value the selection of "a.wav" could not produce, so finding it unchanged at the end
    // proves that the hub was not written.
    hub.setSelectedSound ({ "before.wav", ZebAssetManager::userSounds });

    juce::File received;
    int location = -1;
    view.setCallbackMode (true);
    view.setFileSelectedCallback ([&] (const juce::File& f, ZebAssetManager::Location l) { received = f; location = l; });
    rowNamed (view, "a.wav")->setSelected (true, true);

    EXPECT_EQ (received, getDefaultSoundsFolder().getChildFile ("a.wav"));
    EXPECT_EQ (location, ZebAssetManager::factorySounds);
    EXPECT_EQ (hub.getSelectedSound().path, "before.wav") << "the hub is left to the owner";
}

TEST_F (SoundLibraries, ADoubleClickIsAnnouncedOnceAndOpensNoDialog)
{
    SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
    view.setSize (300, 400);
    waitForScan (view);
    Messages messages;
    view.addActionListener (&messages);

    auto* item = rowNamed (view, "a.wav");
    ASSERT_NE (item, nullptr);
    SyntheticMouse mouse (view.getTree());
    // A double-click reaches an item as a click followed by a double-click, so both are sent in
    // that order. The first must not open the reveal dialog.
    item->itemClicked (mouse.event ({ 10.0f, 10.0f }));
    item->itemDoubleClicked (mouse.event ({ 10.0f, 10.0f }, {}, 2));
    // Action messages are delivered through the message loop, not during the click.
    pumpMessages();

    EXPECT_EQ (messages.received, juce::StringArray ("file_double_clicked:" + getDefaultSoundsFolder().getChildFile ("a.wav").getFullPathName()));
    EXPECT_EQ (view.getRevealDialog(), nullptr);
    // The listener is declared after the view and so is destroyed before it; it has to be taken
    // off the view first.
    view.removeActionListener (&messages);
}

TEST_F (SoundLibraries, AFolderThatVanishesEmptiesTheListAndAVanishedEntryChangesNothing)
{
    // Neither file holds audio, yet both are listed below: contents matter when a file is
    // selected, not when the folder is scanned.
    writeTextFile (getUserSoundsFolder().getChildFile ("mine.wav"), "x");
    writeTextFile (getUserSoundsFolder().getChildFile ("other.wav"), "x");
    SoundLibsFileTreeView view (ZebAssetManager::userSounds);
    view.setSize (300, 400);
    waitForScan (view);
    EXPECT_EQ (rowNames (view), juce::StringArray ({ "mine.wav", "other.wav" }));

    // An entry whose file went away since the scan: the selection is refused.
    hub.setSelectedSound ({ "kept.wav", ZebAssetManager::userSounds });
    ASSERT_TRUE (getUserSoundsFolder().getChildFile ("other.wav").deleteFile());
    // No scan has run since the deletion, so the row is still there to be selected.
    rowNamed (view, "other.wav")->setSelected (true, true);
    EXPECT_EQ (hub.getSelectedSound().path, "kept.wav");

    // The whole folder goes: a press on the browser scans again and the list is empty.
    ASSERT_TRUE (getUserSoundsFolder().deleteRecursively());
    // The press goes to the view itself, and refreshDirectoryList() is not called, so the press
    // alone has to start the scan.
    SyntheticMouse (view).press ({ 1.0f, 1.0f });
    waitForScan (view);
    EXPECT_EQ (view.getTree().getNumRowsInTree(), 0);

    // It comes back with a new file, which the next scan shows.
    writeTextFile (getUserSoundsFolder().getChildFile ("new.wav"), "x");
    view.refreshDirectoryList();
    waitForScan (view);
    EXPECT_EQ (rowNames (view), juce::StringArray ("new.wav"));
}

TEST_F (SoundLibraries, ARightClickOffersToRevealTheFileAndTheOfferGoesAwayByItself)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "the dialog is a window: needs an X display (scripts/test starts Xvfb)";

    SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
    view.setSize (300, 400);
    waitForScan (view);
    juce::StringArray revealed;
    // Takes the place of the real reveal action and records the names, so the test can tell
    // whether and for which file it ran.
    view.revealAction = [&] (const juce::File& f) { revealed.add (f.getFileName()); };

    const auto file = getDefaultSoundsFolder().getChildFile ("a.wav");
    SyntheticMouse mouse (view.getTree());

    // Left to itself, it closes after about 1.25 s.
    const auto opened = juce::Time::getMillisecondCounter();
    view.fileClicked (file, mouse.event ({ 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    auto* dialog = view.getRevealDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds().getWidth(), 200);
    EXPECT_EQ (dialog->getBounds().getHeight(), 50);
    pumpMessages (900);
    // The check counts only if the 900 ms of pumping really took less than 1100 ms. If it took
    // 1300 ms, the dialog may rightly have closed already.
    if (juce::Time::getMillisecondCounter() - opened < 1100)   // a busy machine may have let its time pass
        EXPECT_NE (view.getRevealDialog(), nullptr) << "still open before its time";
    // Stops as soon as the dialog is gone and gives up after 200 turns of 50 ms, so a slow machine
    // delays the test without failing it.
    for (int waited = 0; waited < 10000 && view.getRevealDialog() != nullptr; waited += 50)
        pumpMessages (50);   // about 350 ms more, unless the machine is busy
    EXPECT_EQ (view.getRevealDialog(), nullptr);
    EXPECT_TRUE (revealed.isEmpty());

    // A click on its entry reveals the file and closes it at once.
    view.fileClicked (file, mouse.event ({ 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    auto* window = dynamic_cast<juce::DialogWindow*> (view.getRevealDialog());
    ASSERT_NE (window, nullptr);
    auto* entry = window->getContentComponent();
    ASSERT_NE (entry, nullptr);
    SyntheticMouse (*entry).press ({ 5.0f, 5.0f });
    // Far less than the 1.25 s after which the dialog closes by itself, so its absence below is
    // the work of the click.
    pumpMessages (100);
    EXPECT_EQ (revealed, juce::StringArray ("a.wav"));
    EXPECT_EQ (view.getRevealDialog(), nullptr);

    // A left click offers nothing.
    view.fileClicked (file, mouse.event ({ 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    // This tells something only because the dialog before it was found closed above.
    EXPECT_EQ (view.getRevealDialog(), nullptr);
}

TEST_F (SoundLibraries, AScanKeepsOpenFoldersOpenAndTheSelectionSelected)
{
    SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
    view.setSize (300, 400);
    waitForScan (view);
    rowNamed (view, "Strings")->setOpen (true);
    // The folder's contents are read after it opens; without this wait there may be no "cello.wav"
    // row to select.
    waitForScan (view);
    rowNamed (view, "cello.wav")->setSelected (true, true);

    writeTextFile (getDefaultSoundsFolder().getChildFile ("Strings/viola.wav"), "x");
    view.refreshDirectoryList();
    waitForScan (view);

    // The two files after "Strings" show that it is still open, as a closed folder's files have no
    // rows. "a.wav" comes first, so folders are not put ahead of files.
    EXPECT_EQ (rowNames (view), juce::StringArray ({ "a.wav", "Strings", "cello.wav", "viola.wav" }));
    EXPECT_EQ (view.getTree().getSelectedFile(), getDefaultSoundsFolder().getChildFile ("Strings/cello.wav"));
}
