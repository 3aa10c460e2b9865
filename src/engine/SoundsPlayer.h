#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/GestureAudioSource.h"
#include "engine/HelperTone.h"
#include "engine/PlayStateListener.h"
#include "engine/VoiceSchedule.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/MixTableAudio.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Gesture;
class ParamEnvelopeEditor;

/** The sound engine: transport, voices, track graphs and the mix graph. The application creates
    it once, after the document hub, and deletes it before the hub.

    Every block it turns the document into sound: it hands each voice its gesture's pitch,
    amplitude and local time at the play time, sets the plug-in parameters that follow a curve,
    and lets the mix graph render every track through its plug-in chain. It answers the play
    commands (400 to 404, category "play") and renders the piece into audio files.

    The transport state, play position, polyphony and mute flag are shared with the audio thread
    and are atomics; voice resets and the helper tone's commands are requests the render applies
    at the start of its next block.

    The engine owns one voice per gesture and one track graph per track. The message thread adds
    and removes them while the audio thread renders: the render holds getRenderLock() for a whole
    block, and every change of the voice or track lists is made under that lock without
    allocating or deleting there (lists are grown before, and what is removed is deleted after).
    A change waits for the block in flight without queueing on the lock (render_lock), so that
    the next block never waits for an editing thread that is not running. Once a removal has
    returned, no block touches what was removed. Adding, moving and removing a voice take
    constant time (amortised), whatever the number of voices.

    A block costs what sounds in it, not what the piece holds: the voices are kept in a schedule
    by cue time (VoiceSchedule), built on the message thread and handed over as the lists are,
    and a block renders only the voices whose gesture spans its time, plus, for one more block,
    those that have just stopped (their fade-out). Voices added or retimed since the schedule
    was built wait in a short list that every block also looks at, until the schedule is built
    again (soon after, on the message thread, or at once when that list grows long).
*/
class SoundsPlayer : public juce::AudioSource,
                     public juce::ApplicationCommandTarget,
                     public juce::ChangeBroadcaster,
                     private juce::AsyncUpdater
{
public:
    /** The play commands. */
    enum CommandIDs
    {
        playCommand = 400,
        stopCommand = 401,
        returnCommand = 402,
        recordCommand = 403,
        muteCommand = 404
    };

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
    /** Stores the rate and block size and prepares the mix graph, the helper tone and every
        voice with them, without the render's lock. Not while a block renders the piece: the
        device calls it before its first block, an export while the device hears silence. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Renders one device block (audio thread): nothing in state 0, the helper tone alone in
        state 3, otherwise every voice at the play time through its track's chain, the mix added
        once onto the block (over the helper tone in state 5). Playing after another state fades
        in over 1 ms. Blocks longer than the prepared size are rendered in pieces of that size.
        While an export runs, the device gets silence. Allocates nothing.
    */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    /** The device rate last given to prepareToPlay; 0 before the first preparation. */
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBlockSize() const noexcept { return blockSize.load(); }

    //==============================================================================
    // Transport (message thread)

    int getPlayState() const noexcept { return playState.load(); }

    /** Sets the transport state; stopping (0) also waits for the block in flight, then resets the
        mix graph and drops every voice's fade; playing (2) starts every voice afresh. */
    void setPlayState (int newState);

    /** Stops, resets the mix graph and the voices' fades, and puts the play position at
        `seconds` (0 for anything negative). */
    void stopAndRewind (int seconds);

    /** States 2 and 5. */
    bool isPlaying() const noexcept;
    bool isExporting() const noexcept { return getPlayState() == exporting; }

    /** Listeners told of every change of the transport state (message thread). */
    void addPlayStateListener (PlayStateListener* listener)      { playStateListeners.add (listener); }
    void removePlayStateListener (PlayStateListener* listener)   { playStateListeners.remove (listener); }

    juce::int64 getPlayPosition() const noexcept { return playPosition.load(); }
    void setPlayPosition (juce::int64 samples) noexcept;

    /** The play position in seconds; 0 while there is no sample rate. */
    double getPlayTimeSeconds() const noexcept;
    void setPlayTimeSeconds (double seconds) noexcept;

    /** The earliest start and latest end (cue time + cue length) of the gestures that have a
        voice; both 0 without gestures. */
    void getGesturesTimeRange (double& start, double& end) const;

    bool isMuted() const noexcept { return muted.load(); }
    void setMuted (bool shouldBeMuted) noexcept { muted = shouldBeMuted; }

    /** The number of gestures that sound at once, by which every voice's level is divided; never
        below 1.
    */
    int getPolyphony() const noexcept { return polyphony.load(); }
    void setPolyphony (int count) noexcept { polyphony = juce::jmax (1, count); }

    //==============================================================================
    // The helper tone that sounds the pen's pitch (message thread)

    /** Starts the tone at `frequency` Hz and `level` from its attack; the transport goes to 5
        while playing, else to 3. */
    void startHelperTone (double frequency, double level);

    /** Releases the tone; the transport state stays. */
    void stopHelperTone();
    void setHelperToneFrequency (double frequency);

    //==============================================================================
    // Plug-ins (message thread)

    /** The built-in processors that a track's chain can hold, copied in at start-up; they join
        the known plug-in list. */
    void setInternalPluginDescriptions (const juce::Array<juce::PluginDescription>& descriptions);
    const juce::Array<juce::PluginDescription>& getInternalPluginDescriptions() const noexcept { return internalPluginDescriptions; }

    /** Rebuilds the known plug-in list from the user setting "pluginList" (when an application
        runs), then adds the built-in types. */
    void loadKnownPluginList();
    juce::KnownPluginList& getKnownPluginList() noexcept { return knownPlugins; }

    /** The document's parameter curves and the lock held while that list changes. The render
        reads them every block; none until the application hands over its document hub's at start-up. */
    void setParameterCurves (const juce::OwnedArray<ParamEnvelopeEditor>* curves, const juce::CriticalSection* curvesLock);

    //==============================================================================
    /** Renders the piece from `startSeconds` to the end of its last gesture into `file`, in the
        format its extension names (".wav", ".aif", ".ogg"...), 2 channels, 24 bits, faster than
        real time, on the calling (message) thread. The device hears silence meanwhile. With no
        audio device the piece renders at 48000 Hz in blocks of 512. The file is written beside
        the target and replaces it only once complete: a failure (no format for the extension,
        no writer, a write error, sounds still being analysed) leaves an existing file as it was
        and is returned for the caller to show. Ends stopped, with a change message.
    */
    juce::Result renderToFile (const juce::File& file, float startSeconds);

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

    /** What the Record command (403) does; the main content sets it to start or end a take. */
    std::function<void()> onRecordCommand;

    //==============================================================================
    // Gesture voices (message thread)

    /** Prepares a gesture's voice with the engine's block size and rate and takes ownership of
        it, on `track` when that is one of the engine's, else on no track yet. `gesture` is the
        gesture it plays (null for none).
    */
    void addSource (GestureAudioSource* voice, Gesture* gesture, AudioTrackGraph* track = nullptr);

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

    /** Tells the engine that the gesture of this voice has a new cue time or length, so that the
        schedule finds it at its new place. Message thread; constant time. */
    void updateSourceTiming (GestureAudioSource* voice);

    /** Builds the schedule now from every voice's place, when anything changed since it was last
        built (it is otherwise rebuilt soon after a change, on the message thread). */
    void updateSchedule();

    /** While one lives, voices added or moved wait in the pending list, and the schedule is built
        once, when the last one ends: a document of thousands of gestures opens without being
        scheduled over and over. A null engine is allowed. */
    class ScopedScheduleHold
    {
    public:
        explicit ScopedScheduleHold (SoundsPlayer* engine) : player (engine) { if (player != nullptr) ++player->scheduleHolds; }
        ~ScopedScheduleHold();

    private:
        SoundsPlayer* const player;
        JUCE_DECLARE_NON_COPYABLE (ScopedScheduleHold)
    };

    //==============================================================================
    // Tracks (message thread)

    /** A new track graph for that track number, appended to the track list and to the mix. */
    AudioTrackGraph* addTrack (int trackNumber);

    /** Takes the graph out of the mix and the track list and deletes it once no block can reach
        it; its voices stay with the engine, on no track. A graph the engine does not hold is
        left alone. */
    void removeTrack (AudioTrackGraph* graph);

    /** Empties the mix graph's inputs; the track graphs stay. */
    void removeAllTracksFromMix();

    /** The first track graph with that number, or null. */
    AudioTrackGraph* getTrackGraph (int trackNumber) const noexcept;

    int getNumTracks() const noexcept { return (int) tracks.size(); }
    AudioTrackGraph* getTrack (int index) const noexcept;

    MixTableAudio& getMixGraph() noexcept { return mixGraph; }

    /** Held by the render for a whole block, and briefly by every change of the lists; a change
        takes it with render_lock::ScopedEditLock. */
    const juce::CriticalSection& getRenderLock() const noexcept { return renderLock; }

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    struct Voice
    {
        std::unique_ptr<GestureAudioSource> source;
        juce::WeakReference<Gesture> gesture;

        // Changed under the render lock, read by the render: the track whose mixer plays it.
        AudioTrackGraph* track = nullptr;
        int pendingPosition = -1;   // in `pendingVoices`, or -1

        // Message thread only: where the voice is in the list and the schedule, and the span it
        // was scheduled with.
        size_t listPosition = 0;
        int schedulePosition = -1;
        double start = 0.0, end = -1.0;

        // Render only: the last pass that visited it.
        juce::uint32 visit = 0;
    };

    template <typename Item>
    void appendUnderRenderLock (std::vector<Item>& list, Item item);
    Voice* findVoice (const GestureAudioSource* voice) const;
    void ensureRenderCapacity (size_t voiceCount);
    void scheduleVoice (Voice& voice);
    void unscheduleVoice (Voice& voice) noexcept;
    void handleAsyncUpdate() override;

    // The render, with the render lock held.
    void renderBlock (const juce::AudioSourceChannelInfo& block);
    void collectVoicesAt (double time) noexcept;
    void assignVoicesToTracks() noexcept;
    void clearTrackSchedules() noexcept;
    void handOverToVoices (double time) noexcept;
    void applyParameterCurves (double time) noexcept;
    void mixInto (juce::AudioBuffer<float>& block, int startSample, int numSamples, bool blockIsSilent);
    void fadeIn (const juce::AudioSourceChannelInfo& block) const;

    void resetVoices (bool startAfresh);
    bool hasSoundsBeingAnalysed() const;

    juce::AudioDeviceManager& deviceManager;
    juce::AudioPluginFormatManager& formatManager;

    std::atomic<int> playState { stopped };
    juce::ListenerList<PlayStateListener> playStateListeners;
    std::atomic<juce::int64> playPosition { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<bool> muted { false };
    std::atomic<int> polyphony { 1 };

    juce::Array<juce::PluginDescription> internalPluginDescriptions;
    juce::KnownPluginList knownPlugins;

    const juce::OwnedArray<ParamEnvelopeEditor>* parameterCurves = nullptr;
    const juce::CriticalSection* parameterCurvesLock = nullptr;

    // The export's queue of samples waiting for the disk, kept from one export to the next.
    juce::AudioBuffer<float> exportQueue;

    // Owned by the render once prepared.
    int previousState = stopped;
    juce::AudioBuffer<float> mixBuffer;
    juce::MidiBuffer noMidi;
    std::unique_ptr<HelperTone> helperTone;

    // Destroyed in reverse: the mix lets go of the tracks, the tracks of the voices, then the
    // voices go.
    juce::CriticalSection renderLock;
    std::vector<std::unique_ptr<Voice>> voices;
    std::unordered_map<const GestureAudioSource*, Voice*> voicesBySource;   // message thread
    std::vector<std::unique_ptr<AudioTrackGraph>> tracks;
    MixTableAudio mixGraph;

    // The schedule and the voices not in it yet (changed under the render lock), and the render's
    // own lists, whose capacity always holds every voice, so the render never grows them.
    std::unique_ptr<VoiceSchedule> schedule;
    std::vector<VoiceSchedule::Entry> pendingVoices;
    std::vector<Voice*> soundingVoices, visitedVoices;
    std::vector<juce::AudioSource*> trackVoices;
    size_t renderCapacity = 0;
    juce::uint32 visitCount = 0;
    bool scheduleChanged = false;   // message thread
    int scheduleHolds = 0;          // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsPlayer)
};
