#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioMediator;

/** What a text dropped on the canvas does, and the drop targets that take it. The gesture list
    drags gestures as "%gesture:" followed by the gesture's UUID and groups as "%group:" followed
    by the group number; each of the canvas's layers and the holder over its start marker copy
    them where they are dropped. Message thread.
*/
namespace GestureDrop
{
enum class Result
{
    copied,        // a gesture or a group was copied
    nothingToCopy, // a gesture that does not exist, a group number that is not above 0
    notAGesture    // any other text (a sound dragged from the side bar, for instance)
};

/** "%gesture:<uuid>": a copy of that gesture with its cue time at `time` and its pitch range
    centred on `pitch`, appended to the document through the undo manager. "%group:<n>", n > 0:
    the hub's copy of the group there. The hub shows the copies on the gesture layer.
*/
Result drop (AudioMediator& hub, const juce::String& description, float time, float pitch);

/** The "Oops!" message that a drop of anything else gets. */
void showNotAGestureMessage (const std::function<void (const juce::String& title, const juce::String& message)>& show);

/** What the canvas's three drop targets (the holder and its two layers) share: each is
    interested in every item and file drag, holds a flag while one hovers over it and repaints
    when the flag changes, and ignores dropped files. What an item drop does is each target's
    own; it clears the flag first. The target must be a juce::Component.
*/
class Target : public juce::DragAndDropTarget,
               public juce::FileDragAndDropTarget
{
public:
    bool isInterestedInDragSource (const SourceDetails&) override     { return true; }
    void itemDragEnter (const SourceDetails&) override                { setDragOver (true); }
    void itemDragExit (const SourceDetails&) override                 { setDragOver (false); }

    bool isInterestedInFileDrag (const juce::StringArray&) override   { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override  { setDragOver (true); }
    void fileDragExit (const juce::StringArray&) override             { setDragOver (false); }
    void filesDropped (const juce::StringArray&, int, int) override   { setDragOver (false); }

    /** An item or a file is being dragged over the target. */
    bool isDragHovering() const noexcept { return dragOver; }

protected:
    /** Clears the flag without a repaint: the drop that ends the drag decides what to repaint. */
    void dragEnded() noexcept { dragOver = false; }

private:
    void setDragOver (bool isOver);

    bool dragOver = false;
};
} // namespace GestureDrop
