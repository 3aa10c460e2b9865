// The engine's voices, their schedule and its track lists, which the message thread changes while the audio thread renders.
#include "engine/SoundsPlayer.h"

#include "document/Gesture.h"
#include "tracks/MessageThreadCheck.h"
#include "tracks/RenderLock.h"

namespace
{
    // A voice's span in the schedule is this much wider at either end than its gesture's, so
    // that no rounding of the local time can leave out a voice that is in its span.
    constexpr double scheduleMargin = 1.0e-6;
}

template <typename Item>
void SoundsPlayer::appendUnderRenderLock (std::vector<Item>& list, Item item)
{
    if (list.size() == list.capacity())
    {
        // Grown outside the lock; only the moves, which allocate nothing, happen inside it.
        std::vector<Item> larger;
        larger.reserve (juce::jmax ((size_t) 8, list.size() * 2));
        {
            const render_lock::ScopedEditLock sl (renderLock);
            for (auto& existing : list)
                larger.push_back (std::move (existing));
            list.swap (larger);
        }
        // `larger` now holds the old storage, freed here.
    }

    const render_lock::ScopedEditLock sl (renderLock);
    list.push_back (std::move (item));
}

void SoundsPlayer::addSource (GestureAudioSource* voice, Gesture* gesture, AudioTrackGraph* track)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (voice == nullptr)
        return;

    // One lookup both refuses a voice already here and makes its entry.
    const auto [entry, isNew] = voicesBySource.try_emplace (voice, nullptr);
    if (! isNew)
        return;

    voice->prepareToPlay (getBlockSize(), getSampleRate());

    auto record = std::make_unique<Voice>();
    record->source.reset (voice);
    record->gesture = gesture;
    record->listPosition = voices.size();
    auto* added = record.get();

    ensureRenderCapacity (voices.size() + 1);
    appendUnderRenderLock (voices, std::move (record));
    entry->second = added;
    scheduleVoice (*added);

    // Straight onto its track: a new voice is on none, so there is nothing to take it off (a
    // document of thousands of gestures opens without a move for each).
    if (std::any_of (tracks.begin(), tracks.end(), [track] (const auto& t) { return t.get() == track; }))
    {
        track->getAudioTrack().addScheduledSource (voice);

        const render_lock::ScopedEditLock sl (renderLock);
        added->track = track;
    }
}

SoundsPlayer::Voice* SoundsPlayer::findVoice (const GestureAudioSource* voice) const
{
    const auto found = voicesBySource.find (voice);
    return found != voicesBySource.end() ? found->second : nullptr;
}

void SoundsPlayer::ensureRenderCapacity (size_t voiceCount)
{
    if (voiceCount <= renderCapacity)
        return;

    // Grown here, outside the lock; under it only pointers are copied and swapped.
    const auto capacity = juce::jmax ((size_t) 64, voiceCount * 2);
    std::vector<Voice*> sounding, visited;
    std::vector<juce::AudioSource*> perTrack;
    std::vector<VoiceSchedule::Entry> pending;
    sounding.reserve (capacity);
    visited.reserve (capacity);
    perTrack.reserve (capacity);
    pending.reserve (capacity);

    {
        const render_lock::ScopedEditLock sl (renderLock);
        sounding.assign (soundingVoices.begin(), soundingVoices.end());
        pending.assign (pendingVoices.begin(), pendingVoices.end());
        soundingVoices.swap (sounding);
        visitedVoices.swap (visited);
        trackVoices.swap (perTrack);
        pendingVoices.swap (pending);
    }

    renderCapacity = capacity;
    // The old, smaller lists are freed here.
}

void SoundsPlayer::scheduleVoice (Voice& voice)
{
    const auto* gesture = voice.gesture.get();
    const auto cue = gesture != nullptr ? gesture->getCueTime() : 0.0;
    const auto length = gesture != nullptr ? gesture->getCueLength() : -1.0;
    const auto start = cue - scheduleMargin;
    const auto end = length >= 0.0 ? cue + length + scheduleMargin : start - 1.0;

    if (voice.pendingPosition < 0 && voice.schedulePosition >= 0 && start == voice.start && end == voice.end)
        return;

    voice.start = start;
    voice.end = end;

    {
        // The schedule's entry is dropped and the voice waits in the pending list, at its new
        // place, until the schedule is built again.
        const render_lock::ScopedEditLock sl (renderLock);

        if (schedule != nullptr)
            schedule->retire (voice.schedulePosition);

        if (voice.pendingPosition >= 0)
        {
            pendingVoices[(size_t) voice.pendingPosition].start = start;
            pendingVoices[(size_t) voice.pendingPosition].end = end;
        }
        else
        {
            voice.pendingPosition = (int) pendingVoices.size();
            pendingVoices.push_back ({ start, end, &voice });
        }
    }

    voice.schedulePosition = -1;
    scheduleChanged = true;

    // A long pending list costs every block: the schedule is built at once, in time amortised
    // over the changes since the last build.
    if (scheduleHolds == 0 && pendingVoices.size() > 64 + voices.size() / 8)
        updateSchedule();
    else
        triggerAsyncUpdate();
}

void SoundsPlayer::unscheduleVoice (Voice& voice) noexcept
{
    // Under the render lock.
    if (schedule != nullptr)
        schedule->retire (voice.schedulePosition);

    if (voice.pendingPosition >= 0)
    {
        const auto position = (size_t) voice.pendingPosition;
        pendingVoices[position] = pendingVoices.back();
        pendingVoices.pop_back();

        if (position < pendingVoices.size())
            static_cast<Voice*> (pendingVoices[position].item)->pendingPosition = (int) position;
        voice.pendingPosition = -1;
    }

    const auto sounding = std::find (soundingVoices.begin(), soundingVoices.end(), &voice);
    if (sounding != soundingVoices.end())
    {
        *sounding = soundingVoices.back();
        soundingVoices.pop_back();
    }

    voice.schedulePosition = -1;
    voice.track = nullptr;
}

void SoundsPlayer::updateSourceTiming (GestureAudioSource* voice)
{
    if (auto* record = findVoice (voice))
        scheduleVoice (*record);
}

SoundsPlayer::ScopedScheduleHold::~ScopedScheduleHold()
{
    if (player != nullptr && --player->scheduleHolds == 0)
        player->updateSchedule();
}

void SoundsPlayer::updateSchedule()
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    if (! scheduleChanged)
        return;

    std::vector<VoiceSchedule::Entry> entries;
    entries.reserve (voices.size());
    for (auto& voice : voices)
        entries.push_back ({ voice->start, voice->end, voice.get() });

    auto built = std::make_unique<VoiceSchedule>();
    const auto positions = built->build (std::move (entries));

    {
        const render_lock::ScopedEditLock sl (renderLock);
        std::swap (schedule, built);

        for (const auto& entry : pendingVoices)
            static_cast<Voice*> (entry.item)->pendingPosition = -1;
        pendingVoices.clear();
    }

    for (size_t i = 0; i < voices.size(); ++i)
        voices[i]->schedulePosition = positions[i];

    scheduleChanged = false;
    cancelPendingUpdate();
    // `built` holds the old schedule, freed here.
}

void SoundsPlayer::handleAsyncUpdate()
{
    updateSchedule();
}

void SoundsPlayer::removeSource (GestureAudioSource* voice)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto* record = findVoice (voice);
    if (record == nullptr)
        return;

    std::unique_ptr<Voice> removed;
    {
        const render_lock::ScopedEditLock sl (renderLock);
        unscheduleVoice (*record);

        // The last voice takes its place in the list.
        const auto position = record->listPosition;
        removed = std::move (voices[position]);

        if (position + 1 < voices.size())
        {
            voices[position] = std::move (voices.back());
            voices[position]->listPosition = position;
        }

        voices.pop_back();
    }

    voicesBySource.erase (voice);

    // Out of the render's reach now; the tracks let go of it.
    for (auto& track : tracks)
        track->getAudioTrack().removeSource (voice);

    removed->source->releaseResources();
    // `removed` deletes the voice here, outside the lock.
}

void SoundsPlayer::removeAllSources()
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    std::vector<std::unique_ptr<Voice>> removed;
    std::unique_ptr<VoiceSchedule> oldSchedule;
    {
        const render_lock::ScopedEditLock sl (renderLock);
        voices.swap (removed);
        std::swap (schedule, oldSchedule);
        pendingVoices.clear();
        soundingVoices.clear();
    }

    voicesBySource.clear();
    scheduleChanged = false;

    for (auto& track : tracks)
        track->getAudioTrack().removeAllSources();

    for (auto& voice : removed)
        if (auto* gesture = voice->gesture.get())
            gesture->forgetSource();
}

void SoundsPlayer::moveSourceToTrack (GestureAudioSource* voice, AudioTrackGraph* graph)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    const auto isOurs = std::any_of (tracks.begin(), tracks.end(), [graph] (const auto& t) { return t.get() == graph; });
    auto* record = findVoice (voice);
    if (record == nullptr || graph == nullptr || ! isOurs)
        return;

    // Out of every block first: joining a track prepares the voice, which no block may render
    // meanwhile.
    {
        const render_lock::ScopedEditLock sl (renderLock);
        record->track = nullptr;
    }

    // Off every track that holds it, whatever its gesture recorded: a saved track index may name
    // a track that no longer exists.
    for (auto& track : tracks)
        track->getAudioTrack().removeSource (voice);

    graph->getAudioTrack().addScheduledSource (voice);

    {
        const render_lock::ScopedEditLock sl (renderLock);
        record->track = graph;
    }

    if (auto* gesture = record->gesture.get())
        gesture->setAssignedTrackIndex (graph->getTrackNumber());
}

GestureAudioSource* SoundsPlayer::getSource (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumSources()) ? voices[(size_t) index]->source.get() : nullptr;
}

Gesture* SoundsPlayer::getGestureOf (const GestureAudioSource* voice) const
{
    const auto* record = findVoice (voice);
    return record != nullptr ? record->gesture.get() : nullptr;
}

bool SoundsPlayer::containsSource (const GestureAudioSource* voice) const
{
    return findVoice (voice) != nullptr;
}

//==============================================================================
AudioTrackGraph* SoundsPlayer::addTrack (int trackNumber)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto graph = std::make_unique<AudioTrackGraph> (formatManager, trackNumber, &knownPlugins);
    auto* added = graph.get();
    appendUnderRenderLock (tracks, std::move (graph));
    mixGraph.addInput (&added->getAudioTrack());
    return added;
}

void SoundsPlayer::removeTrack (AudioTrackGraph* graph)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    const auto found = std::find_if (tracks.begin(), tracks.end(), [graph] (const auto& t) { return t.get() == graph; });
    if (graph == nullptr || found == tracks.end())
        return;

    mixGraph.removeInput (&graph->getAudioTrack());

    std::unique_ptr<AudioTrackGraph> removed;
    {
        const render_lock::ScopedEditLock sl (renderLock);
        removed = std::move (*found);
        tracks.erase (found);

        for (auto& voice : voices)
            if (voice->track == graph)
                voice->track = nullptr;
    }

    // `removed` goes here, out of every block's reach; its track lets go of its voices.
}

void SoundsPlayer::removeAllTracksFromMix()
{
    mixGraph.removeAllInputs();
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
