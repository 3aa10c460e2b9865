#include <gtest/gtest.h>

#include "engine/AllocationCounter.h"
#include "engine/AudioMeasures.h"
#include "engine/GestureAudioSource.h"
#include "engine/MosaicFixtures.h"
#include "support/Fixtures.h"
#include "support/RenderSettings.h"

#include <cmath>
#include <iostream>

using namespace audio_measures;
using namespace mosaic_fixtures;

namespace
{
/** A prepared sample voice playing one analysed sound over a gesture of `seconds`. */
struct SampleVoice
{
    SampleVoice (AudioMosaic::Ptr sound, double seconds, double deviceRate = 48000.0)
        : rate (deviceRate), length (seconds)
    {
        voice.prepareToPlay (renderBlockSize, rate);
        voice.setCueLength (seconds);
        voice.setAudioMosaic (sound);
    }

    /** One block at local time t into `block` (2 channels of renderBlockSize unless given). */
    void render (juce::AudioBuffer<float>& block, double t, double midics = 69.0, double amplitude = 1.0)
    {
        voice.setHandOver (midics, amplitude, t);
        voice.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
    }

    /** Channel 0 of the whole gesture, block after block, and each block's peak. */
    std::vector<float> renderGesture (double midics, std::vector<float>* blockPeaks = nullptr)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, renderBlockSize);
        const auto blocks = (int) (length * rate / renderBlockSize);

        for (int b = 0; b < blocks; ++b)
        {
            render (block, b * renderBlockSize / (length * rate), midics);
            const auto part = channelSamples (block, 0);
            out.insert (out.end(), part.begin(), part.end());
            if (blockPeaks != nullptr)
                blockPeaks->push_back (block.getMagnitude (0, renderBlockSize));
        }

        return out;
    }

    double rate, length;
    GestureAudioSource voice { "ResynthFromSampleV2", "sound.wav", {} };
};

double hertz (double midics)
{
    return 440.0 * std::pow (2.0, (midics - 69.0) / 12.0);
}

double centsFromMidics (double frequency, double midics)
{
    return centsFrom (frequency, hertz (midics));
}

/** A recorded note of tests/fixtures/notes (44.1 kHz, mono), scaled by `gainDecibels`. */
juce::AudioBuffer<float> recordedNote (const juce::String& name, float gainDecibels = 0.0f)
{
    auto reader = readerOf (fixtureFile ("notes").getChildFile (name + ".flac"));
    juce::AudioBuffer<float> note (1, reader != nullptr ? (int) reader->lengthInSamples : 0);
    if (reader != nullptr)
        reader->read (&note, 0, note.getNumSamples(), 0, true, false);
    note.applyGain (juce::Decibels::decibelsToGain (gainDecibels));
    return note;
}
} // namespace

TEST (ResynthesisVoice, IsSilentUntilItsSampleIsAnalysed)
{
    AudioMosaic::Ptr loaded (new AudioMosaic ("tone", makeSound (48000.0, 1.0, sine (220.0)), 48000.0));

    for (auto sound : { AudioMosaic::Ptr(), loaded })
    {
        SampleVoice rig (sound, 1.0);
        juce::AudioBuffer<float> block (2, renderBlockSize);

        for (const auto t : { 0.0, 0.5 })
        {
            // The block holds another voice's sound: it must not stay.
            block.applyGain (0.0f);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.3f, renderBlockSize);
            rig.render (block, t);
            EXPECT_EQ (block.getMagnitude (0, renderBlockSize), 0.0f);
        }
    }
}

TEST (ResynthesisVoice, SoundsAtTheDrawnPitch)
{
    Analyser analyser;

    // Files at 44.1 kHz played on a 48 kHz device, analysed at the device's rate or, when no
    // device ran yet, at the file's.
    const struct { const char* what; int channels; double toneFrequency, analysisRate; } sounds[] = {
        { "mono 220 Hz",          1, 220.0, 48000.0 },
        { "stereo 330 Hz",        2, 330.0, 48000.0 },
        { "analysed at 44.1 kHz", 1, 220.0, 44100.0 },
    };

    for (const auto& s : sounds)
    {
        auto sound = analyser.analyse (makeSound (44100.0, 1.0, sine (s.toneFrequency), s.channels), 44100.0, s.analysisRate);
        ASSERT_EQ (sound->getAnalysisState(), AudioMosaic::Analysed) << s.what;

        for (const auto midics : { 45.0, 57.0, 69.0, 76.0, 84.0 })
        {
            SampleVoice rig (sound, 2.0);
            const auto out = rig.renderGesture (midics);

            // The middle of the gesture, away from its fades.
            const std::vector<float> middle (out.begin() + (std::ptrdiff_t) (out.size() / 4),
                                             out.begin() + (std::ptrdiff_t) (out.size() * 3 / 4));
            EXPECT_GT (rms (middle), 0.05) << s.what << " at " << midics;
            EXPECT_NEAR (centsFromMidics (frequencyByZeroCrossings (middle, rig.rate), midics), 0.0, 1.0) << s.what << " at " << midics;
            EXPECT_LE (peak (out), 1.0f);

            // The grains overlap in phase, and their crossfades neither swell nor dip: the level
            // of every 20 ms holds within a decibel.
            const WindowedMeasures levels (middle, rig.rate, 0.0, (double) middle.size() / rig.rate, 0.02,
                                           [&] (double) { return hertz (midics); });
            EXPECT_LT (juce::Decibels::gainToDecibels (levels.highestLevel() / levels.lowestLevel()), 1.0) << s.what << " at " << midics;
        }
    }
}

TEST (ResynthesisVoice, HoldsTheDrawnPitchOverAGlidingSource)
{
    constexpr double rate = 48000.0, seconds = 2.0;
    Analyser analyser;

    // Sources gliding an octave per second, up and down, each drawn at a constant pitch above,
    // at and below the source: the voice must hold the drawn pitch however the source moves
    // under it, all along the gesture.
    const struct { double startFrequency, octavesPerSecond, midics; } cases[] = {
        { 150.0,  1.0, 69.0 }, { 150.0,  1.0, 57.0 }, { 150.0,  1.0, 76.0 },
        { 600.0, -1.0, 69.0 }, { 600.0, -1.0, 57.0 },
    };

    for (const auto& c : cases)
    {
        const auto glide = [c] (double time)
        {
            // The phase of an exponential glide f(t) = f0 · 2^(k t).
            const auto k = c.octavesPerSecond * std::log (2.0);
            return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * c.startFrequency * (std::exp (k * time) - 1.0) / k);
        };

        auto sound = analyser.analyse (makeSound (rate, seconds, glide), rate);
        ASSERT_EQ (sound->getAnalysisState(), AudioMosaic::Analysed);

        // The analysis puts each pitch where the tracker heard it, from the first frame on: the
        // curve follows the glide.
        for (const auto& [position, frequency] : sound->getPitchCurve().getPoints())
        {
            const auto heard = c.startFrequency * std::pow (2.0, c.octavesPerSecond * position / rate);
            if (position > 0 && position < (seconds - 0.1) * rate)
            {
                EXPECT_NEAR (1200.0 * std::log2 (frequency / heard), 0.0, 3.0) << "curve at " << position;
            }
        }

        SampleVoice rig (sound, seconds);
        const auto out = rig.renderGesture (c.midics);

        // Measured in windows of 40 ms up to the fade near the end of the sample, from the
        // second on: the first holds the sound's onset, whose first periods, rising out of
        // silence, measure sharp over a steady source as well.
        constexpr int window = 1920;
        double worst = 0.0;
        int worstAt = 0;

        for (int start = window; start + window < (int) out.size() - 8 * renderBlockSize; start += window)
        {
            const std::vector<float> part (out.begin() + start, out.begin() + start + window);
            const auto error = centsFromMidics (frequencyByZeroCrossings (part, rate), c.midics);
            if (std::abs (error) > std::abs (worst))
            {
                worst = error;
                worstAt = start;
            }
        }

        EXPECT_LT (std::abs (worst), 5.0) << "from " << c.startFrequency << " Hz gliding " << c.octavesPerSecond
                                          << " octave/s, drawn at " << c.midics << ": " << worst << " cents at "
                                          << worstAt / rate << " s";
    }
}

TEST (ResynthesisVoice, FadesOnceWhereTheSampleIsNotPitchedAndNearItsEnd)
{
    constexpr double rate = 48000.0;
    Analyser analyser;
    const auto composite = concatenate ({ makeSound (rate, 0.5, constant (0.0f)), makeSound (rate, 0.3, noise()),
                                          makeSound (rate, 1.0, sine (220.0)) });
    auto sound = analyser.analyse (composite, rate);
    ASSERT_EQ (sound->getAnalysisState(), AudioMosaic::Analysed);

    // Stretched four times, so the end zone (four blocks of the sample) spans many blocks.
    SampleVoice rig (sound, 4.0 * composite.getNumSamples() / rate);
    std::vector<float> peaks;
    rig.renderGesture (69.0, &peaks);

    const auto blocks = (int) peaks.size();
    const auto curveEnd = (double) sound->getPitchCurve().getLastTime();
    const auto timeOf = [&] (int b) { return b * renderBlockSize / (rig.length * rate); };
    const auto classAt = [&] (int b) { return sound->getRegions()[sound->getRegionIndexAt ((float) timeOf (b))]->regionClass; };
    const auto nearEnd = [&] (int b) { return timeOf (b) * curveEnd + 4.0 * renderBlockSize > curveEnd; };

    int sounding = 0;
    for (int b = 1; b < blocks; ++b)
    {
        const auto silentHere = classAt (b) != SegmentClass::Pitched || nearEnd (b);
        const auto silentBefore = classAt (b - 1) != SegmentClass::Pitched || nearEnd (b - 1);

        // After the block that fades, silence: no block-rate rise and fall.
        if (silentHere && silentBefore)
        {
            EXPECT_EQ (peaks[(size_t) b], 0.0f) << "block " << b;
        }
        else if (! silentHere && ! silentBefore)
        {
            sounding += peaks[(size_t) b] > 0.1f ? 1 : 0;
        }
    }

    EXPECT_GT (sounding, blocks / 3);
    EXPECT_TRUE (nearEnd (blocks - 10));
}

TEST (ResynthesisVoice, StartsAfreshAndFadesOutItsOwnSound)
{
    Analyser analyser;
    auto sound = analyser.analyse (makeSound (48000.0, 1.0, sine (220.0)), 48000.0);

    juce::AudioBuffer<float> played (2, renderBlockSize), fresh (2, renderBlockSize);

    // A restart plays what a new voice plays: nothing of the grains from before.
    SampleVoice used (sound, 2.0), unused (sound, 2.0);
    for (int b = 0; b < 20; ++b)
        used.render (played, 0.2 + b * 0.005);
    used.voice.resetPlayback();
    used.render (played, 0.7);
    unused.render (fresh, 0.7);

    for (int i = 0; i < renderBlockSize; ++i)
        ASSERT_EQ (played.getSample (0, i), fresh.getSample (0, i)) << i;

    // Leaving the span, the tail fades the voice's own sound, whatever the block held.
    SampleVoice other (sound, 2.0);
    other.render (fresh, 0.7);
    for (int b = 0; b < 20; ++b)
    {
        used.render (played, 0.7 + b * 0.005);
        other.render (fresh, 0.7 + b * 0.005);
    }

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (played.getWritePointer (c), 0.3f, renderBlockSize);
    fresh.clear();
    used.render (played, 1.5);
    other.render (fresh, 1.5);

    EXPECT_GT (played.getMagnitude (0, 0, 32), 0.01f);
    EXPECT_LT (std::abs (played.getSample (0, renderBlockSize - 1)), 0.01f);
    for (int i = 0; i < renderBlockSize; ++i)
        ASSERT_EQ (played.getSample (0, i), fresh.getSample (0, i)) << i;
}

TEST (ResynthesisVoice, AnyBlockShapeRendersFiniteSoundWithoutAllocating)
{
    Analyser analyser;
    auto sound = analyser.analyse (makeSound (44100.0, 0.5, sine (110.0), 2), 44100.0);

    SampleVoice rig (sound, 1.0);
    const struct { int channels, samples; } shapes[] = { { 2, 512 }, { 1, 512 }, { 2, 1 }, { 2, 4096 }, { 2, 20000 } };

    juce::OwnedArray<juce::AudioBuffer<float>> blocks;
    for (const auto& shape : shapes)
        blocks.add (new juce::AudioBuffer<float> (shape.channels, shape.samples));

    const auto renderAll = [&]
    {
        for (int step = 0; step < 60; ++step)
            for (auto* block : blocks)
                rig.render (*block, step / 50.0 - 0.1, 30.0 + step * 2.0);
    };

    renderAll();   // the first pass may find the filters' state unset
    for (auto* block : blocks)
        EXPECT_TRUE (allFinite (*block));

    if (ScopedAllocationCount::isAvailable())
    {
        ScopedAllocationCount count;
        rig.voice.resetPlayback();
        renderAll();
        EXPECT_EQ (count.get(), 0);
    }

    // Never prepared: silence, at once.
    SampleVoice unprepared (sound, 1.0, 0.0);
    juce::AudioBuffer<float> block (2, renderBlockSize);
    block.clear();
    unprepared.render (block, 0.5);
    EXPECT_EQ (block.getMagnitude (0, renderBlockSize), 0.0f);
}

TEST (ResynthesisVoice, FollowsTheDrawnPitchOnRecordedInstruments)
{
    // Notes of real instruments, each drawn over its whole length held a fourth up, held a fifth
    // down and gliding an octave from the fifth below to the fourth above; then a flute note
    // peaking at -30 dBFS and a piano note at -8 dBFS whose decay must be heard to its end.
    // Measured as a listener would, in windows of 0.1 s from 0.3 to 1.9 s: the drawn pitch held
    // within the source's own wandering, the level within the source's own range.
    constexpr double fileRate = 44100.0, rate = 48000.0, window = 0.1, from = 0.3, to = 1.9;

    const struct { const char* name; double note; float gainDecibels; } notes[] = {
        { "piano-60", 60.0, 0.0f }, { "violin-69", 69.0, 0.0f }, { "cello-48", 48.0, 0.0f },
        { "flute-72", 72.0, 0.0f }, { "choir-57", 57.0, 0.0f }, { "guitar-55", 55.0, 0.0f },
        { "flute-72", 72.0, -29.0f }, { "piano-60", 60.0, -7.0f },
    };

    const struct { const char* what; double start, end; } drawings[] = {
        { "held +5", 5.0, 5.0 }, { "held -7", -7.0, -7.0 }, { "glide -7..+5", -7.0, 5.0 },
    };

    Analyser analyser;

    for (const auto& note : notes)
    {
        const auto source = recordedNote (note.name, note.gainDecibels);
        ASSERT_GT (source.getNumSamples(), 0) << note.name;
        const auto seconds = source.getNumSamples() / fileRate;
        auto sound = analyser.analyse (source, fileRate, rate);
        ASSERT_EQ (sound->getAnalysisState(), AudioMosaic::Analysed) << note.name;

        const WindowedMeasures heard (channelSamples (source, 0), fileRate, from, to, window,
                                      [&] (double) { return hertz (note.note); });
        const auto spread = std::abs (heard.furthestCents (heard.medianCents()));

        for (const auto& drawing : drawings)
        {
            // Quiet notes are heard whatever is drawn: one drawing shows it.
            if (note.gainDecibels != 0.0f && drawing.start != 5.0)
                continue;

            const auto drawn = [&] (double time) { return note.note + drawing.start + (drawing.end - drawing.start) * time / seconds; };

            SampleVoice rig (sound, seconds);
            std::vector<float> out;
            juce::AudioBuffer<float> block (2, renderBlockSize);

            for (int b = 0; b < (int) (seconds * rate / renderBlockSize); ++b)
            {
                const auto time = b * renderBlockSize / rate;
                rig.render (block, time / seconds, drawn (time));
                const auto part = channelSamples (block, 0);
                out.insert (out.end(), part.begin(), part.end());
            }

            const WindowedMeasures played (out, rate, from, to, window, [&] (double time) { return hertz (drawn (time)); });
            const auto what = juce::String (note.name) + (note.gainDecibels != 0.0f ? " at " + juce::String (note.gainDecibels - 1.0f) + " dBFS" : "")
                              + " " + drawing.what;

            std::cout << what << ": median " << played.medianCents() << " cents, furthest " << played.furthestCents()
                      << ", source's spread " << spread << "; level " << played.lowestLevel() / heard.lowestLevel() << " of the source's lowest, "
                      << played.highestLevel() / heard.highestLevel() << " of its highest" << std::endl;

            EXPECT_LE (std::abs (played.medianCents()), 5.0) << what;
            EXPECT_LE (std::abs (played.furthestCents()), spread + 10.0) << what;
            EXPECT_GE (played.lowestLevel(), 0.5 * heard.lowestLevel()) << what;
            EXPECT_LE (played.highestLevel(), 2.0 * heard.highestLevel()) << what;
        }
    }
}
