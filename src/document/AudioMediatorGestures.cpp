// The hub's gesture collection: creating, finding, selecting, grouping and removing gestures, and
// counting how many of them sound at once.
#include "document/AudioMediator.h"

#include "document/DocumentNames.h"
#include "engine/SoundsPlayer.h"
#include "tracks/MessageThreadCheck.h"

#include <algorithm>
#include <array>

// Takes ownership and enters the gesture in both indexes and the component list. The indexes are
// filled before the host is called, so code running from there can already find the gesture by
// name or identity.
Gesture* AudioMediator::addGestureComponent (std::unique_ptr<Gesture> gesture)
{
    gestureNames.add (gesture->getDisplayName());
    gesturesByUuid[gesture->getUuid()] = gesture.get();
    auto* added = gestureComponents.add (gesture.release());

    // Placed, moved, resized or deleted, the component has the polyphony counted again.
    added->addComponentListener (this);
    // Joining the list raises no component event by itself, so the count is asked for here.
    // Requests made before the message loop runs collapse into one.
    triggerAsyncUpdate();

    if (gestureHost != nullptr)
        gestureHost->showGestureComponent (*added);

    return added;
}

// The name and identity are read from the gesture itself, so both index entries go first; removing
// it from the owning array deletes it. The name index must hold its current name, which
// gestureRenamed sees to.
void AudioMediator::deleteGestureComponent (Gesture* gesture)
{
    gestureNames.remove (gesture->getDisplayName());
    gesturesByUuid.erase (gesture->getUuid());

    // From the newest: undo takes back the gestures made last first.
    for (int i = gestureComponents.size(); --i >= 0;)
    {
        if (gestureComponents.getUnchecked (i) == gesture)
        {
            gestureComponents.remove (i);
            return;
        }
    }
}

// Reads the identity through the pointer, so `gesture` must be null or still alive. Comparing
// pointers as well rejects another object that bears the same identity.
bool AudioMediator::holdsGesture (const Gesture* gesture) const
{
    return gesture != nullptr && findGesture (gesture->getUuid()) == gesture;
}

Gesture* AudioMediator::makeGestureFromStroke (const AssetPath& sound, const juce::String& portablePath,
                                               const juce::Array<juce::Point<float>>& points, int group)
{
    std::unique_ptr<Gesture> gesture;

    // These two kinds are built from the path text alone; any other sound goes through the shared
    // analysis, which the first request builds.
    if (sound.location == ZebAssetManager::synthesis || sound.location == ZebAssetManager::customEquations)
        gesture = std::make_unique<Gesture> (portablePath, points);
    else
        gesture = std::make_unique<Gesture> (getAudioMosaic (portablePath), points);

    // Written before the tree joins the document: the undo of the gesture takes it out whole.
    if (group != 0)
        gesture->getState().setProperty (IDs::Group, group, nullptr);

    // The component is registered before its tree is appended: tree listeners run inside
    // appendChild, and findGesture must already give this component then, not null.
    auto* created = addGestureComponent (std::move (gesture));
    getGesturesTree().appendChild (created->getState(), undoForWrites());
    return created;
}

Gesture* AudioMediator::createGesture (const AssetPath& sound, const juce::Array<juce::Point<float>>& drawnPoints)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (! AssetPath::existsAsFile (sound))
        return nullptr;

    // Both refusals come before anything is built, so a rejected stroke leaves neither a component
    // nor an undo step.
    const auto points = Gesture::usableStrokePoints (drawnPoints);
    if (points.isEmpty())
        return nullptr;

    auto* created = makeGestureFromStroke (sound, AssetPath::toPortableString (sound), points, 0);
    sendChangeMessage();
    return created;
}

std::vector<Gesture*> AudioMediator::createGestures (const AssetPath& sound, const std::vector<juce::Array<juce::Point<float>>>& strokes,
                                                     int group)
{
    std::vector<Gesture*> created;
    if (strokes.empty() || ! AssetPath::existsAsFile (sound))
        return created;

    const auto portablePath = AssetPath::toPortableString (sound);
    // Both scoped objects last until the function returns, so they span the whole loop.
    const SoundsPlayer::ScopedScheduleHold scheduleOnce (runningPlayer());
    const AssetPath::ScopedEquationFileBatch oneLookPerFile;
    created.reserve (strokes.size());
    // Makes room for the worst case, in which every stroke is usable, so the map need not rehash
    // while the loop fills it.
    gesturesByUuid.reserve (gesturesByUuid.size() + strokes.size());

    for (const auto& stroke : strokes)
        if (const auto points = Gesture::usableStrokePoints (stroke); ! points.isEmpty())
            created.push_back (makeGestureFromStroke (sound, portablePath, points, group));

    if (! created.empty())
        sendChangeMessage();

    return created;
}

void AudioMediator::removeGesture (Gesture* gesture)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (! holdsGesture (gesture))
        return;

    // Looked up without getGesturesTree(), which would append a missing "Gestures" tree as an
    // undoable edit in the middle of a removal.
    auto gestures = documentTree.getChildWithName (IDs::Gestures);
    const auto tree = gesture->getState();
    const auto uuid = gesture->getUuid();

    // The tree listener deletes the component of a removed tree: from here on the gesture is
    // only compared, never read.
    if (gestures.isValid() && tree.getParent() == gestures)
        gestures.removeChild (tree, undoForWrites());

    // Reached with the component still present when its tree was not under "Gestures", so no
    // removal was reported. If the listener has deleted it, the look-up by the saved identity
    // gives null and nothing is deleted twice.
    if (findGesture (uuid) == gesture)
    {
        deleteGestureComponent (gesture);
        sendChangeMessage();
    }
}

void AudioMediator::deleteCurrentGesture()
{
    // Without a current gesture the selection stays as it is; otherwise the remaining gestures are
    // deselected after the removal.
    if (auto* gesture = getCurrentGesture())
    {
        removeGesture (gesture);
        for (auto* g : gestureComponents)
            g->markSelected (false);
    }
}

juce::Array<Gesture*> AudioMediator::getSelectedGestures() const
{
    juce::Array<Gesture*> selection;
    for (auto* gesture : gestureComponents)
        if (gesture->isSelected())
            selection.add (gesture);
    return selection;
}

void AudioMediator::deleteSelectedGestures()
{
    // The selection is a separate array, so removing components does not disturb the loop that
    // walks it.
    removeGestures (getSelectedGestures());
}

void AudioMediator::removeGestures (const juce::Array<Gesture*>& gestures)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (gestures.isEmpty())
        return;

    // The first call closes the group of earlier edits and the one after the loop keeps later
    // edits out. Each pointer must be alive and listed once, because removeGesture reads the
    // gesture before it can tell whether the hub holds it.
    undoManager.beginNewTransaction();
    for (auto* gesture : gestures)
        removeGesture (gesture);
    undoManager.beginNewTransaction();
}

void AudioMediator::removeAllGestures()
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto gestures = documentTree.getChildWithName (IDs::Gestures);

    if (gestures.getNumChildren() > 0)
    {
        // One undo step; removed from the last so that undo puts them back in their order.
        undoManager.beginNewTransaction();
        for (int i = gestures.getNumChildren(); --i >= 0;)
            gestures.removeChild (i, undoForWrites());
        undoManager.beginNewTransaction();
    }

    // Clears whatever the tree removals left behind. The map holds plain pointers into the
    // component list, so it is emptied before the components are deleted.
    gesturesByUuid.clear();
    gestureComponents.clear();
    gestureNames.clear();

    if (auto* player = runningPlayer())
        player->removeAllSources();

    // Counts at once instead of waiting for the queued update: the empty list gives an overlap of
    // 0, which is raised to 1.
    updatePolyphony();
    sendChangeMessage();
}

void AudioMediator::setCurrentGesture (Gesture* gesture)
{
    // The current gesture is held by a weak reference, so after its deletion a call with null
    // matches here and sends no message.
    if (gesture == currentGesture.get())
        return;

    if (auto* old = currentGesture.get())
        old->deactivateEditors();

    currentGesture = gesture;

    if (gesture != nullptr)
        gesture->activateEditors();

    sendChangeMessage();
}

Gesture* AudioMediator::findGesture (const juce::Uuid& uuid) const
{
    // Uses find, not the index operator, which would insert a null entry for an unknown identity.
    const auto found = gesturesByUuid.find (uuid);
    return found != gesturesByUuid.end() ? found->second : nullptr;
}

Gesture* AudioMediator::findGesture (const juce::String& uuidText) const
{
    // Components' identities are written in one form only: a text in any other form names none.
    const auto uuid = Gesture::uuidFromWrittenText (uuidText);
    if (! uuid.has_value() || uuid->isNull())
        return nullptr;

    return findGesture (*uuid);
}

//==============================================================================
int AudioMediator::getFirstFreeGroupNumber() const
{
    // Slot 0 stays unused so that a group number is its own index. With groups 1, 2 and 4 taken,
    // the search below returns 3.
    std::array<bool, 33> used {};
    for (auto* gesture : gestureComponents)
        if (const int group = gesture->getGroup(); group >= 1 && group <= 32)
            used[(size_t) group] = true;

    for (int group = 1; group <= 32; ++group)
        if (! used[(size_t) group])
            return group;

    return 33;
}

std::map<int, juce::Array<int>> AudioMediator::getGroupMap() const
{
    // Groups 0, 2, 0 in list order give 0 → [0, 2] and 2 → [1]. The positions hold only until the
    // component list changes.
    std::map<int, juce::Array<int>> map;
    for (int i = 0; i < gestureComponents.size(); ++i)
        map[gestureComponents.getUnchecked (i)->getGroup()].add (i);
    return map;
}

juce::Array<Gesture*> AudioMediator::getGesturesInGroup (int group) const
{
    juce::Array<Gesture*> members;
    for (auto* gesture : gestureComponents)
        if (gesture->getGroup() == group)
            members.add (gesture);
    return members;
}

juce::Colour AudioMediator::getGroupColour (int group)
{
    static const juce::uint32 colours[] = { 0xff0000ff, 0xff008000, 0xffff0000, 0xffffff00, 0xffdb7093, 0xffffc0cb,
                                            0xfff0e68c, 0xffffdab9, 0xffadd8e6, 0xffff00ff, 0xff00ffff, 0xffa52a2a,
                                            0xff4169e1, 0xffcd853f, 0xfffa8072, 0xff40e0d0 };

    // Group 1 takes entry 0 and group 16 the last entry; groups 17 to 32 are valid numbers but
    // share the fallback colour.
    if (group >= 1 && group <= (int) std::size (colours))
        return juce::Colour (colours[group - 1]);

    return juce::Colour (0xffffa500);
}

std::vector<Gesture*> AudioMediator::duplicateGroup (int group, juce::Point<float> dropPoint)
{
    std::vector<Gesture*> copies;
    // The members are collected before any copy exists, so the loop below does not meet its own
    // copies.
    const auto members = getGesturesInGroup (group);
    if (members.isEmpty())
        return copies;

    // With every number in use a copy would merge into another copy's group: it stays ungrouped.
    int newGroup = getFirstFreeGroupNumber();
    if (newGroup > 32)
        newGroup = 0;

    auto* earliest = members.getFirst();
    for (auto* member : members)
        if (member->getCueTime() < earliest->getCueTime())
            earliest = member;

    // One offset pair serves all members, which keeps their distances. If the earliest starts at 2
    // s with centre 6000 and the drop is at (5, 6200), the offsets are 3 and 200; a member at 3.5
    // s and 6100 lands at 6.5 s and 6300.
    const auto timeOffset = (float) (dropPoint.x - earliest->getCueTime());
    const auto pitchOffset = (float) (dropPoint.y - earliest->getCentreMidics());

    // In one pass: each copy's tree is complete (its group written) before it joins the document
    // with one undoable step, and the voices are scheduled once.
    const SoundsPlayer::ScopedScheduleHold scheduleOnce (runningPlayer());
    copies.reserve ((size_t) members.size());

    for (auto* member : members)
    {
        auto tree = member->makeDuplicateTree (member->getCueTime() + timeOffset, member->getCentreMidics() + pitchOffset);
        // Written even when it is 0, so that whatever group the duplicated tree carries is
        // replaced.
        tree.setProperty (IDs::Group, newGroup, nullptr);
        auto* copy = addGestureComponent (std::make_unique<Gesture> (tree));
        getGesturesTree().appendChild (tree, undoForWrites());
        copies.push_back (copy);
    }

    sendChangeMessage();
    return copies;
}

juce::String AudioMediator::makeUniqueGestureName (const juce::String& name)
{
    return gestureNames.makeUnique (name);
}

void AudioMediator::gestureRenamed (Gesture& gesture, const juce::String& oldName)
{
    // A gesture renamed before it joins the collection is skipped, since addGestureComponent
    // registers the name it bears by then. For the others the new name must already be in place
    // when this is called.
    if (holdsGesture (&gesture))
    {
        gestureNames.remove (oldName);
        gestureNames.add (gesture.getDisplayName());
    }
}

void AudioMediator::componentMovedOrResized (juce::Component&, bool, bool)
{
    triggerAsyncUpdate();
}

void AudioMediator::componentBeingDeleted (juce::Component&)
{
    // The count is deferred, so it runs once the deletion is over and does not read a component
    // that is being destroyed.
    triggerAsyncUpdate();
}

void AudioMediator::handleAsyncUpdate()
{
    updatePolyphony();
}

void AudioMediator::updatePolyphony()
{
    // This count covers any request still queued, so a direct call is not followed by a second,
    // identical one.
    cancelPendingUpdate();

    // Each gesture's place on the canvas (its component's bounds, borders included) from its
    // times, at the canvas's scale: the components' own bounds are rounded each at its scroll, so
    // that gestures whose borders meet could be counted apart or together as the view scrolls.
    const auto pixelsPerSecond = gestureHost != nullptr ? gestureHost->getPixelsPerSecond() : 0.0;
    // At 100 pixels per second a gesture at 2 s lasting 1 s spans 200 to 300, widened by the
    // border on both sides. Without a usable scale the extents stay in seconds, with no border.
    const auto scale = pixelsPerSecond > 0.0 ? pixelsPerSecond : 1.0;
    const auto border = pixelsPerSecond > 0.0 ? (double) Gesture::borderSize : 0.0;

    std::vector<std::pair<double, double>> extents;
    extents.reserve ((size_t) gestureComponents.size());
    // A negative length counts as zero, so an extent does not end before it starts.
    for (auto* gesture : gestureComponents)
        extents.emplace_back (gesture->getCueTime() * scale - border,
                              (gesture->getCueTime() + juce::jmax (0.0, gesture->getCueLength())) * scale + border);

    if (auto* player = runningPlayer())
        player->setPolyphony (juce::jmax (1, largestOverlap (extents)));
}

// Sweeps over the starts and ends in order, keeping a running count of open extents; its peak is
// the result, 0 for an empty list.
int AudioMediator::largestOverlap (const std::vector<std::pair<double, double>>& extents)
{
    // Events at one place count their ends first: extents that only touch do not overlap.
    std::vector<std::pair<double, int>> events;
    events.reserve (extents.size() * 2);
    for (const auto& [from, to] : extents)
    {
        events.emplace_back (from, +1);
        events.emplace_back (to, -1);
    }
    // Pairs sort by place, then by the second value, so -1 comes before +1. For (0, 2), (1, 3),
    // (3, 4) the count runs 1, 2, 1, 0, 1, 0 and the result is 2. An extent of zero length does
    // not raise the peak.
    std::sort (events.begin(), events.end());

    int running = 0, largest = 0;
    for (const auto& event : events)
        largest = juce::jmax (largest, running += event.second);

    return largest;
}
