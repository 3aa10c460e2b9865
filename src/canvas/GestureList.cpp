/*
 * Keeps a list box in step with the gestures of the document. Document changes are gathered into
 * one asynchronous update, while a hub message rebuilds the model at once; a rebuild regroups the
 * gestures, renumbers the rows and sends the model's change message, on which the list box reads
 * them again. Numbering and row lookup share one layout, so a change to either must be matched in
 * the other.
 */
#include "canvas/GestureList.h"

#include "app/AppServices.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"

#include <utility>

GestureList::GestureList (AudioMediator& hubToShow)
    : hub (hubToShow),
      documentRoot (hubToShow.getDocumentTree()),
      model (std::make_unique<GestureListModel> (hubToShow))
{
    listBox.setModel (model.get());
    addAndMakeVisible (listBox);
    listBox.setRowHeight (rowHeight);

    listBox.setColour (juce::ListBox::backgroundColourId, AppServices::displayStyleColour (3));

    hub.addChangeListener (this);
    model->addChangeListener (this);
    documentRoot.addListener (this);

    // Comes after the listeners are registered: a change message sent with no listener is not
    // delivered later, and the list box would miss the first rows.
    model->refresh();
}

GestureList::~GestureList()
{
    hub.removeChangeListener (this);
    documentRoot.removeListener (this);
    model->removeChangeListener (this);
    listBox.setModel (nullptr);
}

void GestureList::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff8c00));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 5.0f);
}

void GestureList::resized()
{
    listBox.setBounds (getLocalBounds().reduced (inset));
}

void GestureList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &hub)
    {
        // Refreshing sends the model's change message, which updates the list.
        model->refresh();
        return;
    }

    listBox.updateContent();
    repaint();
}

void GestureList::scheduleUpdate (bool rebuildRows)
{
    // A pending rebuild survives later calls that ask only for an update, so the order of changes
    // within one turn does not matter.
    rowsNeedRebuild = rowsNeedRebuild || rebuildRows;
    triggerAsyncUpdate();
}

void GestureList::handleAsyncUpdate()
{
    if (std::exchange (rowsNeedRebuild, false))
        model->refresh();

    // Needed without a rebuild too: it passes the visible rows through setRow again, which rereads
    // a changed name.
    listBox.updateContent();
    repaint();
}

void GestureList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A gesture that changes group (a grouping undone, say) moves to another group's rows.
    scheduleUpdate (property == IDs::Group && tree.hasType (IDs::Gesture));
}

void GestureList::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // The container counts as well, since adding it with gestures already inside reports only the
    // container.
    scheduleUpdate (child.hasType (IDs::Gesture) || child.hasType (IDs::Gestures));
}

void GestureList::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    scheduleUpdate (child.hasType (IDs::Gesture) || child.hasType (IDs::Gestures));
}

void GestureList::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    scheduleUpdate (false);
}

//==============================================================================
GestureList::GestureListModel::GestureListModel (AudioMediator& hubToRead) : hub (hubToRead)
{
}

// Header texts are translated when a row is set, so the rows must be refreshed, not just
// repainted.
void GestureList::updateTexts()
{
    listBox.updateContent();
    listBox.repaint();
}

void GestureList::GestureListModel::refresh()
{
    const auto& gestures = hub.getGestureComponents();

    // Gestures with a negative group number (from a damaged file) are listed with the ungrouped
    // ones: a header row of their own would have no place in the order.
    std::map<int, juce::Array<int>> members;
    for (const auto& [number, positions] : hub.getGroupMap())
        members[juce::jmax (0, number)].addArray (positions);

    // Only vanished groups are erased; the others keep their entry and with it their expanded
    // flag.
    for (auto it = groups.begin(); it != groups.end();)
        it = members.count (it->first) == 0 ? groups.erase (it) : std::next (it);

    for (auto& [number, positions] : members)
    {
        // Merging negative groups into 0 can break the hub's order: group -1 with position 4 and
        // group 0 with 1 and 3 give 4, 1, 3, sorted here to 1, 3, 4.
        positions.sort();
        auto& list = groups[number].gestures;   // a new group starts collapsed
        list.clear();
        list.reserve ((size_t) positions.size());
        for (auto position : positions)
            list.emplace_back (gestures[position]);
    }

    renumber();
}

int GestureList::GestureListModel::renumber (std::map<int, GroupEntry>& entries)
{
    // With group 2 open on 3 gestures, group 5 closed and 2 ungrouped gestures, group 2 starts at
    // row 0, group 5 at row 4 and the ungrouped at row 5, 7 rows in all.
    int row = 0;
    for (auto& [number, entry] : entries)
    {
        if (number <= 0)
            continue;

        entry.firstRow = row;
        row += 1 + (entry.expanded ? (int) entry.gestures.size() : 0);
    }

    // Key 0 comes before the positive groups in the map but its rows come last, so it is numbered
    // after the loop.
    if (auto ungrouped = entries.find (0); ungrouped != entries.end())
    {
        ungrouped->second.firstRow = row;
        row += (int) ungrouped->second.gestures.size();
    }

    return row;
}

void GestureList::GestureListModel::renumber()
{
    numRows = renumber (groups);
    sendChangeMessage();
}

void GestureList::GestureListModel::toggleGroup (int group)
{
    if (auto entry = groups.find (group); group > 0 && entry != groups.end())
    {
        entry->second.expanded = ! entry->second.expanded;
        renumber();
    }
}

std::optional<GestureList::GestureListModel::RowContent> GestureList::GestureListModel::lookUpRow (const std::map<int, GroupEntry>& entries, int row)
{
    for (const auto& [number, entry] : entries)
    {
        if (number != 0 && entry.firstRow == row)
            return RowContent { number, -1 };

        if (entry.expanded || number == 0)
        {
            // The header takes one row: in an open group starting at row 0, row 2 gives index 1. A
            // row before the group gives a negative index and the search goes on, as it must for
            // group 0, which is visited first.
            const int k = row - entry.firstRow - (number > 0 ? 1 : 0);
            if (k >= 0 && k < (int) entry.gestures.size())
                return RowContent { number, k };
        }
    }

    return std::nullopt;
}

std::optional<GestureList::GestureListModel::RowContent> GestureList::GestureListModel::lookUpRow (int row) const
{
    return lookUpRow (groups, row);
}

Gesture* GestureList::GestureListModel::getGestureAt (const RowContent& content) const
{
    if (content.isHeader())
        return nullptr;

    const auto entry = groups.find (content.group);
    // The content may have been looked up before a rebuild, so its group and index are checked
    // again; a deleted gesture reads as null from its weak reference.
    if (entry == groups.end() || content.gestureIndex >= (int) entry->second.gestures.size())
        return nullptr;

    return entry->second.gestures[(size_t) content.gestureIndex].get();
}

int GestureList::GestureListModel::findRowOf (const Gesture* gesture) const
{
    // The null test keeps a null argument from matching a row whose gesture was deleted.
    for (int row = 0; row < numRows; ++row)
        if (auto content = lookUpRow (row); content.has_value() && gesture != nullptr && getGestureAt (*content) == gesture)
            return row;

    return -1;
}

juce::Component* GestureList::GestureListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<ListItem*> (existing);
    if (item == nullptr)
    {
        // The list box hands over ownership of the existing component, so one that cannot be
        // reused is deleted here.
        delete existing;
        item = new ListItem (*this);
    }

    item->setRow (row);
    return item;
}
