#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/SoundFileTree.h"
#include "document/ZebAssetManager.h"

#include <functional>

class AudioMediator;

/** The file tree through which the user picks a sound: it shows one resource folder, read in
    the background, and makes a selected file the document hub's selected sound (or hands it to
    an owner's callback). A file that is not a sound this program reads is refused: the selected
    sound stays as it was, and the owner is told. A drag from the tree carries the selected file's
    full path; a double-click is announced to action listeners as "file_double_clicked:" and the
    path; a right click offers to reveal the file in the system's file browser in a small dialog
    that closes itself after 1.25 s.

    Message thread, apart from the scanning thread that reads the folders.
*/
class SoundLibsFileTreeView : public juce::Component,
                              public juce::DragAndDropContainer,
                              public juce::ActionBroadcaster,
                              public juce::FileBrowserListener
{
public:
    /** A browser of the folder of `location`; locations without a folder of sounds show nothing.
        Uses the running application's hub, when there is one, for the selected sound. */
    explicit SoundLibsFileTreeView (ZebAssetManager::Location location);
    ~SoundLibsFileTreeView() override;

    /** The folder a browser of `location` shows; none for the locations without sounds. */
    static juce::File rootFolderFor (ZebAssetManager::Location location);

    using FileSelectedCallback = std::function<void (const juce::File&, ZebAssetManager::Location)>;

    /** Replaces the callback that receives selected files in callback mode. */
    void setFileSelectedCallback (FileSelectedCallback callback)    { fileSelectedCallback = std::move (callback); }

    /** In callback mode a selection goes to the callback instead of the hub. */
    void setCallbackMode (bool shouldUseCallback) noexcept           { callbackMode = shouldUseCallback; }

    /** Told of a file refused as a sound; nothing is told when it is empty. */
    std::function<void (const juce::File&)> onRefusedSound;

    /** Scans the root folder again: new, renamed and vanished files show as they are now; the
        folders that were open stay open. */
    void refreshDirectoryList();

    SoundFileTree& getTree() noexcept                                { return tree; }
    ZebAssetManager::Location getLocation() const noexcept           { return location; }
    const juce::File& getRootFolder() const noexcept                 { return rootFolder; }

    /** The dialog opened by the last right click, while it is open. */
    juce::Component* getRevealDialog() const noexcept                { return revealDialog.getComponent(); }

    /** What "Reveal in Finder" does with the clicked file; the system's file browser by default.
        Tests put something harmless here. */
    std::function<void (const juce::File&)> revealAction = [] (const juce::File& file) { file.revealToUser(); };

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    /** The entry of the reveal dialog: a text that runs its action when clicked and closes its
        dialog window, or closes it by itself after a little more than a second. */
    class DialogComp : public juce::Component,
                       private juce::Timer
    {
    public:
        explicit DialogComp (std::function<void()> actionToRun);
        ~DialogComp() override;

        void startClosingTimer()    { startTimer (250); }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        void timerCallback() override;
        void closeDialog();

        int elapsedMs = 0;
        juce::Colour fillColour { 0x00000000 };
        std::function<void()> action;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComp)
    };

private:
    ZebAssetManager::Location location;
    bool callbackMode = false;
    FileSelectedCallback fileSelectedCallback;
    AudioMediator* hub;
    juce::TimeSliceThread scanningThread { "audio file preview" };
    SoundFileTree tree { scanningThread };
    juce::File rootFolder;
    juce::Component::SafePointer<juce::Component> revealDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundLibsFileTreeView)
};
