/*
 * Puts itself in front of the model that the list's table already has, paints the format and
 * category cells with translated text and passes the rest on to that model.
 */
#include "plugin_ui/TranslatedPluginTableModel.h"

#include "app/Translations.h"

TranslatedPluginTableModel::TranslatedPluginTableModel (juce::PluginListComponent& listComponent, juce::KnownPluginList& knownPlugins)
    : list (listComponent),
      plugins (knownPlugins),
      inner (*listComponent.getTableListBox().getModel())
{
    // The initialiser list has already kept the earlier model as inner. If this came first, inner
    // would be this very object and paintCell() would call itself without end.
    list.getTableListBox().setModel (this);
}

void TranslatedPluginTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool isRowSelected)
{
    // Rows past the plug-ins are the files that failed: the framework draws them.
    if ((columnId != formatColumn && columnId != categoryColumn) || ! juce::isPositiveAndBelow (row, plugins.getNumTypes()))
    {
        inner.paintCell (g, row, columnId, width, height, isRowSelected);
        return;
    }

    // The row is used directly as an index, so the table's rows must be in the order of
    // getTypes().
    const auto description = plugins.getTypes()[row];
    const auto text = columnId == formatColumn ? Translations::pluginFormat (description.pluginFormatName)
                    : description.category.isNotEmpty() ? Translations::pluginCategory (description.category)
                                                        : juce::String ("-");

    // As the framework draws its cells.
    g.setColour (list.findColour (juce::ListBox::textColourId).interpolatedWith (juce::Colours::transparentBlack, 0.3f));
    g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}
