// The gesture list: its rows by group, their texts, presses, header clicks, renames (with keys typed
// into the name's editor), and rows that stay right while gestures come and go.
#include "canvas/GestureList.h"
#include "canvas/SyntheticMouse.h"
#include "document/GestureTestSupport.h"
#include "plugin_ui/WarningBox.h"

using Model = GestureList::GestureListModel;
using ListItem = Model::ListItem;

namespace
{
struct GestureListTest : GestureDocument
{
    GestureListTest() { list.setSize (300, 2000); }

    Gesture* gestureAt (float start, int group = 0)
    {
        auto* gesture = draw (sine(), { { start, 60.0f }, { start + 1.0f, 64.0f } });
        if (group != 0)
            gesture->setGroup (group);
        return gesture;
    }

    /** The row components after the list has caught up with the document. */
    ListItem* row (int number)
    {
        pumpMessages();
        return dynamic_cast<ListItem*> (list.getListBox().getComponentForRowNumber (number));
    }

    /** Each row's label text, in order. */
    juce::StringArray rowNames()
    {
        pumpMessages();
        juce::StringArray names;
        for (int r = 0; r < list.getModel().getNumRows(); ++r)
            names.add (row (r) != nullptr ? row (r)->getLabel().getText() : "<none>");
        return names;
    }

    void click (ListItem& item, juce::Point<float> at = { 280.0f, 13.0f })
    {
        SyntheticMouse mouse (item);
        mouse.press (at);
        mouse.release (at);
    }

    /** A name's editor takes the keyboard focus, which only a component on the screen can have. */
    void putOnScreen()
    {
        list.addToDesktop (0);
        list.setVisible (true);
    }

    /** Types `text` into the row's name as a user would: a click opens the editor, the keys
        replace the selected name, Return closes it.
    */
    static void typeName (ListItem& item, const juce::String& text)
    {
        auto& label = item.getLabel();
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->selectAll();
        for (auto c : text)
            editor->keyPressed (juce::KeyPress ((int) c, {}, c));
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();   // the editor tells the label of its text and of Return asynchronously
    }

    GestureList list { hub };
};
} // namespace

TEST (GestureListRows, LookupReadsHeadersGesturesAndUngroupedRows)
{
    // Groups 1 (one gesture, closed), 3 (two, open), 7 (none left, closed), then two ungrouped.
    std::map<int, Model::GroupEntry> groups;
    groups[1].gestures.resize (1);
    groups[3].gestures.resize (2);
    groups[3].expanded = true;
    groups[7].gestures.clear();
    groups[0].gestures.resize (2);
    groups[0].expanded = false;   // group 0 always lists its gestures

    EXPECT_EQ (Model::renumber (groups), 7);

    struct Case { int row; int group; int index; };
    const Case cases[] = { { 0, 1, -1 }, { 1, 3, -1 }, { 2, 3, 0 }, { 3, 3, 1 }, { 4, 7, -1 }, { 5, 0, 0 }, { 6, 0, 1 } };
    for (const auto& c : cases)
    {
        const auto content = Model::lookUpRow (groups, c.row);
        ASSERT_TRUE (content.has_value()) << c.row;
        EXPECT_EQ (content->group, c.group) << c.row;
        EXPECT_EQ (content->gestureIndex, c.index) << c.row;
    }
    EXPECT_FALSE (Model::lookUpRow (groups, 7).has_value());
    EXPECT_FALSE (Model::lookUpRow (groups, -1).has_value());

    std::map<int, Model::GroupEntry> none;
    EXPECT_EQ (Model::renumber (none), 0);
}

TEST (GestureListRows, LabelSitsInsideTheRow)
{
    EXPECT_EQ (ListItem::labelBounds (300, 26, 0), juce::Rectangle<int> (6, 6, 180, 14));
    EXPECT_EQ (ListItem::labelBounds (300, 26, 10), juce::Rectangle<int> (16, 6, 174, 14));
    EXPECT_EQ (ListItem::labelBounds (5, 8, 5), juce::Rectangle<int> (11, 6, 0, 0));
}

TEST_F (GestureListTest, GroupsAreListedInOrderAndOpenWhenClicked)
{
    EXPECT_EQ (list.getModel().getNumRows(), 0);

    auto* a = gestureAt (0.0f, 3);
    auto* b = gestureAt (2.0f, 3);
    gestureAt (4.0f, 1);
    auto* d = gestureAt (6.0f);
    auto* e = gestureAt (8.0f);
    a->setDisplayName ("a");
    b->setDisplayName ("b");
    d->setDisplayName ("d");
    e->setDisplayName ("e");

    EXPECT_EQ (rowNames(), juce::StringArray ({ "Group #1", "Group #3", "d", "e" }));
    EXPECT_EQ (row (0)->getRightHandText(), "1 Gestures");
    EXPECT_EQ (row (1)->getRightHandText(), "2 Gestures");
    EXPECT_EQ (row (2)->getRightHandText(), "6.00 s");
    EXPECT_EQ (row (2)->getGesture(), d);
    EXPECT_FALSE (row (1)->getLabel().isEditableOnSingleClick());
    EXPECT_TRUE (row (2)->getLabel().isEditableOnSingleClick());

    // The header's texts, made of parts, are translated part by part, and follow a change of
    // language at once; the gestures' names and times stay as they are.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (juce::String::fromUTF8 ("\"Group #\" = \"Groupe n\xc2\xb0\"\n\" Gestures\" = \" gestes\"\n"), true));
    list.updateTexts();
    EXPECT_EQ (rowNames(), juce::StringArray (juce::Array<juce::String> { juce::String::fromUTF8 ("Groupe n\xc2\xb0" "1"), juce::String::fromUTF8 ("Groupe n\xc2\xb0" "3"), "d", "e" }));
    EXPECT_EQ (row (1)->getRightHandText(), "2 gestes");
    EXPECT_EQ (row (2)->getRightHandText(), "6.00 s");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    list.updateTexts();
    EXPECT_EQ (row (0)->getLabel().getText(), "Group #1");

    click (*row (1));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Group #1", "Group #3", "a", "b", "d", "e" }));
    EXPECT_EQ (row (2)->getIndent(), 10);
    EXPECT_EQ (row (4)->getIndent(), 0);

    // a move under 6 px is still a click; a header released after a longer drag stays as it is
    SyntheticMouse mouse (*row (1));
    mouse.press ({ 280.0f, 13.0f });
    mouse.drag ({ 275.0f, 13.0f });
    mouse.release ({ 275.0f, 13.0f });
    EXPECT_EQ (rowNames().size(), 4);
    mouse.press ({ 280.0f, 13.0f });
    mouse.drag ({ 270.0f, 20.0f });
    mouse.release ({ 270.0f, 20.0f });
    EXPECT_EQ (rowNames().size(), 4);
    click (*row (1));
    ASSERT_EQ (rowNames().size(), 6);

    EXPECT_EQ (row (1)->getDragDescription(), "%group:3");
    EXPECT_EQ (row (4)->getDragDescription(), "%gesture:" + d->getUuidText());
    EXPECT_EQ (d->getUuidText().length(), 32);
    EXPECT_TRUE (d->getUuidText().containsOnly ("0123456789abcdef"));

    // a press on a gesture row makes it current (and paints it stronger)
    click (*row (5));
    EXPECT_EQ (hub.getCurrentGesture(), e);
    EXPECT_NEAR (row (5)->getFillColour().getFloatAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (row (4)->getFillColour().getFloatAlpha(), 0.2f, 0.01f);
}

TEST_F (GestureListTest, APressOnAHeadersNameOpensAndClosesItsGroup)
{
    gestureAt (0.0f, 2);
    gestureAt (2.0f, 2);
    ASSERT_EQ (rowNames(), juce::StringArray ({ "Group #2" }));

    // The press goes where the framework sends it: to the component under the pointer.
    auto& header = *row (0);
    const auto onName = header.getLabel().getBounds().getCentre();
    auto* target = header.getComponentAt (onName);
    ASSERT_NE (target, nullptr);
    SyntheticMouse mouse (*target);
    mouse.press (onName.toFloat());
    mouse.release (onName.toFloat());
    EXPECT_EQ (rowNames().size(), 3) << "a press on \"Group #2\" opens the group";

    target = row (0)->getComponentAt (onName);
    SyntheticMouse again (*target);
    again.press (onName.toFloat());
    again.release (onName.toFloat());
    EXPECT_EQ (rowNames().size(), 1);

    // A gesture's name still opens its editor on a click.
    click (*row (0));
    EXPECT_EQ (row (1)->getComponentAt (row (1)->getLabel().getBounds().getCentre()), &row (1)->getLabel());
}

TEST_F (GestureListTest, ARowNeverShowsOrRenamesAnotherGesture)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "names are typed into an editor on the screen: needs an X display (scripts/test starts Xvfb)";
    putOnScreen();
    auto* a = gestureAt (0.0f);
    auto* b = gestureAt (2.0f);
    auto* c = gestureAt (4.0f);
    a->setDisplayName ("a");
    b->setDisplayName ("b");
    c->setDisplayName ("c");
    ASSERT_EQ (rowNames(), juce::StringArray ({ "a", "b", "c" }));

    // A name is being typed into b's row when b is deleted: the edit goes nowhere, and the row
    // that comes to show c does not take it.
    undo.beginNewTransaction();
    auto* bRow = row (1);
    bRow->getLabel().showEditor();
    bRow->getLabel().getCurrentTextEditor()->setText ("renamed", false);
    hub.removeGesture (b);
    EXPECT_EQ (bRow->getGesture(), nullptr);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "a", "c" }));
    EXPECT_FALSE (bRow->getLabel().isBeingEdited());
    EXPECT_EQ (c->getDisplayName(), "c");
    EXPECT_EQ (a->getDisplayName(), "a");

    // undo brings b back, listed last as the newest component
    hub.getUndoManager().undo();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "a", "c", "b" }));
    hub.getUndoManager().redo();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "a", "c" }));

    // An edit closing after its gesture went, before the rows caught up, changes nothing.
    auto* cRow = row (1);
    ASSERT_EQ (cRow->getGesture(), c);
    cRow->getLabel().showEditor();
    cRow->getLabel().getCurrentTextEditor()->setText ("late", false);
    hub.removeGesture (c);
    cRow->getLabel().hideEditor (false);
    EXPECT_EQ (a->getDisplayName(), "a");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "a" }));
}

TEST_F (GestureListTest, RenamesAreUniqueUndoableAndNeverEmpty)
{
    if (! isDisplayAvailable())
        GTEST_SKIP() << "names are typed into an editor on the screen: needs an X display (scripts/test starts Xvfb)";
    putOnScreen();
    auto* a = gestureAt (0.0f);
    auto* b = gestureAt (2.0f);
    a->setDisplayName ("Lead");
    b->setDisplayName ("Bass");
    undo.clearUndoHistory();

    typeName (*row (1), "Pad");
    EXPECT_EQ (b->getDisplayName(), "Pad");
    EXPECT_EQ (row (1)->getLabel().getText(), "Pad");

    // the same name again, an empty name or spaces: nothing changes and nothing is recorded
    undo.clearUndoHistory();
    typeName (*row (1), "Pad");
    typeName (*row (1), "   ");
    EXPECT_EQ (b->getDisplayName(), "Pad");
    EXPECT_EQ (row (1)->getLabel().getText(), "Pad");
    EXPECT_FALSE (undo.canUndo());

    // another gesture's name is numbered
    typeName (*row (1), "Lead");
    EXPECT_EQ (b->getDisplayName(), "Lead-1");
    EXPECT_EQ (row (1)->getLabel().getText(), "Lead-1");
    EXPECT_EQ (a->getDisplayName(), "Lead");

    undo.undo();
    EXPECT_EQ (b->getDisplayName(), "Pad");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Lead", "Pad" }));
    undo.redo();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Lead", "Lead-1" }));
}

TEST_F (GestureListTest, TwoThousandGesturesThroughDeletionsUndoOpenAndNewProject)
{
    juce::Array<Gesture*> gestures;
    for (int i = 0; i < 2000; ++i)
        gestures.add (gestureAt ((float) i * 0.5f, i % 40 == 0 ? 0 : 1 + (i % 5)));

    // groups 1..5 closed, then the 50 ungrouped gestures
    pumpMessages();
    EXPECT_EQ (list.getModel().getNumRows(), 5 + 50);
    EXPECT_EQ (row (0)->getRightHandText(), "350 Gestures");
    EXPECT_EQ (row (1)->getRightHandText(), "400 Gestures");

    // Deleting the first ungrouped gesture and a grouped one, one step each.
    undo.beginNewTransaction();
    hub.removeGesture (gestures[0]);
    undo.beginNewTransaction();
    hub.removeGesture (gestures[1]);
    pumpMessages();
    EXPECT_EQ (list.getModel().getNumRows(), 5 + 49);
    EXPECT_EQ (row (1)->getRightHandText(), "399 Gestures");
    EXPECT_EQ (row (5)->getGesture(), gestures[40]);

    undo.undo();
    undo.undo();
    pumpMessages();
    EXPECT_EQ (list.getModel().getNumRows(), 5 + 50);
    EXPECT_EQ (row (1)->getRightHandText(), "400 Gestures");

    // every row names a live gesture of its group
    list.getModel().toggleGroup (2);
    pumpMessages();
    const int rows = list.getModel().getNumRows();
    EXPECT_EQ (rows, 5 + 50 + 400);
    for (int r = 0; r < rows; ++r)
    {
        const auto content = list.getModel().lookUpRow (r);
        ASSERT_TRUE (content.has_value());
        if (! content->isHeader())
        {
            auto* gesture = list.getModel().getGestureAt (*content);
            ASSERT_NE (gesture, nullptr) << r;
            EXPECT_EQ (gesture->getGroup(), content->group) << r;
        }
    }

    // Saved and opened again: the same rows; group 2 stays open, as it never left.
    const auto file = tempFolder.getChildFile ("many.scribtone");
    tempFolder.createDirectory();
    ASSERT_TRUE (hub.saveProject (file));
    ASSERT_TRUE (hub.loadProject (file).opened);
    pumpMessages();
    EXPECT_EQ (list.getModel().getNumRows(), 5 + 50 + 400);

    // New Project
    hub.removeAllGestures();
    pumpMessages();
    EXPECT_EQ (list.getModel().getNumRows(), 0);
    EXPECT_TRUE (list.getModel().getGroups().empty());
}
