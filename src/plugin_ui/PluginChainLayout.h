#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The arithmetic of the chain editor's row, apart from the components, so that it can be tested
    with tables. Message thread or any thread: these functions touch nothing but their arguments.
*/
namespace PluginChainLayout
{
    /** The preferred width of a block: 200 for a plug-in, 30 for the audio input and output. */
    int preferredWidth (bool deletable);

    /** The widths of the row's blocks, left to right. The preferred widths are fitted between 30
        and 200 to (number of blocks × 200) − 340, which is their sum for a row of the audio input,
        plug-ins and the audio output. A row wider than the editor is then shrunk to the editor's
        width, so that every block stays in view and can be reached: the input and output blocks
        keep up to 30 pixels, the plug-ins share the rest (never less than 1 pixel each).
    */
    std::vector<int> blockWidths (const std::vector<int>& preferredWidths, int editorWidth);

    /** The left edges of blocks of those widths, laid side by side from 0. */
    std::vector<int> leftEdges (const std::vector<int>& widths);

    /** The width a block asks for when it is updated: its preferred width, room for its channels
        ((most channels + 1) × 20, a MIDI connection counting as one) and its name (text width
        capped at 300, plus 16). */
    int updatedBlockWidth (int preferredWidth, int numInputs, int numOutputs, int nameWidth);

    /** Whether a block draws its name up its height rather than across: when the name's longest
        word does not fit across the block (2 pixels kept at each side) and the block is taller
        than wide, as the narrow audio input and output blocks are. */
    bool nameRunsAlongTheHeight (int blockWidth, int blockHeight, int longestWordWidth);

    /** "discrete" for a parameter that is boolean, has 2 steps, or has value texts whose number
        differs from its step count by less than 2; "linear" otherwise. */
    juce::String interpolationFor (const juce::AudioProcessorParameter& parameter);

    /** One block of the row as a drag sees it. */
    struct RowItem
    {
        int nodeId;
        int preferredWidth;
    };

    /** The row after the block with node id `draggedId`, dragged so that its left edge is at
        `left` and its right edge at `right`, has moved past its neighbours. The rules: blocks of
        node ids 1 and 2 (the audio input and output) never move; the block of node id 3 never
        moves to the right; the first two places and the last one receive no dragged block. The
        blocks' edges are those of the row laid out in `editorWidth` after each move.
    */
    std::vector<RowItem> reorderForDrag (std::vector<RowItem> row, int draggedId, int left, int right, int editorWidth);
}
