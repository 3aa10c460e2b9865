#include "engine/SoundsPlayer.h"

#include "document/Gesture.h"

SoundsPlayer::SoundsPlayer (juce::AudioDeviceManager& dm, juce::AudioPluginFormatManager& fm)
    : deviceManager (dm), formatManager (fm)
{
}

SoundsPlayer::~SoundsPlayer()
{
    mixGraph.removeAllInputs();

    // The gestures outlive the engine at shutdown: they must not reach for their deleted voices.
    for (auto& voice : voices)
        if (auto* gesture = voice.gesture.get())
            gesture->forgetSource();
}

void SoundsPlayer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
    mixGraph.prepareToPlay (newSampleRate, samplesPerBlockExpected);

    // No block renders while the device is being prepared; the lock keeps it that way.
    const juce::ScopedLock sl (renderLock);
    for (auto& voice : voices)
        voice.source->prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void SoundsPlayer::releaseResources()
{
    mixGraph.releaseResources();
}

void SoundsPlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    block.clearActiveBufferRegion();
}

//==============================================================================
template <typename Item>
void SoundsPlayer::appendUnderRenderLock (std::vector<Item>& list, Item item)
{
    if (list.size() == list.capacity())
    {
        // Grown outside the lock; only the moves, which allocate nothing, happen inside it.
        std::vector<Item> larger;
        larger.reserve (juce::jmax ((size_t) 8, list.size() * 2));
        {
            const juce::ScopedLock sl (renderLock);
            for (auto& existing : list)
                larger.push_back (std::move (existing));
            list.swap (larger);
        }
        // `larger` now holds the old storage, freed here.
    }

    const juce::ScopedLock sl (renderLock);
    list.push_back (std::move (item));
}

void SoundsPlayer::addSource (GestureAudioSource* voice, Gesture* gesture)
{
    if (voice == nullptr)
        return;

    voice->prepareToPlay (getBlockSize(), getSampleRate());
    appendUnderRenderLock (voices, Voice { std::unique_ptr<GestureAudioSource> (voice), gesture });
}

std::vector<SoundsPlayer::Voice>::const_iterator SoundsPlayer::findVoice (const GestureAudioSource* voice) const
{
    // From the newest: a voice is usually looked for right after it was added.
    const auto found = std::find_if (voices.rbegin(), voices.rend(), [voice] (const Voice& v) { return v.source.get() == voice; });
    return voice == nullptr || found == voices.rend() ? voices.end() : std::prev (found.base());
}

void SoundsPlayer::removeSource (GestureAudioSource* voice)
{
    const auto found = findVoice (voice);
    if (found == voices.end())
        return;

    // Each track's mixer guarantees that no block of it touches the voice once this returns.
    for (auto& track : tracks)
        track->getAudioTrack().removeSource (voice);

    Voice removed;
    {
        const juce::ScopedLock sl (renderLock);
        const auto position = voices.begin() + (found - voices.cbegin());
        removed = std::move (*position);
        voices.erase (position);
    }

    removed.source->releaseResources();
    // `removed` deletes the voice here, outside the lock.
}

void SoundsPlayer::removeAllSources()
{
    for (auto& track : tracks)
        track->getAudioTrack().removeAllSources();

    std::vector<Voice> removed;
    {
        const juce::ScopedLock sl (renderLock);
        voices.swap (removed);
    }

    for (auto& voice : removed)
        if (auto* gesture = voice.gesture.get())
            gesture->forgetSource();
}

void SoundsPlayer::moveSourceToTrack (GestureAudioSource* voice, AudioTrackGraph* graph)
{
    const auto isOurs = std::any_of (tracks.begin(), tracks.end(), [graph] (const auto& t) { return t.get() == graph; });
    if (voice == nullptr || graph == nullptr || ! isOurs)
        return;

    // Off every track that holds it, whatever its gesture recorded: a saved track index may name
    // a track that no longer exists.
    for (auto& track : tracks)
        track->getAudioTrack().removeSource (voice);

    graph->getAudioTrack().addSource (voice);

    if (auto* gesture = getGestureOf (voice))
        gesture->setAssignedTrackIndex (graph->getTrackNumber());
}

GestureAudioSource* SoundsPlayer::getSource (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumSources()) ? voices[(size_t) index].source.get() : nullptr;
}

Gesture* SoundsPlayer::getGestureOf (const GestureAudioSource* voice) const
{
    const auto found = findVoice (voice);
    return found != voices.end() ? found->gesture.get() : nullptr;
}

bool SoundsPlayer::containsSource (const GestureAudioSource* voice) const
{
    return findVoice (voice) != voices.end();
}

//==============================================================================
AudioTrackGraph* SoundsPlayer::addTrack (int trackNumber)
{
    auto graph = std::make_unique<AudioTrackGraph> (formatManager, trackNumber);
    auto* added = graph.get();
    appendUnderRenderLock (tracks, std::move (graph));
    mixGraph.addInput (&added->getAudioTrack());
    return added;
}

AudioTrackGraph* SoundsPlayer::getTrackGraph (int trackNumber) const noexcept
{
    for (const auto& track : tracks)
        if (track->getTrackNumber() == trackNumber)
            return track.get();

    return nullptr;
}

AudioTrackGraph* SoundsPlayer::getTrack (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumTracks()) ? tracks[(size_t) index].get() : nullptr;
}
