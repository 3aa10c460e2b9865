/*
 * Checks the mixer that adds several tracks into one block. Inputs are added as plain pointers,
 * prepared once the mix has a rate, and then rendered together by processBlock. The tests use
 * processors with known constant or counting output to verify sums, preparation and continuity
 * between blocks, and finally compare real tracks with the same voices rendered by hand. Tracks
 * and voices stay owned by the test throughout.
 */
#include <gtest/gtest.h>

#include "engine/GestureAudioSource.h"
#include "support/RenderSettings.h"
#include "tracks/AudioTrack.h"
#include "tracks/MixTableAudio.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
// The starting value 0.7 marks a block nobody wrote to: it differs from the sums expected in these
// tests, so untouched and mixed blocks can be told apart.
juce::AudioBuffer<float> renderMix (MixTableAudio& mix, int numSamples = renderBlockSize, int channels = 2, float initial = 0.7f)
{
    juce::AudioBuffer<float> block (channels, numSamples);
    fill (block, initial);
    juce::MidiBuffer midi;
    mix.processBlock (block, midi);
    return block;
}
} // namespace

TEST (MixTableAudio, SumsTheTracksOnChannelsZeroAndOne)
{
    MixTableAudio mix;
    mix.prepareToPlay (renderRate, renderBlockSize);
    KnownProcessor first (0.1f), second (0.2f), third (0.3f);

    // No input: the block passes untouched.
    auto block = renderMix (mix, renderBlockSize, 3);
    EXPECT_EQ (block.getSample (0, 0), 0.7f);
    EXPECT_EQ (block.getSample (2, 100), 0.7f);

    mix.addInput (&first);
    // The result is 0.1 and not 0.8, so the first track replaces what the block held instead of
    // adding to it.
    block = renderMix (mix, renderBlockSize, 3);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_FLOAT_EQ (block.getSample (ch, 511), 0.1f);

    mix.addInput (&second);
    mix.addInput (&third);
    block = renderMix (mix, renderBlockSize, 3);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.6f);
    EXPECT_FLOAT_EQ (block.getSample (1, 511), 0.6f);
    EXPECT_FLOAT_EQ (block.getSample (2, 7), 0.1f);  // only the first track reaches a third channel

    // A mono block gets every track on its one channel.
    EXPECT_FLOAT_EQ (renderMix (mix, renderBlockSize, 1).getSample (0, 3), 0.6f);
}

TEST (MixTableAudio, InputsArePreparedWhenTheMixHasARateAndNeverReleasedByRemoval)
{
    MixTableAudio mix;
    KnownProcessor early (0.1f), late (0.2f);

    mix.addInput (&early);
    // Adding the same input again, or a null one, is ignored: the count stays at 1.
    mix.addInput (&early);
    mix.addInput (nullptr);
    EXPECT_EQ (mix.getNumInputs(), 1);
    // The mix has no rate yet, so adding alone must not prepare the input. That happens in
    // prepareToPlay below, whereas a later input is prepared as it is added.
    EXPECT_EQ (early.source.prepared, 0);

    mix.prepareToPlay (renderRate, renderBlockSize);
    EXPECT_EQ (early.source.prepared, 1);

    mix.addInput (&late);
    EXPECT_EQ (late.source.prepared, 1);
    EXPECT_FLOAT_EQ (renderMix (mix).getSample (0, 0), 0.3f);

    mix.removeAllInputs();
    EXPECT_EQ (mix.getNumInputs(), 0);
    // With no inputs left the block passes through again and keeps its 0.7.
    EXPECT_EQ (renderMix (mix).getSample (0, 0), 0.7f);
    EXPECT_EQ (early.source.released + late.source.released, 0);

    mix.releaseResources();
    EXPECT_EQ (early.source.released, 0);  // no longer in the mix
}

TEST (MixTableAudio, LaterTracksKeepStepWithTheFirstWhateverTheBlockSize)
{
    MixTableAudio mix;
    mix.prepareToPlay (renderRate, renderBlockSize);
    // The first track adds nothing, so the mix shows the second track's running count unchanged. A
    // skipped or repeated sample in the second track would break the sequence.
    KnownProcessor silent (0.0f), counter (0.0f, true);
    mix.addInput (&silent);
    mix.addInput (&counter);

    long expected = 0;
    // The sizes vary without another prepareToPlay, and expected runs on across blocks: they start
    // at 0, 512, 768, 769, 1469 and 2769.
    for (const auto numSamples : { 512, 256, 1, 700, 1300, 512 })
    {
        const auto block = renderMix (mix, numSamples);
        for (int i = 0; i < numSamples; ++i, ++expected)
            ASSERT_EQ (block.getSample (1, i), (float) expected) << "block of " << numSamples;
    }
}

TEST (MixTableAudio, MixOfTracksEqualsTheSumOfTheirVoices)
{
    // Both sets of voices get the same cue length and hand-over values, so two voices made from
    // one file can be compared sample by sample.
    const auto makeVoice = [] (const char* file)
    {
        auto voice = std::make_unique<GestureAudioSource> ("BasicOscillator", file, std::string());
        voice->setCueLength (10.0);
        voice->setHandOver (69.0, 1.0, 0.5);
        return voice;
    };

    MixTableAudio mix;
    AudioTrack trackA, trackB;
    wireTrack (trackA);
    wireTrack (trackB);
    mix.addInput (&trackA);
    mix.addInput (&trackB);
    mix.prepareToPlay (renderRate, renderBlockSize);

    auto sine = makeVoice ("Basic\\Sine.txt"), saw = makeVoice ("Basic\\Saw.txt"), square = makeVoice ("Basic\\Square.txt");
    trackA.addSource (sine.get());
    trackA.addSource (saw.get());
    trackB.addSource (square.get());

    // The same voices, rendered one by one.
    auto sine2 = makeVoice ("Basic\\Sine.txt"), saw2 = makeVoice ("Basic\\Saw.txt"), square2 = makeVoice ("Basic\\Square.txt");
    // These voices belong to no track, so the test prepares them itself. An audio source takes the
    // block size first and then the rate, the reverse of a processor's prepareToPlay.
    for (auto* v : { sine2.get(), saw2.get(), square2.get() })
        v->prepareToPlay (renderBlockSize, renderRate);

    for (int b = 0; b < 4; ++b)
    {
        const auto block = renderMix (mix);
        juce::AudioBuffer<float> expected (2, renderBlockSize), one (2, renderBlockSize);
        // A new buffer is not zeroed, and addFrom accumulates into this one, so it has to be
        // cleared first.
        expected.clear();
        for (auto* v : { sine2.get(), saw2.get(), square2.get() })
        {
            v->getNextAudioBlock ({ &one, 0, renderBlockSize });
            for (int ch = 0; ch < 2; ++ch)
                expected.addFrom (ch, 0, one, ch, 0, renderBlockSize);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < renderBlockSize; ++i)
                ASSERT_NEAR (block.getSample (ch, i), expected.getSample (ch, i), 1e-6) << "block " << b;
    }

    // The voices are declared after the tracks and so are destroyed before them. Removing them
    // here keeps the tracks from holding pointers to voices that are gone.
    trackA.removeAllSources();
    trackB.removeAllSources();
}
