/*
 * Shows a folder as a tree that is read level by level, as folders are opened. Opening an unread
 * folder item asks the tree for a scan; the scanner queues it, reads the folder on the time slice
 * thread and posts the entries back to the message thread, where they become the item's children.
 * A refresh takes the same path from the root, after noting the open folders and the selected
 * file, which are restored as the readings arrive. The scanning thread touches no item; the queue
 * it shares with the message thread is guarded by a lock.
 */
#include "app/SoundFileTree.h"

//==============================================================================
class SoundFileTree::Item : public juce::TreeViewItem
{
public:
    Item (SoundFileTree& treeToShowIn, const juce::File& fileToShow, bool folder)
        : owner (treeToShowIn), file (fileToShow), isFolder (folder)
    {
    }

    const juce::File& getFile() const noexcept      { return file; }
    bool isFolderItem() const noexcept              { return isFolder; }
    bool hasContents() const noexcept               { return contentsRead; }

    // Replaces the children with the entries of a new reading. Paths found in foldersToOpen are
    // used up as their items open, and an empty fileToSelect matches no item.
    void setContents (const std::vector<Entry>& entries, juce::StringArray& foldersToOpen, const juce::File& fileToSelect)
    {
        // Set for an empty folder too, so that opening it again does not ask for another scan.
        contentsRead = true;
        clearSubItems();

        for (const auto& entry : entries)
        {
            auto* item = new Item (owner, file.getChildFile (entry.name), entry.isFolder);
            addSubItem (item);

            // Restores a selection rather than making one, so the listener is not told.
            if (item->file == fileToSelect)
                item->setSelected (true, true, juce::dontSendNotification);
            if (entry.isFolder && foldersToOpen.contains (item->file.getFullPathName()))
            {
                foldersToOpen.removeString (item->file.getFullPathName());
                // The new item is still unread, so opening it requests its own scan; that is how a
                // refresh works its way down to nested folders.
                item->setOpen (true);
            }
        }
    }

    // A folder can be opened before anything is known of its contents, even if it proves empty.
    bool mightContainSubItems() override            { return isFolder; }
    juce::String getUniqueName() const override     { return file.getFullPathName(); }
    int getItemHeight() const override              { return 22; }
    juce::var getDragSourceDescription() override   { return owner.dragDescription; }

    void itemOpennessChanged (bool isNowOpen) override
    {
        if (isNowOpen && ! contentsRead)
            owner.requestScan (file);
    }

    void itemSelectionChanged (bool) override
    {
        if (owner.listener != nullptr)
            owner.listener->selectionChanged();
    }

    void itemClicked (const juce::MouseEvent& e) override
    {
        if (owner.listener != nullptr)
            owner.listener->fileClicked (file, e);
    }

    void itemDoubleClicked (const juce::MouseEvent& e) override
    {
        juce::TreeViewItem::itemDoubleClicked (e);   // a folder opens or closes

        if (owner.listener != nullptr)
            owner.listener->fileDoubleClicked (file);
    }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        using Colours = juce::DirectoryContentsDisplayComponent::ColourIds;
        const int textX = 32;

        if (isSelected())
            g.fillAll (owner.findColour (Colours::highlightColourId));

        auto& lookAndFeel = owner.getLookAndFeel();
        if (auto* icon = isFolder ? lookAndFeel.getDefaultFolderImage() : lookAndFeel.getDefaultDocumentFileImage())
            icon->drawWithin (g, { 2.0f, 2.0f, (float) textX - 4.0f, (float) height - 4.0f },
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

        g.setColour (owner.findColour (isSelected() ? Colours::highlightedTextColourId : Colours::textColourId));
        // At the row height of 22 the font is 15.4 high.
        g.setFont ((float) height * 0.7f);
        g.drawFittedText (file.getFileName(), textX, 0, width - textX, height, juce::Justification::centredLeft, 1);
    }

private:
    SoundFileTree& owner;
    juce::File file;
    bool isFolder;
    bool contentsRead = false;
};

//==============================================================================
/** Reads the folders asked for, one per time slice, and hands each result to the message
    thread, where the tree (if it still exists) puts it in place. */
class SoundFileTree::Scanner : public juce::TimeSliceClient
{
public:
    Scanner (SoundFileTree& treeToFill, juce::TimeSliceThread& threadToUse)
        : tree (&treeToFill), thread (threadToUse)
    {
        // Comes after the lock and the queue are constructed, because a slice may start at once.
        thread.addTimeSliceClient (this);
    }

    ~Scanner() override
    {
        thread.removeTimeSliceClient (this);   // waits for a slice in progress
    }

    void request (const juce::File& folder)
    {
        {
            const juce::ScopedLock sl (lock);
            queue.add (folder);
        }
        // Wakes the thread, which may otherwise idle for up to 500 ms before it sees the folder.
        thread.moveToFrontOfQueue (this);
    }

    // Takes the oldest request and returns the milliseconds to wait before the next slice. With
    // three folders queued and none added, the slices return 0, 0 and 500.
    int useTimeSlice() override
    {
        juce::File folder;
        {
            const juce::ScopedLock sl (lock);
            if (queue.isEmpty())
                return 500;
            folder = queue.removeAndReturn (0);
        }

        // Read without holding the lock, so that a request from the message thread never waits for
        // the disk.
        auto entries = readFolder (folder);
        juce::MessageManager::callAsync ([safeTree = tree, folder, entries = std::move (entries)]
        {
            if (auto* t = safeTree.getComponent())
                t->scanArrived (folder, entries);
        });

        // Looks again, since requests may have come in during the reading.
        const juce::ScopedLock sl (lock);
        return queue.isEmpty() ? 500 : 0;
    }

private:
    juce::Component::SafePointer<SoundFileTree> tree;
    juce::TimeSliceThread& thread;
    juce::CriticalSection lock;
    juce::Array<juce::File> queue;
};

//==============================================================================
SoundFileTree::SoundFileTree (juce::TimeSliceThread& scanningThread)
    : scanner (std::make_unique<Scanner> (*this, scanningThread))
{
    setRootItemVisible (false);
    setDefaultOpenness (false);
}

SoundFileTree::~SoundFileTree()
{
    // The scanner goes first, ending any slice in progress. The items go next, while the tree they
    // refer to still exists; the TreeView base does not delete its root item.
    scanner.reset();
    deleteRootItem();
}

// Runs on the scanning thread and uses no tree state. A folder that is missing gives the same
// empty list as one without contents.
std::vector<SoundFileTree::Entry> SoundFileTree::readFolder (const juce::File& folder)
{
    std::vector<Entry> entries;
    if (! folder.isDirectory())
        return entries;

    for (const auto& found : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        entries.push_back ({ found.getFile().getFileName(), found.isDirectory() });

    // Files and folders are sorted together, with numbers in names compared by value: "take 2"
    // comes before "take 10".
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    return entries;
}

// An empty File leaves the tree without items and starts no scan.
void SoundFileTree::setRootFolder (const juce::File& folder)
{
    rootFolder = folder;
    deleteRootItem();

    if (folder == juce::File())
        return;

    auto* root = new Item (*this, folder, true);
    setRootItem (root);
    root->setOpen (true);   // reads the folder
}

void SoundFileTree::refresh()
{
    auto* root = dynamic_cast<Item*> (getRootItem());
    if (root == nullptr)
        return;

    // The items are made anew from the new reading: the folders open now open again (and are
    // read again as they open), and the selected file stays selected.
    foldersToReopen.clear();
    // Goes down through open folders only. With A and A/B open, both paths are noted: the root's
    // reading reopens A, and A's reading then reopens A/B.
    std::function<void (juce::TreeViewItem&)> collect = [&] (juce::TreeViewItem& parent)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<Item*> (parent.getSubItem (i)); sub != nullptr && sub->isOpen())
            {
                foldersToReopen.add (sub->getFile().getFullPathName());
                collect (*sub);
            }
    };
    collect (*root);
    fileToReselect = getSelectedFile();

    // Requested directly, because the root is already open and opening it would trigger nothing.
    // The old rows stay until the result arrives.
    requestScan (rootFolder);
}

void SoundFileTree::requestScan (const juce::File& folder)
{
    ++pendingScans;
    scanner->request (folder);
}

void SoundFileTree::scanArrived (const juce::File& folder, std::vector<Entry> entries)
{
    // Counted down before the lookup, so that a result with no item left to fill still balances
    // its request.
    --pendingScans;

    auto* item = findFolderItem (folder);
    if (item == nullptr)
        return;   // closed away or replaced meanwhile

    item->setContents (entries, foldersToReopen, fileToReselect);
}

// Searches only branches that can hold the folder: for Sounds/Drums/Kicks it enters Sounds and
// Drums but passes over Sounds/Bass. Null when there is no root or no such item.
SoundFileTree::Item* SoundFileTree::findFolderItem (const juce::File& folder) const
{
    std::function<Item* (juce::TreeViewItem*)> search = [&] (juce::TreeViewItem* parent) -> Item*
    {
        auto* item = dynamic_cast<Item*> (parent);
        if (item == nullptr)
            return nullptr;
        if (item->getFile() == folder)
            return item;
        if (! item->isFolderItem() || ! folder.isAChildOf (item->getFile()))
            return nullptr;

        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = search (item->getSubItem (i)))
                return found;
        return nullptr;
    };
    return search (getRootItem());
}

// Gives an empty File when nothing is selected at that index.
juce::File SoundFileTree::getSelectedFile (int index) const
{
    if (auto* item = dynamic_cast<const Item*> (getSelectedItem (index)))
        return item->getFile();
    return {};
}

// Counts only rows on show, without the hidden root: a file inside a closed or unread folder gives
// -1.
int SoundFileTree::getRowOf (const juce::File& file) const
{
    for (int row = 0; row < getNumRowsInTree(); ++row)
        if (auto* item = dynamic_cast<const Item*> (getItemOnRow (row)); item != nullptr && item->getFile() == file)
            return row;
    return -1;
}
