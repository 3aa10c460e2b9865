// The parameter chooser: the table built from the document's "Tracks" tree, and what a choice in
// a flag cell hands to the document hub.
#include <gtest/gtest.h>

#include "document/DocumentNames.h"
#include "plugin_ui/ParamPluginChooser.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"

namespace
{
// The defaults of 1 for both flags stand for "No" and 2 for "Yes", the same numbers as the ids of
// the yes/no boxes. The index is given separately from the position among the children, so a test
// can list parameters in another order than their indices.
juce::ValueTree parameter (int index, const char* name, const char* interpolation, float value, int editable = 1, int visible = 1)
{
    juce::ValueTree tree (IDs::PluginParameter);
    tree.setProperty (IDs::parameterID, index, nullptr);
    tree.setProperty (IDs::PluginParamName, name, nullptr);
    tree.setProperty (IDs::PluginParamValue, value, nullptr);
    tree.setProperty (IDs::Interpolation, interpolation, nullptr);
    tree.setProperty (IDs::PluginParamIsEditableByCurve, editable, nullptr);
    tree.setProperty (IDs::PluginParamCurveIsVisible, visible, nullptr);
    return tree;
}

// Appending stores a handle to the same shared tree, not a copy, and a tree can have only one
// parent. Build fresh parameters for each node rather than passing one tree to two nodes.
juce::ValueTree node (int id, const char* type, std::initializer_list<juce::ValueTree> parameters)
{
    juce::ValueTree tree (IDs::PluginBlock);
    tree.setProperty (IDs::NodeUniqueID, id, nullptr);
    tree.setProperty (IDs::PluginType, type, nullptr);
    for (auto p : parameters)
        tree.appendChild (p, nullptr);
    return tree;
}

juce::ValueTree track (int number, std::initializer_list<juce::ValueTree> nodes)
{
    juce::ValueTree tree (IDs::Track);
    tree.setProperty (IDs::TrackNumber, number, nullptr);
    for (auto n : nodes)
        tree.appendChild (n, nullptr);
    return tree;
}

// One invocation of the table's callback, in the order of its arguments. Choices are checked
// through these records, so no hub is needed.
struct Call
{
    PluginParamAddress address;
    float value;
    bool editable, visible;
    int interpolation;
};

/** Two tracks: the first three nodes of each (never listed), then two instances of one plug-in
    on track 0, whose parameters share their names, and one on track 1. */
struct Chooser : ::testing::Test
{
    Chooser()
    {
        // "GainPlugin" has a parameter, so its absence from the table shows that the node is
        // skipped and is not just empty. In each "Echo", "Time" has index 1 but stands before
        // "Mix" with index 0, which tells document order from index order.
        tracks.appendChild (track (0, { node (1, "Audio Input", {}), node (2, "Audio Output", {}),
                                        node (3, "GainPlugin", { parameter (0, "Gain", "linear", 1.0f) }),
                                        node (4, "Echo", { parameter (1, "Time", "linear", 0.5f), parameter (0, "Mix", "discrete", 0.25f) }),
                                        node (5, "Echo", { parameter (1, "Time", "linear", 0.75f), parameter (0, "Mix", "smooth", 0.125f) }) }),
                            nullptr);
        // This node is the first child of its track yet has id 4, and it must be listed: a skip
        // that counted child positions would lose it. Its flags start at 2, unlike all the others.
        tracks.appendChild (track (1, { node (4, "Pan", { parameter (0, "Pan", "linear", 0.5f, 2, 2) }) }), nullptr);
        table.buildPluginParamTable();
        table.onCurveStateChosen = [this] (const PluginParamAddress& a, float v, bool e, bool s, int i) { calls.push_back ({ a, v, e, s, i }); };
    }

    juce::String rowText (int row, int column)
    {
        // A row that does not exist gives an invalid tree, whose property reads as an empty
        // string, so a missing row shows up as a text mismatch and not as a crash.
        return table.getRows().getChild (row).getProperty (table.getColumnAttributeName (column)).toString();
    }

    // Members are initialised in the order of declaration, so the tree has to stay above the table
    // that is constructed from it.
    juce::ValueTree tracks { IDs::Tracks };
    TableParamPluginComponent table { tracks };
    std::vector<Call> calls;
};
} // namespace

TEST_F (Chooser, RowsFollowTheDocumentOrderAndSkipTheFirstThreeNodes)
{
    // Two parameters from each "Echo" and one from "Pan" make 2 + 2 + 1 = 5 rows.
    ASSERT_EQ (table.getNumRows(), 5);

    const char* expected[][3] = { { "0", "Echo", "Time" }, { "0", "Echo", "Mix" }, { "0", "Echo", "Time" },
                                  { "0", "Echo", "Mix" }, { "1", "Pan", "Pan" } };
    for (int row = 0; row < 5; ++row)
        for (int column = 1; column <= 3; ++column)
            EXPECT_EQ (rowText (row, column), expected[row][column - 1]) << row << ", " << column;

    EXPECT_EQ (table.getFlag (4, 4), 2);
    EXPECT_EQ (table.getFlag (4, 5), 2);
    EXPECT_EQ (table.getFlag (4, 3), 0) << "only the two flag columns";
    EXPECT_EQ (table.getFlag (9, 4), 0) << "no such row";

    const juce::StringArray names { "TrackNumber", "PluginType", "PluginParamName", "PluginParamIsEditableByCurve", "PluginParamCurveIsVisible" };
    const int widths[] = { 100, 100, 150, 220, 200 };
    // Column ids count from 1, hence the id - 1 when reading the arrays; the flag columns are 4
    // and 5.
    for (int id = 1; id <= 5; ++id)
    {
        EXPECT_EQ (table.getColumnAttributeName (id), names[id - 1]);
        EXPECT_EQ (table.getTable().getHeader().getColumnWidth (id), widths[id - 1]);
    }
    EXPECT_EQ (table.getColumnAttributeName (6), "");
}

TEST_F (Chooser, ChoosingFlagsAsksTheHubForTheRowsOwnParameter)
{
    struct Case
    {
        int row, column, value;
        int nodeId, parameterIndex;
        const char* name;
        float parameterValue;
        bool editable, visible;
        int interpolation;
    };

    // The last number is the interpolation as the callback passes it: "discrete" is 0, "linear" 1
    // and "smooth" 2. For the first case, row 2 is "Time" of the second "Echo", so node 5, index 1
    // and 0.75 are expected; a lookup by name alone would find node 4 and 0.5.
    const Case cases[] = {
        // "Yes" for editing also means "Yes" for showing; the second instance is its own node.
        { 2, 4, 2, 5, 1, "Echo Time", 0.75f, true, true, 1 },
        // Showing alone, while editing is "No": only the visibility.
        { 1, 5, 2, 4, 0, "Echo Mix", 0.25f, false, true, 0 },
        { 3, 4, 2, 5, 0, "Echo Mix", 0.125f, true, true, 2 },
        // "No" for editing sets both to "No".
        { 4, 4, 1, 4, 0, "Pan Pan", 0.5f, false, false, 1 },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        table.flagChosen (c.row, c.column, c.value);

        // A choice that changes both flags must still be reported once, with both in the same
        // call. The assertion also guards the front() below against an empty vector.
        ASSERT_EQ (calls.size(), 1u) << c.row;
        const auto& call = calls.front();
        EXPECT_EQ (call.address.nodeId, c.nodeId) << c.row;
        EXPECT_EQ (call.address.parameterIndex, c.parameterIndex) << c.row;
        EXPECT_EQ (call.address.trackNumber, c.row == 4 ? 1 : 0);
        EXPECT_EQ (call.address.parameterName, c.name);
        EXPECT_FLOAT_EQ (call.value, c.parameterValue);
        EXPECT_EQ (call.editable, c.editable) << c.row;
        EXPECT_EQ (call.visible, c.visible) << c.row;
        EXPECT_EQ (call.interpolation, c.interpolation) << c.row;
    }

    // The cases share one table, so their flags persist. Row 2 was only given "Yes" for editing
    // and row 4 only "No", yet the visibility column changed with it: from 1 to 2 and from 2 to 1.
    EXPECT_EQ (table.getFlag (2, 5), 2);
    EXPECT_EQ (table.getFlag (4, 5), 1);
}

TEST_F (Chooser, AChoiceOnARowWhoseParameterLeftIsIgnored)
{
    // The table is not rebuilt yet, so row 2 still describes the removed node when the choice
    // arrives. After the rebuild, 5 - 2 = 3 rows remain.
    tracks.getChild (0).removeChild (4, nullptr);   // the second "Echo"
    table.flagChosen (2, 4, 2);
    EXPECT_TRUE (calls.empty());

    table.buildPluginParamTable();
    EXPECT_EQ (table.getNumRows(), 3);
}

TEST_F (Chooser, CellsOfTheFlagColumnsAreYesNoBoxes)
{
    // Passing null asks for a new component, which then belongs to the caller; hence the delete at
    // the end of the test.
    auto* cell = dynamic_cast<TableParamPluginComponent::CurveColumnCustomComponent*> (table.refreshComponentForCell (4, 5, false, nullptr));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getComboBox().getText(), "Yes");
    EXPECT_EQ (table.refreshComponentForCell (4, 3, false, nullptr), nullptr);

    // Reused for another row, without telling anyone.
    EXPECT_EQ (table.refreshComponentForCell (0, 4, false, cell), cell);
    // Row 0 has 1 in its editing flag, so the reused box must change from "Yes" to "No". Had that
    // been reported, merely scrolling the table would have edited the document.
    EXPECT_EQ (cell->getComboBox().getText(), "No");
    EXPECT_TRUE (calls.empty());

    // Synchronous notification runs the handler before this returns, so the call can be checked
    // without running the message loop. The box now stands for row 0, column 4.
    cell->getComboBox().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_TRUE (calls.front().editable);
    delete cell;
}

TEST_F (Chooser, TheWindowRefreshesItselfWhenAFlagChangesAndOnlyHidesOnClose)
{
    ParamPluginChooser window (tracks);
    EXPECT_EQ (window.getName(), "Select plugin parameter");
    EXPECT_EQ (window.getWidth(), 800);

    // Second track, its first node, that node's first parameter: the "Pan" row, number 4, whose
    // flag was 2.
    tracks.getChild (1).getChild (0).getChild (0).setProperty (IDs::PluginParamIsEditableByCurve, 1, nullptr);
    pumpMessages (30);
    EXPECT_EQ (window.getTableComponent().getFlag (4, 4), 1);
    // The width alternates between 800 and 799 with each refresh, so 799 also shows that the
    // number of refreshes was odd; two in a row would have ended at 800 again.
    EXPECT_EQ (window.getWidth(), 799) << "one pixel narrower";

    window.refreshTable();
    EXPECT_EQ (window.getWidth(), 800) << "and back";

    bool told = false;
    window.onClose = [&] { told = true; };
    window.closeButtonPressed();
    EXPECT_TRUE (told);
    EXPECT_FALSE (window.isVisible());
    // Nothing is checked afterwards: the point is that a hidden window still accepts the call, so
    // closing must not destroy what a refresh uses.
    window.refreshTable();   // the hub may still refresh it
}
