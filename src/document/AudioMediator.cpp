#include "document/AudioMediator.h"

#include "app/ScribtoneApp.h"
#include "document/DocumentNames.h"
#include "document/FileNumbers.h"
#include "document/GestureReadAhead.h"
#include "engine/SoundsPlayer.h"
#include "tracks/RenderLock.h"

#include <algorithm>
#include <array>

AudioMediator::AudioMediator()
    : assetManager (ZebAssetManager::getShared()),
      documentTree (IDs::Scribtone)
{
    documentTree.addListener (this);
    startTimer (500);
}

AudioMediator::~AudioMediator()
{
    stopTimer();
    documentTree.removeListener (this);
    undoManager.clearUndoHistory();

    removeAllParamEditors();
    gesturesByUuid.clear();
    gestureComponents.clear();

    // The analyses the pool works on live in the cache: stop the pool first.
    pool.removeAllJobs (true, 10000);
    sampleCache.clear();
}

juce::ValueTree AudioMediator::getOrCreateChild (juce::ValueTree parent, const juce::Identifier& type, juce::UndoManager* undo)
{
    auto child = parent.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, undo);
    }
    return child;
}

juce::ValueTree AudioMediator::getGesturesTree()
{
    return getOrCreateChild (documentTree, IDs::Gestures, &undoManager);
}

juce::ValueTree AudioMediator::getProjectSettingsTree()
{
    return getOrCreateChild (documentTree, IDs::ProjectSettings, nullptr);
}

juce::ValueTree AudioMediator::getDisplaySettingsTree()
{
    return getOrCreateChild (getProjectSettingsTree(), IDs::DisplaySettings, nullptr);
}

juce::ValueTree AudioMediator::getAutomataSettingsTree()
{
    return getOrCreateChild (getProjectSettingsTree(), IDs::AutomataSettings, nullptr);
}

void AudioMediator::setDisplaySetting (const juce::String& propertyName, const juce::var& value)
{
    getDisplaySettingsTree().setProperty (propertyName, value, nullptr);
}

void AudioMediator::setAutomataSetting (const juce::String& propertyName, const juce::var& value)
{
    getAutomataSettingsTree().setProperty (propertyName, value, nullptr);
}

AudioMosaic::Ptr AudioMediator::getAudioMosaic (const juce::String& portablePath)
{
    if (sampleCache.contains (portablePath))
        return sampleCache[portablePath];

    auto reader = assetManager->createReaderFor (AssetPath::fromPortableString (portablePath));
    const bool readable = reader != nullptr;

    // Without an audio device the engine has no rate yet; the analysis must still work.
    double rate = 0.0;
    if (auto* player = runningPlayer())
        rate = player->getSampleRate();
    if (rate <= 0.0)
        rate = fallbackAnalysisRate;

    AudioMosaic::Ptr mosaic (new AudioMosaic (portablePath, std::move (reader), pool, rate));

    if (readable)
        sampleCache.set (portablePath, mosaic);

    return mosaic;
}

juce::UndoManager* AudioMediator::undoForWrites() noexcept
{
    return undoManager.isPerformingUndoRedo() ? nullptr : &undoManager;
}

juce::UndoManager* AudioMediator::getUndoManagerForWrites()
{
    auto* hub = ScribtoneApp::getAudioMediator();
    return hub != nullptr ? hub->undoForWrites() : nullptr;
}

//==============================================================================
Gesture* AudioMediator::addGestureComponent (std::unique_ptr<Gesture> gesture)
{
    gestureNames.add (gesture->getDisplayName());
    gesturesByUuid[gesture->getUuid()] = gesture.get();
    auto* added = gestureComponents.add (gesture.release());

    if (gestureHost != nullptr)
        gestureHost->showGestureComponent (*added);

    return added;
}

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

bool AudioMediator::holdsGesture (const Gesture* gesture) const
{
    return gesture != nullptr && findGesture (gesture->getUuid()) == gesture;
}

Gesture* AudioMediator::createGesture (const AssetPath& sound, const juce::Array<juce::Point<float>>& drawnPoints)
{
    if (! AssetPath::existsAsFile (sound))
        return nullptr;

    const auto points = Gesture::usableStrokePoints (drawnPoints);
    if (points.isEmpty())
        return nullptr;

    const auto portablePath = AssetPath::toPortableString (sound);
    std::unique_ptr<Gesture> gesture;

    if (sound.location == ZebAssetManager::synthesis || sound.location == ZebAssetManager::customEquations)
        gesture = std::make_unique<Gesture> (portablePath, points);
    else
        gesture = std::make_unique<Gesture> (getAudioMosaic (portablePath), points);

    auto* created = addGestureComponent (std::move (gesture));
    getGesturesTree().appendChild (created->getState(), undoForWrites());
    sendChangeMessage();
    return created;
}

void AudioMediator::removeGesture (Gesture* gesture)
{
    if (! holdsGesture (gesture))
        return;

    auto gestures = documentTree.getChildWithName (IDs::Gestures);
    const auto tree = gesture->getState();
    const auto uuid = gesture->getUuid();

    // The tree listener deletes the component of a removed tree: from here on the gesture is
    // only compared, never read.
    if (gestures.isValid() && tree.getParent() == gestures)
        gestures.removeChild (tree, undoForWrites());

    if (findGesture (uuid) == gesture)
    {
        deleteGestureComponent (gesture);
        sendChangeMessage();
    }
}

void AudioMediator::deleteCurrentGesture()
{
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
    removeGestures (getSelectedGestures());
}

void AudioMediator::removeGestures (const juce::Array<Gesture*>& gestures)
{
    if (gestures.isEmpty())
        return;

    undoManager.beginNewTransaction();
    for (auto* gesture : gestures)
        removeGesture (gesture);
    undoManager.beginNewTransaction();
}

void AudioMediator::removeAllGestures()
{
    auto gestures = documentTree.getChildWithName (IDs::Gestures);

    if (gestures.getNumChildren() > 0)
    {
        // One undo step; removed from the last so that undo puts them back in their order.
        undoManager.beginNewTransaction();
        for (int i = gestures.getNumChildren(); --i >= 0;)
            gestures.removeChild (i, undoForWrites());
        undoManager.beginNewTransaction();
    }

    gesturesByUuid.clear();
    gestureComponents.clear();
    gestureNames.clear();

    if (auto* player = runningPlayer())
    {
        player->removeAllSources();
        player->setPolyphony (1);
    }

    sendChangeMessage();
}

void AudioMediator::setCurrentGesture (Gesture* gesture)
{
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
    const auto found = gesturesByUuid.find (uuid);
    return found != gesturesByUuid.end() ? found->second : nullptr;
}

Gesture* AudioMediator::findGesture (const juce::String& uuidText) const
{
    // Components' identities are written in one form only: a text in any other form names none.
    const juce::Uuid uuid (uuidText);
    if (uuid.isNull() || uuid.toString() != uuidText)
        return nullptr;

    return findGesture (uuid);
}

//==============================================================================
int AudioMediator::getFirstFreeGroupNumber() const
{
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

    if (group >= 1 && group <= (int) std::size (colours))
        return juce::Colour (colours[group - 1]);

    return juce::Colour (0xffffa500);
}

std::vector<Gesture*> AudioMediator::duplicateGroup (int group, juce::Point<float> dropPoint)
{
    std::vector<Gesture*> copies;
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

    const auto timeOffset = (float) (dropPoint.x - earliest->getCueTime());
    const auto pitchOffset = (float) (dropPoint.y - earliest->getCentreMidics());

    for (auto* member : members)
    {
        auto tree = member->makeDuplicateTree (member->getCueTime() + timeOffset, member->getCentreMidics() + pitchOffset);
        auto* copy = addGestureComponent (std::make_unique<Gesture> (tree));
        copy->setGroup (newGroup);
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
    if (holdsGesture (&gesture))
    {
        gestureNames.remove (oldName);
        gestureNames.add (gesture.getDisplayName());
    }
}

void AudioMediator::updatePolyphony()
{
    // Events at one position count their ends first: gestures that only touch do not overlap.
    std::vector<std::pair<int, int>> events;
    events.reserve ((size_t) gestureComponents.size() * 2);
    for (auto* gesture : gestureComponents)
    {
        events.emplace_back (gesture->getX(), +1);
        events.emplace_back (gesture->getRight(), -1);
    }
    std::sort (events.begin(), events.end());

    int running = 0, largest = 0;
    for (const auto& event : events)
        largest = juce::jmax (largest, running += event.second);

    if (auto* player = runningPlayer())
        player->setPolyphony (juce::jmax (1, largest));
}

//==============================================================================
SoundsPlayer* AudioMediator::runningPlayer()
{
    // The engine of the running program, when there is one (headless tools have none).
    return ScribtoneApp::getSoundsPlayer();
}

juce::ValueTree AudioMediator::getTracksTree()
{
    return getOrCreateChild (getProjectSettingsTree(), IDs::Tracks, nullptr);
}

namespace
{
/** The first child of `parent` whose `property` is present and equals `number`. */
juce::ValueTree childWithNumber (const juce::ValueTree& parent, const juce::Identifier& property, int number,
                                 const juce::Identifier& type = {})
{
    for (const auto& child : parent)
        if ((type.isNull() || child.hasType (type)) && child.hasProperty (property)
            && FileNumbers::readInteger (child.getProperty (property), (juce::int64) number + 1) == number)
            return child;

    return {};
}
} // namespace

juce::ValueTree AudioMediator::getTrackTree (int trackNumber)
{
    // A look-up adds nothing: an empty "Tracks" made here would make a project saved, opened
    // and saved again differ.
    return childWithNumber (getProjectSettingsTree().getChildWithName (IDs::Tracks), IDs::TrackNumber, trackNumber, IDs::Track);
}

void AudioMediator::setTrackNumber (int trackNumber)
{
    if (getTrackTree (trackNumber).isValid())
        return;

    juce::ValueTree track (IDs::Track);
    track.setProperty (IDs::TrackNumber, trackNumber, nullptr);
    getTracksTree().appendChild (track, nullptr);
}

void AudioMediator::setTrackSetting (const juce::String& settingName, const juce::var& value)
{
    if (settingName == IDs::TrackOnOff.toString())
    {
        const auto tracks = getTracksTree();
        if (tracks.hasProperty (IDs::SelectedTrack))
            setTrackSetting (settingName, value, FileNumbers::readInt (tracks.getProperty (IDs::SelectedTrack), 0));
    }
    else if (settingName == IDs::TrackNumber.toString())
    {
        getTracksTree().setProperty (IDs::SelectedTrack, value, nullptr);
    }
}

void AudioMediator::setTrackSetting (const juce::String& settingName, const juce::var& value, int trackNumber)
{
    if (settingName == IDs::TrackOnOff.toString())
        getTrackTree (trackNumber).setProperty (IDs::TrackOnOff, value, nullptr);
    else
        setTrackSetting (settingName, value);
}

juce::ValueTree AudioMediator::getParameterTree (const PluginParamAddress& address)
{
    if (address.trackNumber == -1)
        return {};

    const auto track = getTrackTree (address.trackNumber);
    if (address.nodeId == -1)
        return track;

    const auto node = childWithNumber (track, IDs::NodeUniqueID, address.nodeId);
    if (address.parameterIndex == -1)
        return node;

    return childWithNumber (node, IDs::parameterID, address.parameterIndex);
}

void AudioMediator::storeParameterCurve (const juce::String& kindName, juce::ValueTree curveTree, const PluginParamAddress& address)
{
    if (kindName != IDs::PluginParamCurvePoints.toString() || ! curveTree.isValid())
        return;

    auto parameter = getParameterTree (address);
    if (! parameter.hasType (IDs::PluginParameter) || curveTree.getParent() == parameter)
        return;

    // A parameter follows one curve: a curve left from an earlier binding would otherwise be
    // saved beside the new one.
    for (int i = parameter.getNumChildren(); --i >= 0;)
        if (parameter.getChild (i).hasType (IDs::PluginParamCurvePoints))
            parameter.removeChild (i, nullptr);

    if (auto oldParent = curveTree.getParent(); oldParent.isValid())
        oldParent.removeChild (curveTree, nullptr);

    parameter.addChild (curveTree, 0, nullptr);
}

void AudioMediator::setParameterCurveState (PluginParamAddress address, float value, bool editable, bool visible, int interpolationMode)
{
    auto parameter = getParameterTree (address);
    auto setFlag = [&parameter] (const juce::Identifier& flag, bool yes)
    {
        if (parameter.isValid())
            parameter.setProperty (flag, yes ? 2 : 1, nullptr);
    };

    const int index = indexOfParamEditor (address);
    auto* editor = paramEditors[index];

    if (editable && editor != nullptr)
    {
        if (editor->isVisible() != visible)
        {
            editor->setVisible (visible);
            setFlag (IDs::PluginParamCurveIsVisible, visible);
            sendChangeMessage();
        }
    }
    else if (editable)
    {
        addParamEditor (address, value, interpolationMode);
        setFlag (IDs::PluginParamIsEditableByCurve, true);
        setFlag (IDs::PluginParamCurveIsVisible, true);
        sendChangeMessage();
    }
    else if (editor != nullptr)
    {
        removeParamEditor (address);
        setFlag (IDs::PluginParamIsEditableByCurve, false);
        setFlag (IDs::PluginParamCurveIsVisible, false);
        sendChangeMessage();
    }
    else
    {
        setFlag (IDs::PluginParamCurveIsVisible, visible);
    }
}

ParamEnvelopeEditor* AudioMediator::addParamEditor (const PluginParamAddress& address, const juce::ValueTree& storedCurve)
{
    auto* editor = new ParamEnvelopeEditor (address, storedCurve);
    editor->setVisible (true);
    changeParamEditors (editor, nullptr);
    paramEditorAdded (*editor);
    return editor;
}

ParamEnvelopeEditor* AudioMediator::addParamEditor (const PluginParamAddress& address, float value, int interpolationMode)
{
    auto* editor = new ParamEnvelopeEditor (address, value, interpolationMode);
    editor->setVisible (true);
    changeParamEditors (editor, nullptr);
    paramEditorAdded (*editor);

    // Stored at once: a curve the user never edits must still be saved with its parameter.
    storeParameterCurve (IDs::PluginParamCurvePoints.toString(), editor->getCurveTree(), address);
    return editor;
}

int AudioMediator::indexOfParamEditor (const PluginParamAddress& address) const
{
    for (int i = 0; i < paramEditors.size(); ++i)
        if (paramEditors.getUnchecked (i)->getAddress() == address)
            return i;

    return -1;
}

void AudioMediator::removeParamEditor (const PluginParamAddress& address)
{
    if (auto* editor = paramEditors[indexOfParamEditor (address)])
        changeParamEditors (nullptr, editor);
}

void AudioMediator::removeAllParamEditors()
{
    juce::OwnedArray<ParamEnvelopeEditor> removed;
    {
        const render_lock::ScopedEditLock sl (paramEditorsLock);
        paramEditors.swapWith (removed);
    }
    // `removed` deletes the curves here, after the audio thread has let go of them.
}

void AudioMediator::changeParamEditors (ParamEnvelopeEditor* toAdd, ParamEnvelopeEditor* toRemove)
{
    // The new list is allocated before the lock and the old storage freed after it, so the audio
    // thread never waits on an allocation or a deletion.
    juce::OwnedArray<ParamEnvelopeEditor> replacement;
    replacement.ensureStorageAllocated (paramEditors.size() + 1);
    {
        const render_lock::ScopedEditLock sl (paramEditorsLock);
        for (auto* editor : paramEditors)
            if (editor != toRemove)
                replacement.add (editor);
        if (toAdd != nullptr)
            replacement.add (toAdd);

        paramEditors.clearQuick (false);
        paramEditors.swapWith (replacement);
    }

    delete toRemove;
}

//==============================================================================
bool AudioMediator::saveProject (const juce::File& file)
{
    return ProjectFile::save (*this, ScribtoneApp::getMixTableWindow(), file);
}

ProjectFile::OpenResult AudioMediator::loadProject (const juce::File& file)
{
    return ProjectFile::open (*this, ScribtoneApp::getMixTableWindow(), file);
}

void AudioMediator::replaceDocument (const juce::ValueTree& projectSettings, const juce::ValueTree& gestures)
{
    removeAllGestures();
    removeAllParamEditors();

    // Replaced without undo: the trees come from a file, and the history is cleared after.
    for (const auto& type : { IDs::ProjectSettings, IDs::Gestures })
        if (auto old = documentTree.getChildWithName (type); old.isValid())
            documentTree.removeChild (old, nullptr);

    documentTree.addChild (projectSettings, 0, nullptr);
    documentTree.addChild (gestures, 1, nullptr);

    std::vector<juce::ValueTree> gestureTrees;
    gestureTrees.reserve ((size_t) gestures.getNumChildren());
    for (const auto& child : gestures)
        if (Gesture::isGestureTree (child))
            gestureTrees.push_back (child);

    // Each gesture's stored values are read on another thread while the ones before it are
    // made, and the voices are scheduled once, at the end.
    GestureReadAhead readAhead (std::move (gestureTrees));
    const SoundsPlayer::ScopedScheduleHold scheduleOnce (runningPlayer());
    gesturesByUuid.reserve (gesturesByUuid.size() + readAhead.size());

    for (size_t i = 0; i < readAhead.size(); ++i)
    {
        auto* gesture = addGestureComponent (std::make_unique<Gesture> (readAhead.tree (i), readAhead.take (i)));
        setCurrentGesture (gesture);
        gesture->updateBounds();
    }

    sendChangeMessage();
}

//==============================================================================
void AudioMediator::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (! Gesture::isGestureTree (child))
        return;

    // A gesture made by the hub has its component before its tree: nothing to rebuild.
    if (findGesture (Gesture::getGestureTreeUuid (child)) != nullptr)
        return;

    auto* gesture = addGestureComponent (std::make_unique<Gesture> (child));
    setCurrentGesture (gesture);
    sendChangeMessage();
}

void AudioMediator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The gesture has read its new place already (its own listener is called first): the engine
    // moves its voice in the schedule.
    if ((property != IDs::CueTime && property != IDs::CueLength) || ! Gesture::isGestureTree (tree))
        return;

    if (auto* player = runningPlayer())
        if (auto* gesture = findGesture (Gesture::getGestureTreeUuid (tree)))
            player->updateSourceTiming (gesture->getSource());
}

void AudioMediator::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (! Gesture::isGestureTree (child))
        return;

    if (auto* gesture = findGesture (Gesture::getGestureTreeUuid (child)))
    {
        deleteGestureComponent (gesture);
        sendChangeMessage();
    }
}

void AudioMediator::timerCallback()
{
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        undoManager.beginNewTransaction();
}
