/*
 * Turns a dropped text into copies of gestures: its prefix picks the branch, and any text without
 * a known prefix changes nothing in the document. The targets' enter and exit callbacks meet in
 * one setter that keeps the hover flag and the repaint together.
 */
#include "canvas/GestureDrop.h"

#include "document/AudioMediator.h"

namespace GestureDrop
{
Result drop (AudioMediator& hub, const juce::String& description, float time, float pitch)
{
    if (description.startsWith ("%gesture:"))
    {
        const juce::Uuid uuid (description.substring (9));
        auto* original = uuid.isNull() ? nullptr : hub.findGesture (uuid);
        // The id must also match as text: a spelling that differs from the gesture's own, yet
        // parses to the same id, copies nothing.
        if (original == nullptr || original->getUuidText() != description.substring (9))
            return Result::nothingToCopy;

        hub.getGesturesTree().appendChild (original->makeDuplicateTree (time, pitch), AudioMediator::getUndoManagerForWrites());
        return Result::copied;
    }

    if (description.startsWith ("%group:"))
    {
        // Text without a leading number reads as 0, so "%group:" alone ends at the check below.
        const int group = description.substring (7).getIntValue();
        if (group <= 0)
            return Result::nothingToCopy;

        hub.duplicateGroup (group, { time, pitch });
        return Result::copied;
    }

    return Result::notAGesture;
}

void showNotAGestureMessage (const std::function<void (const juce::String&, const juce::String&)>& show)
{
    if (show != nullptr)
        show (TRANS ("Oops!"), TRANS ("For using a sound, please select the Pen tool. If you intend to drag & drop something, "
                                      "it should be an already created gesture from the gestures list."));
}

void Target::setDragOver (bool isOver)
{
    dragOver = isOver;

    // The target is a component (see the class comment); reached across, as the framework's own
    // drag-and-drop container reaches its component.
    if (auto* component = dynamic_cast<juce::Component*> (this))
        component->repaint();
}
} // namespace GestureDrop
