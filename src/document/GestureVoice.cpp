// A gesture's sound set-up, its voice in the engine and its track.
#include "document/Gesture.h"

#include "app/AppServices.h"
#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/FileNumbers.h"
#include "document/GestureStoredNumbers.h"
#include "document/ResourceFolders.h"
#include "engine/GestureAudioSource.h"
#include "engine/SoundsPlayer.h"

using namespace gesture_numbers;

AudioMediator* Gesture::runningHub()
{
    return AppServices::audioMediator();
}

SoundsPlayer* Gesture::runningEngine()
{
    return AppServices::soundsPlayer();
}

void Gesture::setUpSound (bool fromTree, const juce::String& soundText)
{
    const auto soundPath = [&]
    {
        if (audioMosaic != nullptr)
            return audioMosaic->getName();

        return soundText.startsWith ("%") ? soundText : AssetPath::getPlaceholder (ZebAssetManager::synthesis) + soundText;
    };

    setOpaque (false);

    setUpComponentParts();

    // A gesture read from a document with its name needs nothing of its sound's path here.
    const auto sound = ! fromTree || displayName.isEmpty() ? AssetPath::fromPortableString (soundPath()) : AssetPath {};

    if (! fromTree)
    {
        write (state, IDs::OriginalFile, sound.path);

        if (const auto locationName = nameOfLocation (sound.location); locationName.isNotEmpty())
            write (state, IDs::OriginalLocation, locationName);

        if (sound.location == ZebAssetManager::synthesis || sound.location == ZebAssetManager::customEquations)
        {
            const auto folder = sound.location == ZebAssetManager::synthesis ? getSynthesisFolder() : getCustomEquationsFolder();
            const auto text = AssetPath::readEquationFile (folder, sound.path).value_or (juce::String());
            synthExpression = text.toStdString();
            write (state, IDs::SynthExpression, text);
        }
    }

    // The tree holds the identity in its written form by now (a new tree from the start, a read
    // one once readTree checked or replaced it): the component shares that text.
    setComponentID (getGestureTreeUuid (state));

    if (displayName.isEmpty())
    {
        displayName = nameFromSoundPath (sound.path);
        if (auto* hub = runningHub())
            displayName = hub->makeUniqueGestureName (displayName);
        write (state, IDs::DisplayName, displayName);
    }

    state.addListener (this);

    // The constant amplitude does not depend on the analysis: a sample whose analysis fails (and
    // never announces it) must not leave the gesture with an empty curve, which reads as a gain
    // of 20.
    if (audioMosaic != nullptr && audioMosaic->getAnalysisState() != AudioMosaic::Analysed
        && audioMosaic->getAnalysisState() != AudioMosaic::Failed)
    {
        // Listening first, then looking again, so an analysis that ends in between is not missed.
        audioMosaic->addChangeListener (this);
        fillDefaultAmplitude();

        if (audioMosaic->isAnalysed())
        {
            audioMosaic->removeChangeListener (this);
            completeEnvelopes();
        }
    }
    else
    {
        completeEnvelopes();
    }

    attachVoice();
    write (state, IDs::AssignedTrack, assignedTrack.load());
}

//==============================================================================
void Gesture::attachVoice()
{
    auto* player = runningEngine();
    if (player == nullptr)
        return;

    // On the gesture's track when it exists; a track that does not exist takes no voice, and
    // the number is kept all the same, so the gesture finds its track once it is made.
    auto voice = std::make_unique<GestureAudioSource> (*this);
    voice->setAudioMosaic (audioMosaic);
    source = voice.get();
    player->addSource (voice.release(), this, player->getTrackGraph (assignedTrack.load()));
}

void Gesture::detachVoice()
{
    if (auto* player = runningEngine(); player != nullptr && source != nullptr)
        player->removeSource (source);

    source = nullptr;
}

void Gesture::assignTrack (int trackIndex, bool applyToSelection)
{
    juce::Array<Gesture*> gestures;
    if (auto* hub = runningHub(); hub != nullptr && applyToSelection)
        gestures = hub->getSelectedGestures();
    if (gestures.isEmpty())
        gestures.add (this);

    auto* player = runningEngine();
    auto* graph = player != nullptr ? player->getTrackGraph (trackIndex) : nullptr;

    for (auto* gesture : gestures)
    {
        // A track that does not exist takes no voice; the number is kept all the same, so the
        // gesture finds its track once it is made.
        if (graph != nullptr && gesture->source != nullptr)
            player->moveSourceToTrack (gesture->source, graph);

        gesture->write (gesture->state, IDs::AssignedTrack, trackIndex);
    }
}

void Gesture::followAssignedTrack()
{
    // Undo and redo of a track assignment move the voice back with the number.
    const int trackIndex = FileNumbers::readInt (state.getProperty (IDs::AssignedTrack), 0, 0, maximumTrack);
    auto* player = runningEngine();

    if (player != nullptr && source != nullptr && trackIndex != getAssignedTrackIndex())
        if (auto* graph = player->getTrackGraph (trackIndex))
            player->moveSourceToTrack (source, graph);
}

void Gesture::setAudioMosaic (AudioMosaic::Ptr newSample)
{
    if (audioMosaic != nullptr)
        audioMosaic->removeChangeListener (this);

    audioMosaic = newSample;

    if (source != nullptr)
        source->setAudioMosaic (newSample);
}

void Gesture::rebindSample()
{
    // Only a sample gesture plays a sample, and a text that names no readable sound keeps the
    // sample the gesture had.
    auto* hub = runningHub();
    if (! sampleGesture || hub == nullptr)
        return;

    auto path = AssetPath::fromPortableString (getOriginalFile());
    if (! getOriginalFile().startsWith ("%"))
        path.location = locationFromName (state.getProperty (IDs::OriginalLocation).toString());

    auto sample = hub->getAudioMosaic (AssetPath::toPortableString (path));
    if (sample != nullptr && sample->getAnalysisState() != AudioMosaic::Failed)
        setAudioMosaic (sample);
}

//==============================================================================
ZebAssetManager::Location Gesture::locationFromName (const juce::String& name)
{
    if (name == "Factory")         return ZebAssetManager::factorySounds;
    if (name == "User")            return ZebAssetManager::userSounds;
    if (name == "Recorded")        return ZebAssetManager::recordedSounds;
    if (name == "Synth")           return ZebAssetManager::synthesis;
    if (name == "CustomEquations") return ZebAssetManager::customEquations;
    return ZebAssetManager::absolutePath;
}

juce::String Gesture::nameOfLocation (ZebAssetManager::Location location)
{
    switch (location)
    {
        case ZebAssetManager::factorySounds:   return "Factory";
        case ZebAssetManager::userSounds:      return "User";
        case ZebAssetManager::recordedSounds:  return "Recorded";
        case ZebAssetManager::synthesis:       return "Synth";
        case ZebAssetManager::customEquations: return "CustomEquations";
        case ZebAssetManager::absolutePath:
        case ZebAssetManager::projectFiles:
        case ZebAssetManager::documentation:
        case ZebAssetManager::compiledPlugins:
        default:                               return {};
    }
}

juce::String Gesture::nameFromSoundPath (const juce::String& relativePath)
{
    // Older projects separate with '\', newer ones with '/'. One substring: every new gesture is
    // named this way.
    const int start = juce::jmax (relativePath.lastIndexOfChar ('\\'), relativePath.lastIndexOfChar ('/')) + 1;
    const int dot = relativePath.lastIndexOfChar ('.');
    return relativePath.substring (start, dot >= start ? dot : relativePath.length());
}
