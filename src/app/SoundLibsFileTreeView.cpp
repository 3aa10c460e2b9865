/*
 * Lets the user pick a sound from one resource folder shown as a tree, and passes the choice on.
 * The constructor wires the tree to this listener and, once reading storage is permitted, starts
 * the scanning thread and gives the tree its root. A selection then goes either to the owner's
 * callback or, after a test that the file opens as a sound, to the hub as a path relative to the
 * root. A right click opens a small dialog that holds its own copies of what it needs and ends by
 * timer or click.
 */
#include "app/SoundLibsFileTreeView.h"

#include "app/AppServices.h"
#include "app/ScribtoneApp.h"
#include "app/WindowPlacement.h"
#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"

SoundLibsFileTreeView::SoundLibsFileTreeView (ZebAssetManager::Location locationToShow)
    : location (locationToShow),
      hub (ScribtoneApp::getAudioMediator())
{
    // Stands in until the first selection puts a file's path in its place.
    tree.setDragAndDropDescription ("Dragged from FileTreeView");
    rootFolder = rootFolderFor (location);

    // Without permission the thread is never started and the tree gets no root; the rest of the
    // constructor runs either way.
    juce::RuntimePermissions::request (juce::RuntimePermissions::readExternalStorage, [this] (bool granted)
    {
        if (! granted)
            return;

        // A browser without a folder keeps an empty tree and never reads anything.
        scanningThread.startThread (juce::Thread::Priority::highest);
        tree.setRootFolder (rootFolder);
    });

    tree.setColour (juce::TreeView::backgroundColourId, AppServices::displayStyleColour (3));
    addAndMakeVisible (tree);
    tree.setListener (this);
}

SoundLibsFileTreeView::~SoundLibsFileTreeView()
{
    // A reveal dialog still open needs nothing of this browser and closes by itself.
    tree.setListener (nullptr);
    // The listener is already gone, so emptying the tree cannot report a selection to this object
    // while it is being destroyed. The thread then gets up to two seconds to finish a read.
    tree.setRootFolder ({});
    scanningThread.stopThread (2000);
}

juce::File SoundLibsFileTreeView::rootFolderFor (ZebAssetManager::Location location)
{
    switch (location)
    {
        case ZebAssetManager::factorySounds:   return getDefaultSoundsFolder();
        case ZebAssetManager::userSounds:      return getUserSoundsFolder();
        case ZebAssetManager::recordedSounds:  return getRecordedSoundsFolder();
        case ZebAssetManager::synthesis:       return getSynthesisFolder();
        case ZebAssetManager::customEquations: return getCustomEquationsFolder();
        case ZebAssetManager::absolutePath:
        case ZebAssetManager::projectFiles:
        case ZebAssetManager::documentation:
        case ZebAssetManager::compiledPlugins:
        default:                               return {};
    }
}

void SoundLibsFileTreeView::refreshDirectoryList()
{
    tree.refresh();
}

//==============================================================================
void SoundLibsFileTreeView::mouseDown (const juce::MouseEvent&)
{
    // The tree covers all but a four-pixel margin and keeps its own clicks, so a press on that
    // margin is what arrives here. The pointer is null once the dialog has deleted itself.
    if (auto* window = dynamic_cast<juce::DialogWindow*> (revealDialog.getComponent()))
        window->closeButtonPressed();

    refreshDirectoryList();
}

void SoundLibsFileTreeView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff696969).withAlpha ((juce::uint8) 0x99));
    g.setColour (AppServices::displayStyleColour (7));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 5.0f);
}

void SoundLibsFileTreeView::resized()
{
    // A width of 200 leaves 192 for the tree; a width of 6 would give -2 and is held at 0.
    tree.setBounds (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));
}

//==============================================================================
void SoundLibsFileTreeView::selectionChanged()
{
    const auto file = tree.getSelectedFile();

    // An entry whose file vanished since the last scan changes nothing.
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return;

    // Set before the mode and the sound test, so folders and files handed to the callback can be
    // dragged too.
    tree.setDragAndDropDescription (file.getFullPathName());

    // This mode leaves the hub alone even when no callback is set, and the callback gets files
    // untested, folders included.
    if (callbackMode)
    {
        if (fileSelectedCallback)
            fileSelectedCallback (file, location);
        return;
    }

    // A file that is no sound would make silent gestures: the sound chosen before stays. A folder
    // is taken as it is, and the pen refuses it.
    if (! file.isDirectory())
    {
        if (ZebAssetManager::getShared()->createReaderFor (file) == nullptr)
        {
            // Deselected first, so the owner's handler finds the tree with the refused file no
            // longer selected.
            tree.deselectAllFiles();
            if (onRefusedSound != nullptr)
                onRefusedSound (file);
            return;
        }
    }

    // Stored paths are written with '/' whatever the system's separator.
    if (hub != nullptr)
        hub->setSelectedSound ({ file.getRelativePathFrom (rootFolder).replaceCharacter ('\\', '/'), location });
}

void SoundLibsFileTreeView::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // The action and the file are captured by value: the dialog may outlive this browser and must
    // not refer back to it.
    auto* content = new DialogComp ([action = revealAction, file] { if (action) action (file); });
    content->setSize (150, 20);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = {};
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    options.content.setOwned (content);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    auto* window = options.launchAsync();
    if (window == nullptr)
        return;

    revealDialog = window;
    window->setResizeLimits (5, 5, 500, 1500);
    window->setTitleBarHeight (4);

    // Beside the mouse, and on the screen even where the mouse is at its edge.
    const auto mouse = e.getScreenPosition();
    // A click at (300, 10) asks for (320, 0), because 10 - 25 is held at 0.
    WindowPlacement::fit (*window, { mouse.x + 20, juce::jmax (0, mouse.y - 25), 200, 50 }, false);

    content->startClosingTimer();
}

void SoundLibsFileTreeView::fileDoubleClicked (const juce::File& file)
{
    // A path may itself contain a colon, so receivers must split at the first one only.
    sendActionMessage ("file_double_clicked:" + file.getFullPathName());
}

//==============================================================================
SoundLibsFileTreeView::DialogComp::DialogComp (std::function<void()> actionToRun)
    : action (std::move (actionToRun))
{
}

SoundLibsFileTreeView::DialogComp::~DialogComp()
{
    stopTimer();
}

void SoundLibsFileTreeView::DialogComp::mouseEnter (const juce::MouseEvent&)
{
    fillColour = juce::Colour (0xff0000ff).withAlpha ((juce::uint8) 0x4c);
    repaint();
}

// The action made by `fileClicked` is never empty, as it tests the inner one itself, so a click
// there closes the dialog even with no `revealAction` set.
void SoundLibsFileTreeView::DialogComp::mouseDown (const juce::MouseEvent&)
{
    if (! action)
        return;

    fillColour = juce::Colour (0xfff5f5f5);
    action();
    closeDialog();
}

void SoundLibsFileTreeView::DialogComp::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
    g.setColour (juce::Colours::black);
    g.drawText (TRANS ("Reveal in Finder"), getLocalBounds(), juce::Justification::centred, true);
}

void SoundLibsFileTreeView::DialogComp::timerCallback()
{
    // With ticks of 250 ms the sum reaches 1000 at the fourth, which is not yet above the limit;
    // the fifth, at 1250, closes.
    elapsedMs += getTimerInterval();
    if (elapsedMs > 1000)
    {
        // Stopped before closing, because the window is deleted later and another tick could come
        // in between.
        stopTimer();
        closeDialog();
    }
}

void SoundLibsFileTreeView::DialogComp::closeDialog()
{
    // The window deletes itself, and this content with it, once its modal state ends.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}
