#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** The tree of the sound libraries: the files and sub-folders of one folder, each folder's
    contents listed when it is first opened.

    A folder is read on the scanning thread in one go, and its names are sorted once, so a folder
    of thousands of sounds shows at once; the framework's own file tree sorts its whole list again
    for every file it finds, which takes seconds there. The items are made on the message thread.

    It tells one FileBrowserListener about selections, clicks and double-clicks, as the
    framework's file tree does, and a drag from it carries the drag-and-drop description.
    Message thread, apart from the scans.
*/
class SoundFileTree : public juce::TreeView
{
public:
    /** Folders are read on `scanningThread`, which the owner starts and stops. */
    explicit SoundFileTree (juce::TimeSliceThread& scanningThread);
    ~SoundFileTree() override;

    /** Shows the contents of `folder` (none for an empty file), read afresh. */
    void setRootFolder (const juce::File& folder);
    const juce::File& getRootFolder() const noexcept     { return rootFolder; }

    /** Reads every listed folder again; the open folders stay open. */
    void refresh();

    /** True while a folder is being read. */
    bool isScanning() const noexcept                      { return pendingScans.load() > 0; }

    void setListener (juce::FileBrowserListener* newListener) noexcept  { listener = newListener; }

    void setDragAndDropDescription (const juce::String& description)   { dragDescription = description; }
    const juce::String& getDragAndDropDescription() const noexcept      { return dragDescription; }

    juce::File getSelectedFile (int index = 0) const;
    int getNumSelectedFiles() const                       { return getNumSelectedItems(); }
    void deselectAllFiles()                               { clearSelectedItems(); }

    /** The row of the item showing `file`, -1 when none shows it (its folder is closed or not yet read). */
    int getRowOf (const juce::File& file) const;

    /** A folder's entries as the scanning thread finds them. */
    struct Entry
    {
        juce::String name;
        bool isFolder = false;
    };

    /** The entries of a folder, sorted as people sort names (numbers by value, letter case
        aside); none for a missing folder. Any thread. */
    static std::vector<Entry> readFolder (const juce::File& folder);

private:
    class Item;
    class Scanner;
    friend class Item;

    void requestScan (const juce::File& folder);
    void scanArrived (const juce::File& folder, std::vector<Entry> entries);
    Item* findFolderItem (const juce::File& folder) const;

    juce::File rootFolder;
    juce::String dragDescription;
    juce::FileBrowserListener* listener = nullptr;
    std::atomic<int> pendingScans { 0 };
    std::unique_ptr<Scanner> scanner;
    juce::StringArray foldersToReopen;   // by the last refresh, until they are read again
    juce::File fileToReselect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFileTree)
};
