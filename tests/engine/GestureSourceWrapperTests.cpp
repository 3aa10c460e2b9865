// The preview of one gesture outside the tracks: its length, its end, a replay, and gestures too
// short to be heard.
#include "document/GestureTestSupport.h"
#include "engine/AudioMeasures.h"
#include "engine/GestureSourceWrapper.h"

#include <atomic>
#include <thread>

using namespace audio_measures;

namespace
{
struct Preview : GestureDocument
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    // Renders consecutive blocks into one stereo buffer, each at its own offset. The read position
    // belongs to the wrapper and is not reset here, so a second call carries on where the first
    // ended unless the test rewinds it.
    juce::AudioBuffer<float> play (GestureSourceWrapper& preview, int blocks)
    {
        juce::AudioBuffer<float> output (2, blocks * blockSize);
        for (int i = 0; i < blocks; ++i)
            preview.getNextAudioBlock ({ &output, i * blockSize, blockSize });
        return output;
    }
};
} // namespace

TEST_F (Preview, PlaysTheGestureFromItsStartToItsEndThenReplays)
{
    auto* gesture = draw (sine(), { { 3.0f, 69.0f }, { 4.0f, 69.0f } });   // its place in the piece plays no part
    GestureSourceWrapper preview (*gesture);
    preview.prepareToPlay (blockSize, rate);
    // From 3 s to 4 s is one second, so 1 x 48000 samples: the length counts from the gesture's
    // own start, not from time 0.
    EXPECT_EQ (preview.getTotalLength(), 48000);
    EXPECT_FALSE (preview.isLooping());

    const auto whole = play (preview, 100);   // 1.07 s
    EXPECT_EQ (whole.getSample (0, 0), 0.0f) << "the onset ramp";
    EXPECT_NEAR (frequencyByZeroCrossings (channelSamples (whole, 0, 12000, 24000), rate), 440.0, 1.0);
    EXPECT_NEAR (peak (channelSamples (whole, 0, 12000, 24000)), 0.1f, 0.002f) << "no polyphony or mute scaling";
    // The end at 48000 falls inside the block covering 47616 to 48127, so silence is measured from
    // the next block boundary, 94 x 512 = 48128.
    EXPECT_EQ (peak (channelSamples (whole, 0, 48128)), 0.0f) << "silent after the end";
    // The position runs on past the length of 48000, to 51200, so a replay has to set it back
    // first.
    EXPECT_EQ (preview.getNextReadPosition(), 100 * blockSize);

    preview.setNextReadPosition (0);
    const auto again = play (preview, 40);
    EXPECT_EQ (again.getSample (0, 0), 0.0f);
    EXPECT_NEAR (peak (channelSamples (again, 0, 12000, 4000)), 0.1f, 0.002f);
}

TEST_F (Preview, AGestureShorterThanABlockOrGoneIsSilent)
{
    // 0.005 s x 48000 = 240 samples, less than one block of 512. The length must still be above 0,
    // yet nothing may sound.
    auto* shortOne = draw (sine(), { { 0.0f, 69.0f }, { 0.005f, 69.0f } });
    GestureSourceWrapper preview (*shortOne);
    preview.prepareToPlay (blockSize, rate);
    EXPECT_LT (preview.getTotalLength(), blockSize);
    EXPECT_GT (preview.getTotalLength(), 0);
    EXPECT_EQ (peak (channelSamples (play (preview, 4), 0)), 0.0f);

    auto* longOne = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    GestureSourceWrapper orphan (*longOne);
    orphan.prepareToPlay (blockSize, rate);
    // The wrapper outlives its gesture: it must then report a length of 0 and render silence,
    // although it was prepared while the gesture existed.
    hub.removeGesture (longOne);
    EXPECT_EQ (orphan.getTotalLength(), 0);
    EXPECT_EQ (peak (channelSamples (play (orphan, 4), 0)), 0.0f);
}

TEST_F (Preview, FollowsEditsOfTheGestureAndCutsALengthBeyondAnyPosition)
{
    auto* gesture = draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });
    GestureSourceWrapper preview (*gesture);
    preview.prepareToPlay (blockSize, rate);

    // The new length must show without another prepareToPlay: 2.0 s x 48000 = 96000.
    gesture->getState().setProperty (IDs::CueLength, 2.0, &undo);
    pumpMessages();
    EXPECT_EQ (preview.getTotalLength(), 96000);

    // 1.0e300 s x 48000 is still a finite double but far beyond a 64-bit integer, and C++ leaves
    // that conversion undefined, so the length has to be limited before it is converted.
    gesture->getState().setProperty (IDs::CueLength, 1.0e300, &undo);
    pumpMessages();
    EXPECT_GT (preview.getTotalLength(), 0) << "never cast out of range";
    EXPECT_TRUE (allFinite (play (preview, 4)));
}

// The device thread plays a preview while the message thread edits its gesture and deletes it.
// Run under ThreadSanitizer by scripts/test.
TEST (RenderThreadStress, APreviewPlaysOnWhileItsGestureIsEditedAndDeleted)
{
    TestApplication app;
    auto& hub = *ScribtoneApp::getAudioMediator();
    auto& undo = hub.getUndoManager();
    // The fixed seed repeats the same choice of edits on each run; the interleaving of the two
    // threads still varies.
    juce::Random random (5);

    for (int round = 0; round < 10; ++round)
    {
        auto* gesture = hub.createGesture ({ "Basic/Sine.txt", ZebAssetManager::synthesis },
                                           juce::Array<juce::Point<float>> (juce::Point<float> (0.0f, 60.0f), juce::Point<float> (0.1f, 62.0f),
                                                                            juce::Point<float> (0.2f, 64.0f)));
        ASSERT_NE (gesture, nullptr);
        GestureSourceWrapper preview (*gesture);
        preview.prepareToPlay (256, 48000.0);

        std::atomic<bool> stop { false };
        std::atomic<long> blocks { 0 }, badBlocks { 0 };
        std::thread device ([&]
        {
            juce::AudioBuffer<float> block (2, 256);
            while (! stop)
            {
                // Rewinds once the position has passed the end, whether by playing on or because
                // an edit shortened the gesture, so the rendering keeps returning to the sounding
                // part.
                if (preview.getNextReadPosition() > preview.getTotalLength())
                    preview.setNextReadPosition (0);
                preview.getNextAudioBlock ({ &block, 0, 256 });
                badBlocks += audio_measures::allFinite (block) ? 0 : 1;
                ++blocks;
            }
        });

        for (int step = 0; step < 30; ++step)
        {
            auto tree = gesture->getState();
            switch (random.nextInt (4))
            {
                // Lengths run from 0.05 to 1.05 s, so an edit can move the end to before the
                // position being played.
                case 0:  tree.setProperty (IDs::CueLength, 0.05 + random.nextDouble(), &undo); break;
                case 1:  tree.setProperty (IDs::MaxMidics, 62.0 + random.nextInt (20), &undo); break;
                case 2:  tree.getChildWithName (IDs::Pitch).getChild (1).setProperty (IDs::value, random.nextDouble(), &undo); break;
                default: undo.undo(); break;
            }
            // Closes this step's edit into its own transaction, so that a later undo reverts one
            // step and not the whole round.
            undo.beginNewTransaction();
            pumpMessages (1);
        }

        hub.removeGesture (gesture);
        const auto deletedAt = blocks.load();
        // The block under way at the count may have begun before the removal; waiting for 20 more
        // makes sure that at least 19 began after it.
        while (blocks < deletedAt + 20)
            std::this_thread::yield();

        stop = true;
        // The thread uses the preview and the counters by reference, so it must end before they go
        // out of scope with the round.
        device.join();
        EXPECT_EQ (preview.getTotalLength(), 0);
        EXPECT_EQ (badBlocks.load(), 0);
    }
}
