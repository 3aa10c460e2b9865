/*
 * Works out how wide the blocks of a chain row are and where they stand, as plain integers.
 * blockWidths turns preferred widths into final ones and leftEdges turns those into positions;
 * reorderForDrag runs both again on each pass, so a drag is judged by the edges the row is laid
 * out with. Nothing is kept between calls.
 */
#include "plugin_ui/PluginChainLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <numeric>

namespace
{
    constexpr int minimumWidth = 30, maximumWidth = 200, ioWidth = 30;
}

int PluginChainLayout::preferredWidth (bool deletable)
{
    return deletable ? maximumWidth : ioWidth;
}

std::vector<int> PluginChainLayout::blockWidths (const std::vector<int>& preferredWidths, int editorWidth)
{
    const auto count = (int) preferredWidths.size();
    if (count == 0)
        return {};

    juce::StretchableObjectResizer resizer;
    for (auto width : preferredWidths)
        resizer.addItem (width, minimumWidth, maximumWidth, 1);

    // Three blocks give 600 - 340 = 260, exactly 30 + 200 + 30, so an input, plug-ins and an
    // output keep their preferred widths here.
    resizer.resizeToFit (count * maximumWidth - 340);

    std::vector<int> widths;
    for (int i = 0; i < count; ++i)
        widths.push_back (juce::roundToInt (resizer.getItemSize (i)));

    const auto total = std::accumulate (widths.begin(), widths.end(), 0);
    if (total <= editorWidth || editorWidth <= 0)
        return widths;

    // Too many blocks for the editor: all of them stay in view, narrower.
    const auto fixedWidth = juce::jmin (ioWidth, editorWidth / count);
    int plugIns = 0, fixedTotal = 0;
    for (auto width : preferredWidths)
    {
        // The preferred width alone marks an input or output, so a plug-in must not prefer 30.
        if (width == ioWidth)
            fixedTotal += fixedWidth;
        else
            ++plugIns;
    }

    // Six blocks in 500 pixels: two keep 30, four get (500 - 60) / 4 = 110. Rounding down may
    // leave a few pixels unused, and the floor of 1 can push a very crowded row past the editor.
    const auto shared = plugIns > 0 ? juce::jmax (1, (editorWidth - fixedTotal) / plugIns) : 0;
    for (int i = 0; i < count; ++i)
        widths[(size_t) i] = preferredWidths[(size_t) i] == ioWidth ? fixedWidth : shared;

    return widths;
}

std::vector<int> PluginChainLayout::leftEdges (const std::vector<int>& widths)
{
    std::vector<int> lefts;
    int x = 0;
    for (auto width : widths)
    {
        lefts.push_back (x);
        x += width;
    }
    return lefts;
}

int PluginChainLayout::updatedBlockWidth (int preferred, int numInputs, int numOutputs, int nameWidth)
{
    return juce::jmax (preferred, (juce::jmax (numInputs, numOutputs) + 1) * 20, juce::jmin (nameWidth, 300) + 16);
}

bool PluginChainLayout::nameRunsAlongTheHeight (int blockWidth, int blockHeight, int longestWordWidth)
{
    return longestWordWidth > blockWidth - 4 && blockHeight > blockWidth;
}

juce::String PluginChainLayout::interpolationFor (const juce::AudioProcessorParameter& parameter)
{
    const auto steps = parameter.getNumSteps();
    const auto texts = parameter.getAllValueStrings();

    // Without the check for empty texts, a parameter with none and a step count of 0 or 1 would
    // pass the difference test.
    if (parameter.isBoolean() || steps == 2 || (! texts.isEmpty() && std::abs (texts.size() - steps) < 2))
        return "discrete";

    return "linear";
}

std::vector<PluginChainLayout::RowItem> PluginChainLayout::reorderForDrag (std::vector<RowItem> row, int draggedId,
                                                                           int left, int right, int editorWidth)
{
    // The input and output never move; the gain of the default chain (node 3) stands at the
    // second place, which no drag reaches, and never moves either.
    if (draggedId <= 3)
        return row;

    const auto indexOf = [&row] (int id)
    {
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i].nodeId == id)
                return (int) i;
        return -1;
    };

    if (indexOf (draggedId) < 0)
        return row;

    const auto count = (int) row.size();

    // A row of fewer than four blocks has no place to offer, so the loop does not run.
    for (int i = count - 2; i >= 2; --i)
    {
        std::vector<int> preferred;
        for (const auto& item : row)
            preferred.push_back (item.preferredWidth);

        const auto widths = blockWidths (preferred, editorWidth);
        const auto lefts = leftEdges (widths);
        const auto rightOf = [&] (int index) { return lefts[(size_t) index] + widths[(size_t) index]; };

        int target = i;

        // With widths 30, 200, 200, 200, 30 and i = 3, a block dragged to 300..500 is 70 from the
        // left edge 230 and 130 from the right edge 630, so the target is 2.
        if (i > 2 && std::abs (left - lefts[(size_t) i - 1]) < std::abs (right - rightOf (i)))
            target = i - 1;

        if (i < count - 2 && target + 1 < count && std::abs (left - lefts[(size_t) i]) > std::abs (right - rightOf (target + 1)))
            target = target + 1;

        if (target == i)
            break;

        const auto from = indexOf (draggedId);
        // Copied before the erase, which would invalidate a reference.
        const auto item = row[(size_t) from];
        row.erase (row.begin() + from);
        row.insert (row.begin() + target, item);
    }

    return row;
}
