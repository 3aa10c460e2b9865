#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tracks/AudioTrack.h"

/** One track of the mixer: its number and its AudioTrack, the processor that mixes the gesture
    voices assigned to the track and runs the track's plug-in chain. The sound engine owns every
    track graph in its track list.

    A new track's chain is its audio input wired straight to its audio output, so the voices of
    the track reach the mix unchanged.
*/
class AudioTrackGraph
{
public:
    AudioTrackGraph (juce::AudioPluginFormatManager& formatManager, int trackNumber);
    ~AudioTrackGraph();

    AudioTrack& getAudioTrack() noexcept { return track; }
    int getTrackNumber() const noexcept { return trackNumber; }

private:
    juce::AudioPluginFormatManager& formatManager;
    const int trackNumber;
    AudioTrack track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackGraph)
};
