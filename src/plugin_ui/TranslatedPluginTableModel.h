#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in list's table as the framework's own model shows it, with the plug-ins' categories
    and formats in the current language, which the framework draws as the plug-ins name them.

    It stands between the list component's table and the framework's model, which stays owned
    by the list component and does everything else. It must outlive the list component.
    Message thread.
*/
class TranslatedPluginTableModel final : public juce::TableListBoxModel
{
public:
    TranslatedPluginTableModel (juce::PluginListComponent& listComponent, juce::KnownPluginList& knownPlugins);

    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool isRowSelected) override;

    int getNumRows() override                                               { return inner.getNumRows(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
                                                                            { inner.paintRowBackground (g, row, width, height, selected); }
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override
                                                                            { return inner.refreshComponentForCell (row, columnId, selected, existing); }
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override       { inner.cellClicked (row, columnId, e); }
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override { inner.cellDoubleClicked (row, columnId, e); }
    void backgroundClicked (const juce::MouseEvent& e) override             { inner.backgroundClicked (e); }
    void sortOrderChanged (int columnId, bool isForwards) override          { inner.sortOrderChanged (columnId, isForwards); }
    int getColumnAutoSizeWidth (int columnId) override                      { return inner.getColumnAutoSizeWidth (columnId); }
    juce::String getCellTooltip (int row, int columnId) override            { return inner.getCellTooltip (row, columnId); }
    void selectedRowsChanged (int lastRowSelected) override                 { inner.selectedRowsChanged (lastRowSelected); }
    void deleteKeyPressed (int lastRowSelected) override                    { inner.deleteKeyPressed (lastRowSelected); }
    void returnKeyPressed (int lastRowSelected) override                    { inner.returnKeyPressed (lastRowSelected); }
    void listWasScrolled() override                                         { inner.listWasScrolled(); }
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override { return inner.getDragSourceDescription (rows); }

    /** The framework's numbers of the columns it draws as the plug-ins name them. */
    static constexpr int formatColumn = 2, categoryColumn = 3;

private:
    juce::PluginListComponent& list;
    juce::KnownPluginList& plugins;
    juce::TableListBoxModel& inner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslatedPluginTableModel)
};
