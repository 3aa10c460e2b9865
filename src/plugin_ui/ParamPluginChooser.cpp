/*
 * Lets the user bind plug-in parameters to curves in a table shown in its own window. The table
 * paints and edits a snapshot copied from the tracks tree, and row numbers index that snapshot,
 * not the document. A choice in a cell updates the snapshot, is resolved back to the live
 * parameter by track, node and parameter id, and leaves through a callback. In the other direction
 * the window listens to the tracks tree, and a changed curve flag leads to an asynchronous rebuild
 * of the snapshot and the cells.
 */
#include "plugin_ui/ParamPluginChooser.h"

#include "app/AppServices.h"
#include "app/WindowPlacement.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "plugin_ui/WarningBox.h"

namespace
{
    // The ids start at 1 because the table header reserves 0 for "no column".
    enum Columns { trackColumn = 1, typeColumn, nameColumn, editableColumn, visibleColumn };

    struct ColumnRow
    {
        int id;
        const juce::Identifier& name;
        int width;
    };

    // A column's name serves twice: as its header text and as the property paintCell reads from a
    // row. A new column therefore also needs its property copied in buildPluginParamTable.
    const ColumnRow columnTable[] = {
        { trackColumn, IDs::TrackNumber, 100 },
        { typeColumn, IDs::PluginType, 100 },
        { nameColumn, IDs::PluginParamName, 150 },
        { editableColumn, IDs::PluginParamIsEditableByCurve, 220 },
        { visibleColumn, IDs::PluginParamCurveIsVisible, 200 },
    };

    // Gives a null identifier for the text columns, which getFlag and setFlag test before touching
    // a row.
    const juce::Identifier flagOfColumn (int columnId)
    {
        return columnId == editableColumn ? IDs::PluginParamIsEditableByCurve
             : columnId == visibleColumn  ? IDs::PluginParamCurveIsVisible
                                          : juce::Identifier();
    }

    /** The curve's interpolation for the parameter's "Interpolation" text. */
    int interpolationFor (const juce::String& text)
    {
        // The comparison is exact, so "Linear" or an empty text gives 0 just as an unknown word
        // does.
        return text == "smooth" ? 2 : text == "linear" ? 1 : 0;
    }

    juce::ValueTree childWith (const juce::ValueTree& parent, const juce::Identifier& property, int number)
    {
        // A missing property would read as 0 and match a search for number 0, hence the
        // hasProperty test. An invalid parent has no children, so a failed lookup can be passed on
        // as the next parent and the chain ends in an invalid tree.
        for (const auto& child : parent)
            if (child.hasProperty (property) && (int) child.getProperty (property) == number)
                return child;
        return {};
    }
}

//==============================================================================
TableParamPluginComponent::TableParamPluginComponent (juce::ValueTree tracksTree)
    : tracks (std::move (tracksTree))
{
    // The hub is looked up at each choice instead of being captured, so no pointer to it is kept;
    // while there is none, the choice stays in the snapshot only.
    onCurveStateChosen = [] (const PluginParamAddress& address, float value, bool editable, bool visible, int interpolation)
    {
        if (auto* hub = AppServices::audioMediator())
            hub->setParameterCurveState (address, value, editable, visible, interpolation);
    };

    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    table.setOutlineThickness (1);

    // Has to come before the header is filled, since it creates the column tree the loop below
    // reads. Later rebuilds renew that tree but leave the header as it is.
    buildPluginParamTable();

    for (const auto& column : columns)
        table.getHeader().addColumn (column.getProperty ("name").toString(), (int) column.getProperty ("columnId"),
                                     (int) column.getProperty ("width"), 50, 400);

    table.setMultipleSelectionEnabled (true);
}

TableParamPluginComponent::~TableParamPluginComponent()
{
    // The table is declared before the trees and so is destroyed after them; without this it would
    // still have a model whose data is gone.
    table.setModel (nullptr);
}

void TableParamPluginComponent::buildPluginParamTable()
{
    rows = juce::ValueTree ("DATA");

    for (const auto& track : tracks)
    {
        const auto trackNumber = (int) track.getProperty (IDs::TrackNumber);

        for (const auto& node : track)
        {
            // The first three nodes of a graph are its input, its output and its gain.
            const auto nodeId = (int) node.getProperty (IDs::NodeUniqueID);
            // A node without an id reads as 0 and is skipped here too.
            if (nodeId <= 3)
                continue;

            for (const auto& parameter : node)
            {
                juce::ValueTree row ("Param");
                row.setProperty (IDs::TrackNumber, trackNumber, nullptr);
                row.setProperty (IDs::PluginType, node.getProperty (IDs::PluginType).toString(), nullptr);

                // A flag the document lacks stays absent in the row, so getFlag gives 0 and the
                // cell shows neither "Yes" nor "No".
                for (const auto& copied : { IDs::PluginParamName, IDs::PluginParamIsEditableByCurve, IDs::PluginParamCurveIsVisible })
                    if (parameter.hasProperty (copied))
                        row.setProperty (copied, parameter.getProperty (copied), nullptr);

                // The numbers the choice is resolved by.
                row.setProperty (IDs::NodeUniqueID, nodeId, nullptr);
                row.setProperty (IDs::parameterID, parameter.getProperty (IDs::parameterID), nullptr);
                rows.appendChild (row, nullptr);
            }
        }
    }

    // Kept in step with the rows by being set only here; setFlag changes properties and never the
    // number of rows.
    rowCount = rows.getNumChildren();

    columns = juce::ValueTree ("COLUMNS");
    for (const auto& column : columnTable)
    {
        juce::ValueTree child ("COLUMN");
        child.setProperty ("columnId", column.id, nullptr);
        child.setProperty ("name", column.name.toString(), nullptr);
        child.setProperty ("width", column.width, nullptr);
        columns.appendChild (child, nullptr);
    }
}

juce::String TableParamPluginComponent::getColumnAttributeName (int columnId) const
{
    for (const auto& column : columns)
        if ((int) column.getProperty ("columnId") == columnId)
            return column.getProperty ("name").toString();

    return {};
}

int TableParamPluginComponent::getFlag (int row, int columnId) const
{
    const auto flag = flagOfColumn (columnId);
    const auto rowTree = rows.getChild (row);

    if (flag.isNull() || ! rowTree.isValid())
        return 0;

    return (int) rowTree.getProperty (flag);
}

// A ValueTree is a handle to shared data, so writing through the local rowTree changes the
// snapshot itself. The document is untouched, and nothing goes into an undo history.
void TableParamPluginComponent::setFlag (int row, int columnId, int value)
{
    const auto flag = flagOfColumn (columnId);
    auto rowTree = rows.getChild (row);

    if (! flag.isNull() && rowTree.isValid())
        rowTree.setProperty (flag, value, nullptr);
}

void TableParamPluginComponent::flagChosen (int row, int columnId, int value)
{
    // Comes first because the flags passed on below are read back from the snapshot.
    setFlag (row, columnId, value);

    const auto rowTree = rows.getChild (row);
    const auto trackNumber = (int) rowTree.getProperty (IDs::TrackNumber);
    const auto track = childWith (tracks, IDs::TrackNumber, trackNumber);
    const auto node = childWith (track, IDs::NodeUniqueID, (int) rowTree.getProperty (IDs::NodeUniqueID));
    // The default of -1 keeps a row number outside the table from being taken for parameter 0.
    const auto parameter = childWith (node, IDs::parameterID, (int) rowTree.getProperty (IDs::parameterID, -1));

    // A row whose parameter has left the document since the table was built would otherwise
    // make a curve for a parameter that is not there.
    if (! parameter.isValid())
        return;

    // Type and name are joined, so "Delay" and "Mix" give "Delay Mix". Two instances of one
    // plug-in share such a name; the numbers in the address tell them apart.
    const auto curveName = node.getProperty (IDs::PluginType).toString() + " " + parameter.getProperty (IDs::PluginParamName).toString();
    const auto parameterValue = (float) (double) parameter.getProperty (IDs::PluginParamValue);
    const auto editable = getFlag (row, editableColumn) == 2;

    // Choosing "Yes" (2) for editing stores 2 for visibility as well, and "No" (1) stores 1. A
    // choice in the visibility column leaves editing alone, so a curve can be editable (2) yet
    // hidden (1).
    if (columnId == editableColumn)
        setFlag (row, visibleColumn, value);

    // Read only after the copy above; taken earlier, it would pass on the old visibility.
    const auto visible = getFlag (row, visibleColumn) == 2;
    const auto interpolation = interpolationFor (parameter.getProperty (IDs::Interpolation).toString());

    if (onCurveStateChosen)
        onCurveStateChosen ({ curveName, trackNumber, (int) node.getProperty (IDs::NodeUniqueID), (int) parameter.getProperty (IDs::parameterID) },
                            parameterValue, editable, visible, interpolation);
}

//==============================================================================
int TableParamPluginComponent::getNumRows()
{
    return rowCount;
}

// Even rows, counting from 0, are left to the list's own background; odd rows are tinted 3 percent
// towards the text colour. Selection takes precedence over both.
void TableParamPluginComponent::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto& lf = getLookAndFeel();
    const auto background = lf.findColour (juce::ListBox::backgroundColourId);

    if (rowIsSelected)
        g.fillAll (juce::Colour (0xffadd8e6));
    else if ((rowNumber & 1) != 0)
        g.fillAll (background.interpolatedWith (lf.findColour (juce::ListBox::textColourId), 0.03f));
}

void TableParamPluginComponent::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (font);

    if (const auto rowTree = rows.getChild (rowNumber); rowTree.isValid())
    {
        auto text = rowTree.getProperty (getColumnAttributeName (columnId)).toString();

        // A parameter without a name still gets a row one can read.
        if (columnId == nameColumn && text.trim().isEmpty())
            text = TRANS ("(no name)");

        g.drawText (text, 2, 0, width - 4, height, juce::Justification::centred, true);
    }

    // Draws a one-pixel column divider in the list's background colour, which shows up on tinted
    // and selected rows.
    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* TableParamPluginComponent::refreshComponentForCell (int rowNumber, int columnId, bool,
                                                                     juce::Component* existing)
{
    if (columnId != editableColumn && columnId != visibleColumn)
    {
        jassert (existing == nullptr);
        return nullptr;
    }

    // The table owns the returned editor and hands it back for other rows as the list scrolls or
    // refreshes, so an existing one is reused and must be given its new position every time.
    auto* cell = dynamic_cast<CurveColumnCustomComponent*> (existing);
    if (cell == nullptr)
        cell = new CurveColumnCustomComponent (*this);

    cell->setRowAndColumn (rowNumber, columnId);
    return cell;
}

void TableParamPluginComponent::resized()
{
    table.setBoundsInset (juce::BorderSize<int> (8));
}

//==============================================================================
TableParamPluginComponent::CurveColumnCustomComponent::CurveColumnCustomComponent (TableParamPluginComponent& table)
    : owner (table)
{
    // The item ids are the very values stored as flags. A combo box reserves id 0 for "nothing
    // selected", which matches a flag that was never set.
    comboBox.addItem (TRANS ("Yes"), 2);
    comboBox.addItem (TRANS ("No"), 1);
    comboBox.setWantsKeyboardFocus (false);
    // Row and column are read when the choice is made, so a reused cell reports its present
    // position.
    comboBox.onChange = [this] { owner.flagChosen (row, columnId, comboBox.getSelectedId()); };
    addAndMakeVisible (comboBox);
}

void TableParamPluginComponent::CurveColumnCustomComponent::setRowAndColumn (int newRow, int newColumnId)
{
    row = newRow;
    columnId = newColumnId;
    // With a notification, merely refreshing a cell would run flagChosen and send a choice the
    // user never made.
    comboBox.setSelectedId (owner.getFlag (row, columnId), juce::dontSendNotification);
}

void TableParamPluginComponent::CurveColumnCustomComponent::resized()
{
    comboBox.setBoundsInset (juce::BorderSize<int> (2));
}

//==============================================================================
ParamPluginChooser::ParamPluginChooser (juce::ValueTree tracksTree)
    : OnDesktopWhileShownWindow (TRANS ("Select plugin parameter"),
                                 juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                 DocumentWindow::allButtons),
      tracks (std::move (tracksTree))
{
    setResizable (true, false);
    setResizeLimits (400, 200, 1000, 300);
    centreWithSize (800, 600);

    tableComponent = std::make_unique<TableParamPluginComponent> (tracks);
    // The window does not own the table component; the unique_ptr does. The false keeps the
    // window's size from following the content.
    setContentNonOwned (tableComponent.get(), false);

    // A listener on this tree also hears of changes in its descendants, which is where the
    // parameters' flags are.
    tracks.addListener (this);

    // Without a display the window is built but neither placed nor shown, and its table can still
    // be used.
    if (isDisplayAvailable())
    {
        // Placed on the desktop, where the window manager's decorations are counted.
        joinDesktop();
        WindowPlacement::fit (*this, getBounds(), true);
        setVisible (true);
    }
}

ParamPluginChooser::~ParamPluginChooser()
{
    tracks.removeListener (this);
    // Detached while the table component still exists, since that member is destroyed before the
    // window's base class.
    clearContentComponent();
}

void ParamPluginChooser::closeButtonPressed()
{
    setVisible (false);

    // Called last, so nothing here touches the window after the owner has reacted.
    if (onClose)
        onClose();
}

void ParamPluginChooser::refreshTable()
{
    // The rebuild precedes updateContent, which asks getNumRows for the new count. The nudge then
    // changes sign each time: a width of 800 goes to 799 and back to 800, so repeated refreshes do
    // not drift.
    tableComponent->buildPluginParamTable();
    tableComponent->getTable().updateContent();
    setBounds (getX(), getY(), getWidth() + widthNudge, getHeight());
    widthNudge = -widthNudge;
}

// Only the two flags start a rebuild. Tracks, nodes and parameters that are added or removed do
// not, which is why flagChosen looks its parameter up again.
void ParamPluginChooser::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Deferred because the change may stem from a choice in one of the cells a refresh would
    // update. Several changes before the update runs, such as both flags at once, lead to one
    // refresh.
    if (property == IDs::PluginParamIsEditableByCurve || property == IDs::PluginParamCurveIsVisible)
        triggerAsyncUpdate();
}

void ParamPluginChooser::handleAsyncUpdate()
{
    refreshTable();
}
