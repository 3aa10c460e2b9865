#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/GestureAudioSource.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/MixTableAudio.h"

#include <atomic>
#include <memory>
#include <vector>

class Gesture;

/** The sound engine: transport, voices, track graphs and the mix graph. The application creates
    it once, after the document hub, and deletes it before the hub.

    The transport state, play position and polyphony are shared with the audio thread and are
    atomics.

    The engine owns one voice per gesture and one track graph per track. The message thread adds
    and removes them while the audio thread renders: the render holds getRenderLock() for a whole
    block, and every change of the voice or track lists is made under that lock without
    allocating or deleting there (lists are grown before, and what is removed is deleted after).
    Once a removal has returned, no block touches what was removed.
*/
class SoundsPlayer : public juce::AudioSource,
                     public juce::ChangeBroadcaster
{
public:
    /** The transport states. */
    enum PlayState
    {
        stopped = 0,
        startMarkerHeld = 1,
        playing = 2,
        toneOnly = 3,
        exporting = 4,
        playingWithTone = 5
    };

    SoundsPlayer (juce::AudioDeviceManager& deviceManager, juce::AudioPluginFormatManager& formatManager);
    ~SoundsPlayer() override;

    //==============================================================================
    /** Stores the rate and block size and prepares the mix graph and every voice with them. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    /** The device rate last given to prepareToPlay; 0 before the first preparation. */
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBlockSize() const noexcept { return blockSize.load(); }

    int getPlayState() const noexcept { return playState.load(); }
    void setPlayState (int newState) noexcept { playState = newState; }

    juce::int64 getPlayPosition() const noexcept { return playPosition.load(); }
    void setPlayPosition (juce::int64 samples) noexcept { playPosition = samples; }

    bool isMuted() const noexcept { return muted.load(); }
    void setMuted (bool shouldBeMuted) noexcept { muted = shouldBeMuted; }

    /** The number of gestures that sound at once, by which every voice's level is divided; never
        below 1.
    */
    int getPolyphony() const noexcept { return polyphony.load(); }
    void setPolyphony (int count) noexcept { polyphony = juce::jmax (1, count); }

    /** The built-in processors that a track's chain can hold, copied in at start-up. */
    void setInternalPluginDescriptions (const juce::Array<juce::PluginDescription>& descriptions) { internalPluginDescriptions = descriptions; }
    const juce::Array<juce::PluginDescription>& getInternalPluginDescriptions() const noexcept { return internalPluginDescriptions; }

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

    //==============================================================================
    // Gesture voices (message thread)

    /** Prepares a gesture's voice with the engine's block size and rate and takes ownership of
        it, on no track yet. `gesture` is the gesture it plays (null for none).
    */
    void addSource (GestureAudioSource* voice, Gesture* gesture);

    /** Takes the voice out of every track and of the voice list, then releases and deletes it.
        A voice the engine does not hold is left alone.
    */
    void removeSource (GestureAudioSource* voice);

    /** Takes every voice out of every track and deletes it; their gestures are told. */
    void removeAllSources();

    /** Moves a voice onto `graph`'s track, off whichever track held it, and records the track's
        number in its gesture. Nothing happens for a graph that is not one of the engine's.
    */
    void moveSourceToTrack (GestureAudioSource* voice, AudioTrackGraph* graph);

    int getNumSources() const noexcept { return (int) voices.size(); }
    GestureAudioSource* getSource (int index) const noexcept;

    /** The gesture a voice plays, null once that gesture is gone (or for a voice not held). */
    Gesture* getGestureOf (const GestureAudioSource* voice) const;

    bool containsSource (const GestureAudioSource* voice) const;

    //==============================================================================
    // Tracks (message thread)

    /** A new track graph for that track number, appended to the track list and to the mix. */
    AudioTrackGraph* addTrack (int trackNumber);

    /** The first track graph with that number, or null. */
    AudioTrackGraph* getTrackGraph (int trackNumber) const noexcept;

    int getNumTracks() const noexcept { return (int) tracks.size(); }
    AudioTrackGraph* getTrack (int index) const noexcept;

    MixTableAudio& getMixGraph() noexcept { return mixGraph; }

    /** Held by the render for a whole block, and briefly by every change of the lists. */
    const juce::CriticalSection& getRenderLock() const noexcept { return renderLock; }

private:
    struct Voice
    {
        std::unique_ptr<GestureAudioSource> source;
        juce::WeakReference<Gesture> gesture;
    };

    template <typename Item>
    void appendUnderRenderLock (std::vector<Item>& list, Item item);
    std::vector<Voice>::const_iterator findVoice (const GestureAudioSource* voice) const;

    juce::AudioDeviceManager& deviceManager;
    juce::AudioPluginFormatManager& formatManager;

    std::atomic<int> playState { stopped };
    std::atomic<juce::int64> playPosition { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<bool> muted { false };
    std::atomic<int> polyphony { 1 };

    juce::Array<juce::PluginDescription> internalPluginDescriptions;

    // Destroyed in reverse: the mix lets go of the tracks, the tracks of the voices, then the
    // voices go.
    juce::CriticalSection renderLock;
    std::vector<Voice> voices;
    std::vector<std::unique_ptr<AudioTrackGraph>> tracks;
    MixTableAudio mixGraph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsPlayer)
};
