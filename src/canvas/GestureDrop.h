#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class AudioMediator;

/** What a text dropped on the canvas does. The gesture list drags gestures as "%gesture:"
    followed by the gesture's UUID and groups as "%group:" followed by the group number; the
    canvas, each of its layers and the holder over its start marker copy them where they are
    dropped. Message thread.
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
} // namespace GestureDrop
