#include "engine/SoundsPlayer.h"

#include "app/ScribtoneApp.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "document/AudioMediator.h"
#include "document/Gesture.h"
#include "engine/AudioExportFile.h"
#include "tracks/RenderLock.h"

#include <cmath>

namespace
{
    constexpr double fadeInSeconds = 0.001;

    // Rendering without an audio device (an export on a machine without a sound card).
    constexpr double offlineSampleRate = 48000.0;
    constexpr int offlineBlockSize = 512;

    // A voice's span in the schedule is this much wider at either end than its gesture's, so
    // that no rounding of the local time can leave out a voice that is in its span.
    constexpr double scheduleMargin = 1.0e-6;
}

SoundsPlayer::SoundsPlayer (juce::AudioDeviceManager& dm, juce::AudioPluginFormatManager& fm)
    : deviceManager (dm), formatManager (fm), helperTone (std::make_unique<HelperTone>())
{
    loadKnownPluginList();

    if (auto* hub = ScribtoneApp::getAudioMediator())
        setParameterCurves (&hub->getParamEditors(), &hub->getParamEditorsLock());
}

SoundsPlayer::~SoundsPlayer()
{
    cancelPendingUpdate();
    mixGraph.removeAllInputs();

    // The gestures outlive the engine at shutdown: they must not reach for their deleted voices.
    for (auto& voice : voices)
        if (auto* gesture = voice->gesture.get())
            gesture->forgetSource();
}

void SoundsPlayer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    // Preparing allocates, so it happens outside the render's lock. That is safe because no
    // block renders the mix, the tone or the voices meanwhile: the device prepares before its
    // first block, and an export prepares while the device's blocks are held out (silence).
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
    mixGraph.prepareToPlay (newSampleRate, samplesPerBlockExpected);
    helperTone->prepareToPlay (samplesPerBlockExpected, newSampleRate);

    for (auto& voice : voices)
        voice->source->prepareToPlay (samplesPerBlockExpected, newSampleRate);

    juce::AudioBuffer<float> preparedMix (2, juce::jmax (0, samplesPerBlockExpected));
    {
        const render_lock::ScopedEditLock sl (renderLock);
        std::swap (mixBuffer, preparedMix);
    }
    // `preparedMix` holds the old buffer, freed here.
}

void SoundsPlayer::releaseResources()
{
    helperTone->releaseResources();
    mixGraph.releaseResources();
}

void SoundsPlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const render_lock::ScopedRenderLock sl (renderLock);

    // An export renders on the message thread; the device hears silence until the file is written.
    if (playState.load() == exporting)
    {
        block.clearActiveBufferRegion();
        return;
    }

    renderBlock (block);
}

void SoundsPlayer::renderBlock (const juce::AudioSourceChannelInfo& block)
{
    if (block.buffer == nullptr || block.numSamples <= 0)
        return;

    block.clearActiveBufferRegion();
    const auto state = playState.load();

    if (state == toneOnly || state == playingWithTone)
        helperTone->getNextAudioBlock (block);

    const auto rate = sampleRate.load();
    const auto pieceLength = mixBuffer.getNumSamples();

    if (state == stopped || state == toneOnly || rate <= 0.0 || pieceLength == 0)
    {
        previousState = state;
        return;
    }

    const auto advances = state == playing || state == exporting || state == playingWithTone;

    for (int done = 0; done < block.numSamples; done += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, block.numSamples - done);
        const auto time = (double) playPosition.load() / rate;

        collectVoicesAt (time);
        handOverToVoices (time);
        applyParameterCurves (time);
        assignVoicesToTracks();
        mixInto (*block.buffer, block.startSample + done, length, state != playingWithTone);
        clearTrackSchedules();

        if (advances)
            playPosition.fetch_add (length);
    }

    if (state == playing && previousState != playing)
        fadeIn (block);

    previousState = state;
}

void SoundsPlayer::collectVoicesAt (double time) noexcept
{
    // The voices this piece renders: those that sounded in the last one (which may have just
    // stopped, and fade out now), and those whose span holds the time. Each once.
    const auto stamp = ++visitCount;
    visitedVoices.clear();

    const auto visit = [this, stamp] (Voice* voice)
    {
        if (voice->visit != stamp)
        {
            voice->visit = stamp;
            visitedVoices.push_back (voice);
        }
    };

    for (auto* voice : soundingVoices)
        visit (voice);

    if (schedule != nullptr)
        schedule->forEachAt (time, [&visit] (void* item) { visit (static_cast<Voice*> (item)); });

    for (const auto& entry : pendingVoices)
        if (entry.start <= time && time <= entry.end)
            visit (static_cast<Voice*> (entry.item));

    soundingVoices.clear();
}

void SoundsPlayer::assignVoicesToTracks() noexcept
{
    // Each track's mixer renders its own share of the visited voices, and no other voice.
    trackVoices.clear();

    for (auto& track : tracks)
    {
        const auto first = trackVoices.size();

        for (auto* voice : visitedVoices)
            if (voice->track == track.get())
                trackVoices.push_back (voice->source.get());

        track->getAudioTrack().setBlockSchedule (trackVoices.data() + first, (int) (trackVoices.size() - first));
    }
}

void SoundsPlayer::clearTrackSchedules() noexcept
{
    for (auto& track : tracks)
        track->getAudioTrack().setBlockSchedule (nullptr, 0);
}

void SoundsPlayer::handOverToVoices (double time) noexcept
{
    // The divisor is never below 1: a voice can render before the document recounts.
    const auto scale = (muted.load() ? 0.0f : 1.0f) / (float) juce::jmax (1, polyphony.load());

    for (auto* voice : visitedVoices)
    {
        // The voice reads nothing of its gesture: it gets the length with the other values here,
        // under the render's lock, which the gesture's removal takes before it is destroyed.
        const auto* gesture = voice->gesture.get();
        if (gesture == nullptr)
        {
            voice->source->setCueLength (0.0);
            continue;
        }

        // A gesture without length, with a time that is not a number, or without its curves
        // (which matters only inside the span) is outside its span.
        const auto length = gesture->getCueLength();
        auto localTime = length > 0.0 ? (time - gesture->getCueTime()) / length : -1.0;
        if (! std::isfinite (localTime))
            localTime = -1.0;

        double pitch = 0.0, amplitude = 0.0;
        if (! gesture->getCurvesAt (localTime, pitch, amplitude) && localTime >= 0.0 && localTime <= 1.0)
        {
            localTime = -1.0;
            gesture->getCurvesAt (localTime, pitch, amplitude);
        }

        voice->source->setCueLength (length);
        voice->source->setHandOver (pitch, amplitude * scale, localTime);

        // In its span it is visited again in the next piece, so that it can fade out.
        if (localTime >= 0.0 && localTime <= 1.0)
            soundingVoices.push_back (voice);
    }
}

void SoundsPlayer::applyParameterCurves (double time) noexcept
{
    if (parameterCurves == nullptr || parameterCurvesLock == nullptr)
        return;

    // The document changes its curve list only by swapping in one built beforehand.
    const render_lock::ScopedRenderLock sl (*parameterCurvesLock);

    for (auto* curve : *parameterCurves)
    {
        const auto& address = curve->getAddress();

        // The first track with the curve's number; a curve naming no track or node does nothing.
        if (auto* track = getTrackGraph (address.trackNumber))
            track->setParameterForRender (address.nodeId, address.parameterIndex, (float) curve->getValueAt (time));
    }
}

void SoundsPlayer::mixInto (juce::AudioBuffer<float>& block, int startSample, int numSamples, bool blockIsSilent)
{
    // A stereo block that holds nothing yet takes the mix itself (adding it to silence would
    // give the very same samples). Only a cleared block may be handed over: the mix graph leaves
    // a block untouched when no track is in the mix.
    if (blockIsSilent && block.getNumChannels() == 2)
    {
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, startSample, numSamples);
        mixGraph.processBlock (piece, noMidi);
        return;
    }

    // Otherwise a view of the mix buffer as long as this piece, cleared for the same reason.
    juce::AudioBuffer<float> mix (mixBuffer.getArrayOfWritePointers(), mixBuffer.getNumChannels(), numSamples);
    mix.clear();
    mixGraph.processBlock (mix, noMidi);

    if (! mix.hasBeenCleared())
        AudioTrack::addStereoOnto (block, startSample, mix, numSamples);
}

void SoundsPlayer::fadeIn (const juce::AudioSourceChannelInfo& block) const
{
    const auto rampLength = juce::jmin (block.numSamples, juce::jmax (1, juce::roundToInt (sampleRate.load() * fadeInSeconds)));

    for (int channel = 0; channel < block.buffer->getNumChannels(); ++channel)
        block.buffer->applyGainRamp (channel, block.startSample, rampLength, 0.0f, 1.0f);
}

//==============================================================================
void SoundsPlayer::setPlayState (int newState)
{
    playState = newState;

    if (newState == stopped)
    {
        // A block that read the previous state may still be rendering: once it has finished,
        // every later block sees the stop and leaves the mix alone, so the plug-ins are reset
        // without the render's lock and nothing renders into them after their reset.
        {
            const render_lock::ScopedEditLock sl (renderLock);
        }
        mixGraph.reset();
        resetVoices (false);
    }
    else if (newState == playing)
    {
        resetVoices (true);
    }
}

void SoundsPlayer::stopAndRewind (int seconds)
{
    setPlayState (stopped);
    setPlayTimeSeconds (juce::jmax (0, seconds));
}

bool SoundsPlayer::isPlaying() const noexcept
{
    const auto state = getPlayState();
    return state == playing || state == playingWithTone;
}

double SoundsPlayer::getPlayTimeSeconds() const noexcept
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? (double) getPlayPosition() / rate : 0.0;
}

void SoundsPlayer::setPlayTimeSeconds (double seconds) noexcept
{
    // Far beyond any piece, but inside what the position can hold.
    constexpr double furthest = 1.0e15;

    if (std::isfinite (seconds))
        setPlayPosition ((juce::int64) juce::jlimit (-furthest, furthest, seconds * getSampleRate()));
}

void SoundsPlayer::getGesturesTimeRange (double& start, double& end) const
{
    start = end = 0.0;
    bool first = true;

    for (const auto& voice : voices)
    {
        if (const auto* gesture = voice->gesture.get())
        {
            const auto cue = gesture->getCueTime();
            const auto last = cue + juce::jmax (0.0, gesture->getCueLength());
            start = first ? cue : juce::jmin (start, cue);
            end = first ? last : juce::jmax (end, last);
            first = false;
        }
    }
}

void SoundsPlayer::resetVoices (bool startAfresh)
{
    // Requests that each voice applies at the start of its next block.
    for (auto& voice : voices)
    {
        if (startAfresh)
            voice->source->resetPlayback();
        else
            voice->source->clearFade();
    }
}

//==============================================================================
void SoundsPlayer::startHelperTone (double frequency, double level)
{
    helperTone->start (frequency, (float) level);
    playState = isPlaying() ? playingWithTone : toneOnly;
}

void SoundsPlayer::stopHelperTone()
{
    helperTone->stop();
}

void SoundsPlayer::setHelperToneFrequency (double frequency)
{
    helperTone->setFrequency (frequency);
}

//==============================================================================
void SoundsPlayer::setInternalPluginDescriptions (const juce::Array<juce::PluginDescription>& descriptions)
{
    internalPluginDescriptions = descriptions;

    for (const auto& description : descriptions)
        knownPlugins.addType (description);
}

void SoundsPlayer::loadKnownPluginList()
{
    if (ScribtoneApp::getApp() != nullptr)
        if (auto* settings = ScribtoneApp::getAppProperties().getUserSettings())
            if (auto saved = juce::parseXML (settings->getValue ("pluginList")))
                knownPlugins.recreateFromXml (*saved);

    for (const auto& description : internalPluginDescriptions)
        knownPlugins.addType (description);
}

void SoundsPlayer::setParameterCurves (const juce::OwnedArray<ParamEnvelopeEditor>* curves, const juce::CriticalSection* curvesLock)
{
    const render_lock::ScopedEditLock sl (renderLock);
    parameterCurves = curves;
    parameterCurvesLock = curvesLock;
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
    auto graph = std::make_unique<AudioTrackGraph> (formatManager, trackNumber, &knownPlugins);
    auto* added = graph.get();
    appendUnderRenderLock (tracks, std::move (graph));
    mixGraph.addInput (&added->getAudioTrack());
    return added;
}

void SoundsPlayer::removeTrack (AudioTrackGraph* graph)
{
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

//==============================================================================
juce::Result SoundsPlayer::renderToFile (const juce::File& file, float startSeconds)
{
    setPlayState (exporting);

    // Waits for the device's block in flight; every later device block sees the export and
    // stays silent.
    {
        const render_lock::ScopedEditLock sl (renderLock);
    }

    const auto finishWith = [this] (juce::Result result)
    {
        setPlayState (stopped);
        return result;
    };

    // A sample gesture is silent until its analysis is done, and the busy message thread could
    // not finish it: the file would lack sounds that playback has.
    if (hasSoundsBeingAnalysed())
        return finishWith (juce::Result::fail (TRANS ("Some sounds are still being analysed. Export again once they are ready.")));

    // Without a device (or before one has prepared the engine) the export has its own rate.
    const auto unprepared = getSampleRate() <= 0.0 || getBlockSize() <= 0;
    const auto offline = deviceManager.getCurrentAudioDevice() == nullptr;

    if (unprepared || (offline && (getSampleRate() != offlineSampleRate || getBlockSize() != offlineBlockSize)))
        prepareToPlay (offlineBlockSize, offlineSampleRate);

    const auto rate = getSampleRate();
    const auto block = getBlockSize();
    updateSchedule();

    AudioExportFile output (file, rate, &exportQueue);
    if (output.getStatus().failed())
        return finishWith (output.getStatus());

    double start = 0.0, end = 0.0;
    getGesturesTimeRange (start, end);

    // The same piece gives the same file: voices start afresh, the plug-ins start from the
    // parameter values of the first block.
    const auto startTime = std::isfinite (startSeconds) ? juce::jmax (0.0, (double) startSeconds) : 0.0;
    resetVoices (true);
    setPlayTimeSeconds (startTime);
    {
        const render_lock::ScopedEditLock sl (renderLock);
        applyParameterCurves (startTime);
    }
    mixGraph.reset();

    juce::AudioBuffer<float> buffer (2, block);
    bool written = true;

    while (written && end * rate > (double) getPlayPosition())
    {
        {
            const render_lock::ScopedEditLock sl (renderLock);
            renderBlock ({ &buffer, 0, block });
        }

        written = output.write (buffer, block);
    }

    setPlayState (stopped);
    sendChangeMessage();

    return output.finish();
}

bool SoundsPlayer::hasSoundsBeingAnalysed() const
{
    for (const auto& voice : voices)
    {
        if (voice->gesture.get() == nullptr)
            continue;

        if (const auto sample = voice->source->getAudioMosaic())
        {
            const auto state = sample->getAnalysisState();
            if (state != AudioMosaic::Analysed && state != AudioMosaic::Failed)
                return true;
        }
    }

    return false;
}

//==============================================================================
void SoundsPlayer::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ playCommand, stopCommand, returnCommand, recordCommand, muteCommand });
}

void SoundsPlayer::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const juce::String category ("play");

    switch (commandID)
    {
        case playCommand:
            result.setInfo (TRANS ("Play"), "Start playback", category, 0);
            result.addDefaultKeypress (juce::KeyPress::spaceKey, juce::ModifierKeys::noModifiers);
            break;

        case stopCommand:
            result.setInfo (TRANS ("Stop"), "Stop playback", category, 0);
            break;

        case returnCommand:
            result.setInfo ("Return", "Set playhead to start", category, 0);
            result.addDefaultKeypress (juce::KeyPress::returnKey, juce::ModifierKeys::noModifiers);
            break;

        case recordCommand:
            result.setInfo (TRANS ("Record"), "Start recording", category, 0);
            result.addDefaultKeypress ('r', juce::ModifierKeys::noModifiers);
            break;

        case muteCommand:
            result.setInfo ("'M' Key' pressed", "Mute Audio", category, 0);
            result.addDefaultKeypress ('m', juce::ModifierKeys::noModifiers);
            break;

        default:
            if (auto* app = ScribtoneApp::getApp())
                app->getCommandInfo (commandID, result);
            break;
    }
}

bool SoundsPlayer::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case playCommand:
            // The key toggles; the menu item and the button always start playing afresh.
            if (info.invocationMethod == InvocationInfo::fromKeyPress && isPlaying())
                setPlayState (stopped);
            else
                setPlayState (playing);
            break;

        case stopCommand:    setPlayState (stopped); break;
        case returnCommand:  setPlayPosition (0); break;
        case muteCommand:    setMuted (! isMuted()); break;

        case recordCommand:
            if (onRecordCommand != nullptr)
                onRecordCommand();
            break;

        default:
            break;
    }

    return true;
}
