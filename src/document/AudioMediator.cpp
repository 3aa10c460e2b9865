#include "document/AudioMediator.h"

#include "app/AppServices.h"
#include "document/DocumentNames.h"
#include "document/GestureReadAhead.h"
#include "engine/PoolShutdown.h"
#include "engine/SoundsPlayer.h"
#include "tracks/MessageThreadCheck.h"

AudioMediator::AudioMediator()
    : assetManager (ZebAssetManager::getShared()),
      documentTree (IDs::Scribtone)
{
    documentTree.addListener (this);
    undoManager.addChangeListener (this);
}

AudioMediator::~AudioMediator()
{
    undoManager.removeChangeListener (this);
    stopTimer();
    documentTree.removeListener (this);
    undoManager.clearUndoHistory();

    removeAllParamEditors();
    gesturesByUuid.clear();
    gestureComponents.clear();

    // The analyses the pool works on live in the cache: stop the pool first.
    pool.removeAllJobs (true, 10000);
    stopPoolThreads (pool);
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
    auto* hub = AppServices::audioMediator();
    return hub != nullptr ? hub->undoForWrites() : nullptr;
}

//==============================================================================
SoundsPlayer* AudioMediator::runningPlayer()
{
    // The engine of the running program, when there is one (headless tools have none).
    return AppServices::soundsPlayer();
}
//==============================================================================
bool AudioMediator::saveProject (const juce::File& file)
{
    return ProjectFile::save (*this, AppServices::mixTableWindow(), file);
}

ProjectFile::OpenResult AudioMediator::loadProject (const juce::File& file)
{
    return ProjectFile::open (*this, AppServices::mixTableWindow(), file);
}

void AudioMediator::replaceDocument (const juce::ValueTree& projectSettings, const juce::ValueTree& gestures)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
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

    Gesture* last = nullptr;
    for (size_t i = 0; i < readAhead.size(); ++i)
    {
        last = addGestureComponent (std::make_unique<Gesture> (readAhead.tree (i), readAhead.take (i)));
        last->updateBounds();
    }

    // The last gesture read is the current one, as if each had been made current in turn: a
    // gesture made current and left again is as it was before.
    if (last != nullptr)
        setCurrentGesture (last);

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

    // Also where no canvas places the gesture's component.
    triggerAsyncUpdate();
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

void AudioMediator::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // An edit (or an undo, a redo, a cleared history): its group closes in 500 ms.
    if (source == &undoManager && ! isTimerRunning())
        startTimer (500);
}

void AudioMediator::timerCallback()
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    undoManager.beginNewTransaction();
    stopTimer();
}
