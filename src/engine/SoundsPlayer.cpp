#include "engine/SoundsPlayer.h"

#include "app/AppServices.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "document/Gesture.h"
#include "tracks/MessageThreadCheck.h"
#include "tracks/RenderLock.h"

#include <cmath>

namespace
{
    constexpr double fadeInSeconds = 0.001;
}

SoundsPlayer::SoundsPlayer (juce::AudioDeviceManager& dm, juce::AudioPluginFormatManager& fm)
    : deviceManager (dm), formatManager (fm), helperTone (std::make_unique<HelperTone>())
{
    loadKnownPluginList();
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
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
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

    playStateListeners.call ([newState] (PlayStateListener& l) { l.playStateChanged (newState); });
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

void SoundsPlayer::setPlayPosition (juce::int64 samples) noexcept
{
    playPosition = samples;

    // Playback advances the position by itself; a move made on the message thread is told.
    if (juce::MessageManager::existsAndIsCurrentThread())
        playStateListeners.call ([] (PlayStateListener& l) { l.playPositionMoved(); });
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
    const int newState = isPlaying() ? playingWithTone : toneOnly;
    playState = newState;
    playStateListeners.call ([newState] (PlayStateListener& l) { l.playStateChanged (newState); });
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
    if (auto* settings = AppServices::userSettings())
        if (auto saved = settings->getXmlValue ("pluginList"))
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
            // The application's own commands (Quit).
            if (auto* app = juce::JUCEApplication::getInstance())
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
