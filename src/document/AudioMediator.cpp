#include "document/AudioMediator.h"

#include "app/ScribtoneApp.h"
#include "document/DocumentNames.h"
#include "engine/SoundsPlayer.h"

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

    {
        const juce::ScopedLock sl (paramEditorsLock);
        paramEditors.clear();
    }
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
    if (auto* player = ScribtoneApp::getSoundsPlayer())
        rate = player->getSampleRate();
    if (rate <= 0.0)
        rate = fallbackAnalysisRate;

    AudioMosaic::Ptr mosaic (new AudioMosaic (portablePath, std::move (reader), pool, rate));

    if (readable)
        sampleCache.set (portablePath, mosaic);

    return mosaic;
}

void AudioMediator::setCurrentGesture (Gesture* gesture)
{
    currentGesture = gesture;
    sendChangeMessage();
}

Gesture* AudioMediator::findGesture (const juce::String& uuidText) const
{
    for (auto* gesture : gestureComponents)
        if (gesture->getUuidText() == uuidText)
            return gesture;

    return nullptr;
}

void AudioMediator::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.getType() != IDs::Gesture)
        return;

    // A gesture made by the hub has its component before its tree: nothing to rebuild.
    if (findGesture (Gesture::getGestureTreeUuid (child)) != nullptr)
        return;

    auto* gesture = gestureComponents.add (new Gesture (child));
    setCurrentGesture (gesture);
    sendChangeMessage();
}

void AudioMediator::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.getType() != IDs::Gesture)
        return;

    if (auto* gesture = findGesture (Gesture::getGestureTreeUuid (child)))
    {
        gestureComponents.removeObject (gesture);
        sendChangeMessage();
    }
}

void AudioMediator::timerCallback()
{
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        undoManager.beginNewTransaction();
}
