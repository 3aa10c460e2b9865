#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"

#include <map>
#include <optional>
#include <vector>

class AudioMediator;
class Gesture;

/** The side bar's list of gestures by group: a header row per group (number above 0, ascending),
    the group's gestures under it while it is expanded, and the gestures without a group at the
    end. A press on a gesture row makes that gesture current and brings it into the canvas's
    view; a click on a header opens or closes its group; a gesture's name is renamed in place;
    rows are dragged onto the canvas as "%gesture:<uuid>" or "%group:<n>".

    The list reads everything from the hub and keeps only which groups are expanded. Its rows
    hold weak references to their gestures, not positions in the hub's list, so a row never
    shows or renames another gesture while the rows wait for their next rebuild after a
    deletion. Message thread.
*/
class GestureList : public juce::Component,
                    public juce::ChangeListener,
                    public juce::ValueTree::Listener,
                    public TranslatedTexts,
                    private juce::AsyncUpdater
{
public:
    class GestureListModel;

    explicit GestureList (AudioMediator& hub);
    ~GestureList() override;

    GestureListModel& getModel() noexcept { return *model; }
    juce::ListBox& getListBox() noexcept  { return listBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A change message from the hub rebuilds the rows; one from the model updates the list. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Any change in the document updates the list (once per message loop turn); gestures
        coming, going or changing group also rebuild the rows.
    */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    /** The group rows' texts in the current language. */
    void updateTexts() override;

    static constexpr int rowHeight = 26;
    static constexpr int inset = 3;

private:
    void handleAsyncUpdate() override;
    void scheduleUpdate (bool rebuildRows);

    AudioMediator& hub;
    juce::ValueTree documentRoot;   // a member handle, so the listener stays registered
    std::unique_ptr<GestureListModel> model;
    juce::ListBox listBox;          // after the model: its rows go before the model they use
    bool rowsNeedRebuild = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureList)
};

//==============================================================================
/** The rows of the list, rebuilt from the hub's groups (`refresh`) and renumbered when a group
    opens or closes. Sends a change message whenever the rows change.
*/
class GestureList::GestureListModel : public juce::ListBoxModel,
                                      public juce::ChangeBroadcaster
{
public:
    class ListItem;

    /** One group's rows: the first row (its header, or its first gesture for group 0), whether
        it is expanded, and its gestures in the hub's order.
    */
    struct GroupEntry
    {
        int firstRow = 0;
        bool expanded = false;
        std::vector<juce::WeakReference<Gesture>> gestures;
    };

    /** What a row shows: a header (gesture index -1) or the index-th gesture of a group. */
    struct RowContent
    {
        int group = -1;
        int gestureIndex = -1;
        bool isHeader() const noexcept { return gestureIndex < 0; }
    };

    explicit GestureListModel (AudioMediator& hub);

    /** Rebuilds the groups from the hub, keeping the expanded flags of the groups that remain. */
    void refresh();

    /** Gives every group its first row and counts the rows, then sends a change message. */
    void renumber();

    /** Opens or closes a group (above 0) and renumbers. */
    void toggleGroup (int group);

    /** The group and gesture a row shows; none for a row past the last. */
    std::optional<RowContent> lookUpRow (int row) const;

    /** The gesture a row shows; null for a header, a row past the last, or a deleted gesture. */
    Gesture* getGestureAt (const RowContent& content) const;

    const std::map<int, GroupEntry>& getGroups() const noexcept { return groups; }
    AudioMediator& getHub() const noexcept { return hub; }

    /** The first row showing `gesture`, -1 when it is not listed (in a closed group, say). */
    int findRowOf (const Gesture* gesture) const;

    //==============================================================================
    int getNumRows() override { return numRows; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    /** The row lookup on its own: rows of groups above 0 in ascending order, a header first and
        the gestures only while expanded, then the gestures of group 0 without a header.
    */
    static std::optional<RowContent> lookUpRow (const std::map<int, GroupEntry>& groups, int row);

    /** Numbers the rows of `groups` as lookUpRow reads them; returns the number of rows. */
    static int renumber (std::map<int, GroupEntry>& groups);

private:
    AudioMediator& hub;
    std::map<int, GroupEntry> groups;
    int numRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureListModel)
};

//==============================================================================
/** The component of one row: its name in a label (editable for gestures), painted with the
    group's colour and, on the right, the gesture's cue time or the group's size.
*/
class GestureList::GestureListModel::ListItem : public juce::Component,
                                                public juce::Label::Listener
{
public:
    explicit ListItem (GestureListModel& owner);
    ~ListItem() override;

    /** Shows the row's content: a gesture's name (editable on a single click) or "Group #n".
        A rename in progress for another gesture is given up, never applied to this one.
    */
    void setRow (int row);

    int getGroup() const noexcept { return group; }
    Gesture* getGesture() const noexcept { return gesture.get(); }
    bool isHeader() const noexcept { return header; }
    juce::Label& getLabel() noexcept { return label; }

    /** "%gesture:" and the gesture's 32-digit identity, "%group:" and the group's number, or
        nothing for a row that cannot be dragged.
    */
    juce::String getDragDescription() const;

    /** The text drawn at the right: the cue time ("12.50 s") or the group's size. */
    juce::String getRightHandText() const;

    /** Where a row of this width and height puts its label, with `indent` pixels at the left. */
    static juce::Rectangle<int> labelBounds (int width, int height, int indent);

    int getIndent() const;

    /** The group's colour, the row's translucent fill (stronger for the current gesture) and the
        text colour that reads over that fill.
    */
    juce::Colour getRowColour() const;
    juce::Colour getFillColour() const;
    juce::Colour getTextColour() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void labelTextChanged (juce::Label*) override;

    static constexpr int dragThreshold = 6;

private:
    void showGestureOnCanvas (Gesture&);

    GestureListModel& model;
    int group = -1;
    bool header = false;
    juce::WeakReference<Gesture> gesture;
    juce::Label label;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListItem)
};
