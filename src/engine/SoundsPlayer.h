#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The sound engine: transport, voices, track graphs and the mix graph. The application creates
    it once, after the document hub, and deletes it before the hub.

    The transport state, play position and polyphony are shared with the audio thread and are
    atomics.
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

private:
    juce::AudioDeviceManager& deviceManager;
    juce::AudioPluginFormatManager& formatManager;

    std::atomic<int> playState { stopped };
    std::atomic<juce::int64> playPosition { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<bool> muted { false };
    std::atomic<int> polyphony { 1 };

    juce::Array<juce::PluginDescription> internalPluginDescriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsPlayer)
};
