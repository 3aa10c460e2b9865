#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/OnDesktopWhileShownWindow.h"
#include "document/PluginParamAddress.h"

#include <functional>

/** The table of the parameter chooser: one row per parameter of every plug-in (node id 4 and up)
    on every track, read from the document's "Tracks" tree into a snapshot, with two "Yes"/"No"
    cells per row that bind the parameter to a curve over the canvas and show or hide that curve.

    The snapshot is rebuilt at construction and by buildPluginParamTable(); the chooser window
    rebuilds it whenever one of the two curve flags changes anywhere under "Tracks". A choice is
    written into the snapshot and handed to the document hub (AudioMediator::setParameterCurveState).

    Each row also keeps its node's "NodeUniqueID" and its parameter's "parameterID", so that a
    choice binds exactly the parameter of its row, even when a track holds two instances of one
    plug-in or a plug-in has two parameters of one name. A choice on a row whose parameter has
    left the document since the last rebuild is ignored.

    Message thread.
*/
class TableParamPluginComponent : public juce::Component,
                                  public juce::TableListBoxModel
{
public:
    explicit TableParamPluginComponent (juce::ValueTree tracksTree);
    ~TableParamPluginComponent() override;

    /** Rebuilds the row and column trees and the row count from the "Tracks" tree. */
    void buildPluginParamTable();

    /** The "name" of the column with that id; empty for none. */
    juce::String getColumnAttributeName (int columnId) const;

    /** Column 4: the row's "PluginParamIsEditableByCurve"; column 5: its "PluginParamCurveIsVisible";
        0 for any other column, a missing row or a missing flag. */
    int getFlag (int row, int columnId) const;
    void setFlag (int row, int columnId, int value);

    /** A choice in a flag cell: stored in the snapshot (a choice for editing also sets
        visibility), then given to the hub with the parameter's value and interpolation. */
    void flagChosen (int row, int columnId, int value);

    const juce::ValueTree& getRows() const noexcept     { return rows; }
    const juce::ValueTree& getColumns() const noexcept  { return columns; }
    juce::TableListBox& getTable() noexcept             { return table; }

    /** Where choices go; by default the running application's document hub. Tests replace it. */
    std::function<void (const PluginParamAddress&, float value, bool editable, bool visible, int interpolation)> onCurveStateChosen;

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void resized() override;

    /** The editor of a flag cell: a combo box with "Yes" (2) and "No" (1). */
    class CurveColumnCustomComponent : public juce::Component
    {
    public:
        explicit CurveColumnCustomComponent (TableParamPluginComponent& owner);

        /** Shows the flag of that cell, without notification. */
        void setRowAndColumn (int row, int columnId);
        void resized() override;

        juce::ComboBox& getComboBox() noexcept { return comboBox; }

    private:
        TableParamPluginComponent& owner;
        juce::ComboBox comboBox;
        int row = -1, columnId = -1;
    };

private:
    juce::TableListBox table;
    juce::Font font { 14.0f };
    juce::ValueTree tracks, columns { "COLUMNS" }, rows { "DATA" };
    int rowCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableParamPluginComponent)
};

//==============================================================================
/** The "Select plugin parameter" window around the table. The canvas's parameter layer opens it
    and owns it; its close button hides it (the owner's reference never dangles) and tells the
    owner through onClose. It refreshes itself when a curve flag changes in the document. It is on
    the desktop only while shown.
*/
class ParamPluginChooser : public OnDesktopWhileShownWindow,
                           private juce::ValueTree::Listener,
                           private juce::AsyncUpdater
{
public:
    explicit ParamPluginChooser (juce::ValueTree tracksTree);
    ~ParamPluginChooser() override;

    void closeButtonPressed() override;

    /** Rebuilds the table, then makes the window one pixel narrower or wider by turns, so that
        the table lays out and refreshes its rows and cell editors. */
    void refreshTable();

    TableParamPluginComponent& getTableComponent() noexcept { return *tableComponent; }

    /** Called when the close button hid the window. */
    std::function<void()> onClose;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void handleAsyncUpdate() override;

    juce::ValueTree tracks;
    std::unique_ptr<TableParamPluginComponent> tableComponent;
    int widthNudge = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamPluginChooser)
};
