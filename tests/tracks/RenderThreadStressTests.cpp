// The message thread adds, moves and removes voices and tracks while another thread renders
// the mix without pause. Nothing may be read half-changed or after deletion: run under a
// sanitizer (scripts/test does, with ThreadSanitizer) this shows races and use-after-free.
#include <gtest/gtest.h>

#include "engine/AudioMeasures.h"
#include "support/RenderThread.h"
#include "engine/GestureAudioSource.h"
#include "tracks/AudioTrack.h"
#include "tracks/MixTableAudio.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
constexpr double stressRate = 48000.0;
constexpr int stressBlockSize = 256;

struct PlacedVoice
{
    std::unique_ptr<GestureAudioSource> voice;
    AudioTrack* track;
};

std::unique_ptr<AudioTrack> makeTrack (MixTableAudio& mix)
{
    auto track = std::make_unique<AudioTrack>();
    wireTrack (*track);
    mix.addInput (track.get());
    return track;
}
} // namespace

TEST (RenderThreadStress, VoicesAndTracksChangeWhileTheMixRenders)
{
    MixTableAudio mix;
    mix.prepareToPlay (stressRate, stressBlockSize);

    std::vector<std::unique_ptr<AudioTrack>> tracks;
    tracks.push_back (makeTrack (mix));
    tracks.push_back (makeTrack (mix));

    juce::MidiBuffer midi;
    RenderThread renderer (stressBlockSize, [&] (juce::AudioBuffer<float>& block) { mix.processBlock (block, midi); });

    juce::Random random (1234);
    std::vector<PlacedVoice> voices;
    const char* files[] = { "Basic\\Sine.txt", "Basic\\Saw.txt", "Basic\\Square.txt", "Basic\\Expr.txt" };
    const auto anyTrack = [&] { return tracks[(size_t) random.nextInt ((int) tracks.size())].get(); };

    for (int step = 0; step < 3000; ++step)
    {
        const auto action = random.nextInt (100);

        if (action < 35 || voices.empty())
        {
            auto voice = std::make_unique<GestureAudioSource> ("BasicOscillator", files[random.nextInt (4)], "sin(x)*0.5+sin(2*x)*0.25");
            voice->setCueLength (1.0);
            voice->setHandOver (40.0 + random.nextInt (60), 0.5, random.nextDouble() * 1.2 - 0.1);
            auto* track = anyTrack();
            track->addSource (voice.get());
            voices.push_back ({ std::move (voice), track });
        }
        else if (action < 60)
        {
            auto& placed = voices[(size_t) random.nextInt ((int) voices.size())];
            placed.track->removeSource (placed.voice.get());
            placed.track = anyTrack();
            placed.track->addSource (placed.voice.get());
        }
        else if (action < 85)
        {
            const auto index = (size_t) random.nextInt ((int) voices.size());
            voices[index].track->removeSource (voices[index].voice.get());
            voices.erase (voices.begin() + (long) index);  // deleted right after its removal
        }
        else if (action < 97)
        {
            for (auto& placed : voices)
            {
                placed.voice->setHandOver (40.0 + random.nextInt (60), random.nextDouble(), random.nextDouble() * 1.2 - 0.1);
                if (random.nextInt (10) == 0)
                    placed.voice->resetPlayback();
            }
        }
        else if (action < 99)
        {
            tracks.push_back (makeTrack (mix));
        }
        else if (tracks.size() > 1)
        {
            // Take every track out of the mix, delete one with its voices, put the others back.
            mix.removeAllInputs();
            auto* doomed = tracks.back().get();
            tracks.pop_back();  // the track lets go of its voices, which are deleted after it

            for (auto it = voices.begin(); it != voices.end();)
                it = it->track == doomed ? voices.erase (it) : it + 1;

            for (auto& track : tracks)
                mix.addInput (track.get());
        }
    }

    renderer.stop();

    EXPECT_GT (renderer.getBlocks(), 0);
    EXPECT_EQ (renderer.getBadBlocks(), 0);

    for (auto& placed : voices)
        placed.track->removeSource (placed.voice.get());
}
