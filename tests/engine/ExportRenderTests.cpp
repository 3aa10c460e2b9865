// The export: a piece on two tracks rendered through the factory gain and pan plug-ins into a
// file, measured; formats by extension; the same file twice; failures that keep the old file;
// and an export while the device keeps calling.
#include "engine/PlayerTestSupport.h"
#include "support/ChangeCounter.h"

#include <atomic>
#include <thread>

using namespace audio_measures;

namespace
{
struct Export : PlayingDocument
{
    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }

    Export()  { folder.createDirectory(); }
    ~Export() override { folder.deleteRecursively(); }

    /** The piece: A4 on track 0 from 0.5 to 2.5 s at full level; E5 on track 1 from 1.5 to 3.5 s,
        panned hard right. Track 0's gain follows a curve: unity, then half from 1.5 s on. */
    void makePiece()
    {
        draw (sine(), { { 0.5f, 69.0f }, { 2.5f, 69.0f } });
        draw (sine(), { { 1.5f, 76.0f }, { 3.5f, 76.0f } })->assignTrack (1, false);
        player.setPolyphony (1);
        setPluginParameter (1, "PanPlugin", "Pan", 1.0f);

        auto* gain = graph_testing::findParameter (*plugin (0, "GainPlugin"), "Gain");
        auto* curve = hub.addParamEditor ({ "Gain", 0, 3, gain->getParameterIndex() }, 0.5f, 0);
        curve->getEnvelope().clear();
        curve->getEnvelope().addPoint (0.0, 0.5);    // gain 1 of the plug-in's 0..2
        curve->getEnvelope().addPoint (1.5, 0.25);   // gain 0.5, held from 1.5 s on
    }

    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    static juce::AudioBuffer<float> readAll (const juce::File& file)
    {
        auto reader = open (file);
        juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true);
        return samples;
    }

    static int samplesAt (double seconds) { return (int) (seconds * rate); }

    juce::File folder = juce::File::createTempFile ("exports");
};
} // namespace

TEST_F (Export, APieceOnTwoTracksRendersThroughItsPluginsIntoTheFile)
{
    ASSERT_TRUE (chainsReady);
    makePiece();
    ChangeCounter changes;
    player.addChangeListener (&changes);

    const auto file = folder.getChildFile ("piece.wav");
    player.setPlayPosition (12345);
    ASSERT_TRUE (player.renderToFile (file, 0.0f).wasOk());
    pumpMessages();
    player.removeChangeListener (&changes);

    // 3.5 s in whole blocks of 512: 329 blocks.
    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 329 * 512);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);
    EXPECT_EQ (player.getPlayPosition(), 12345) << "the next Play starts where the transport was, not after the piece";
    EXPECT_EQ (changes.count, 1);

    const auto piece = readAll (file);
    const auto segment = [&] (int channel, double from, double to)
    {
        return channelSamples (piece, channel, samplesAt (from), samplesAt (to) - samplesAt (from));
    };

    // Before the first gesture: silence, and no fade at the start of the file.
    EXPECT_LT (peak (segment (0, 0.0, 0.49)), 1.0e-6f);

    // A alone, centred, at unity gain: 440 Hz at the voices' full scale of 0.1 on both sides.
    EXPECT_NEAR (frequencyByZeroCrossings (segment (0, 1.0, 1.4), rate), 440.0, 1.0);
    EXPECT_NEAR (peak (segment (0, 1.0, 1.4)), 0.1f, 0.002f);
    EXPECT_NEAR (peak (segment (1, 1.0, 1.4)), 0.1f, 0.002f);

    // The curve halves track 0's gain in the block that starts at or after 1.5 s (72192).
    EXPECT_NEAR (peak (channelSamples (piece, 0, 71000, 1192)), 0.1f, 0.002f);
    EXPECT_NEAR (peak (channelSamples (piece, 0, 72704, 4000)), 0.05f, 0.002f);

    // E5 is hard right: the left side hears only A, the right side both.
    EXPECT_NEAR (magnitudeAt (segment (1, 1.7, 2.3), 659.255, rate), 0.1, 0.01);
    EXPECT_LT (magnitudeAt (segment (0, 1.7, 2.3), 659.255, rate), 0.001);
    EXPECT_NEAR (magnitudeAt (segment (0, 1.7, 2.3), 440.0, rate), 0.05, 0.005);

    // After A ends, the left side is silent while E5 goes on at the right.
    EXPECT_LT (peak (segment (0, 2.6, 3.4)), 1.0e-6f);
    EXPECT_NEAR (frequencyByZeroCrossings (segment (1, 2.6, 3.4), rate), 659.255, 1.0);
}

TEST_F (Export, TheSamePieceGivesTheSameFileAndStartTimesCutTheFile)
{
    ASSERT_TRUE (chainsReady);
    makePiece();

    const auto first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
    ASSERT_TRUE (player.renderToFile (first, 0.0f).wasOk());
    player.setPlayState (SoundsPlayer::playing);   // something played in between
    render (30);
    player.stopAndRewind (0);
    ASSERT_TRUE (player.renderToFile (second, 0.0f).wasOk());

    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_TRUE (a == b);

    // From 3 s: 0.5 s left, rounded up to whole blocks; from the end or beyond, a header only.
    struct Case { float start; juce::int64 frames; };
    for (const auto& c : { Case { 3.0f, 47 * 512 }, Case { 3.5f, 0 }, Case { 60.0f, 0 } })
    {
        const auto file = folder.getChildFile ("from" + juce::String (c.start) + ".wav");
        ASSERT_TRUE (player.renderToFile (file, c.start).wasOk());
        EXPECT_EQ (open (file)->lengthInSamples, c.frames) << c.start;
    }
}

TEST_F (Export, TheExtensionChoosesTheFormatAndAFailureKeepsTheOldFile)
{
    ASSERT_TRUE (chainsReady);
    draw (sine(), { { 0.0f, 69.0f }, { 1.0f, 69.0f } });

    struct Case { const char* name; const char* format; unsigned int bits; };
    const Case cases[] = {
        { "a.wav", "WAV file", 24 },
        { "a.aif", "AIFF file", 24 },
        { "a.WAV", "WAV file", 24 },
        { "a.ogg", "Ogg-Vorbis file", 16 },   // as the codec's reader reports it
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (player.renderToFile (file, 0.0f).wasOk()) << c.name;
        auto reader = open (file);
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->getFormatName(), c.format);
        EXPECT_EQ (reader->bitsPerSample, c.bits) << c.name;
        EXPECT_NEAR ((double) reader->lengthInSamples, 94.0 * 512.0, 2048.0) << c.name;
    }

    // An extension no format knows: nothing written, an existing file kept, the transport back
    // to stopped. So too when the target's folder cannot hold the file.
    const auto precious = folder.getChildFile ("song.xyz");
    precious.replaceWithText ("precious");
    const auto refused = player.renderToFile (precious, 0.0f);
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (precious.loadFileAsString(), "precious");
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);

    const auto blocked = folder.getChildFile ("plain").getChildFile ("x.wav");
    folder.getChildFile ("plain").replaceWithText ("a file, not a folder");
    EXPECT_TRUE (player.renderToFile (blocked, 0.0f).failed());

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 6) << "no temporary file is left behind";
}

TEST_F (Export, WithoutGesturesTheFileHoldsOnlyItsHeader)
{
    const auto file = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (player.renderToFile (file, 0.0f).wasOk());
    EXPECT_EQ (open (file)->lengthInSamples, 0);
}

TEST_F (Export, SampleGesturesStillBeingAnalysedRefuseTheExport)
{
    auto* gesture = draw (AssetPath::fromPortableString (writeSample()), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    ASSERT_NE (gesture, nullptr);

    // A sample whose analysis has not ended (this one has no job that could end it).
    juce::AudioBuffer<float> samples (1, 4800);
    samples.clear();
    AudioMosaic::Ptr unfinished (new AudioMosaic ("unfinished", samples, rate));
    gesture->setAudioMosaic (unfinished);

    const auto file = folder.getChildFile ("wait.wav");
    EXPECT_TRUE (player.renderToFile (file, 0.0f).failed());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);

    unfinished->setAnalysisState (AudioMosaic::Failed);
    EXPECT_TRUE (player.renderToFile (file, 0.0f).wasOk());
}

// The device keeps asking for blocks on its own thread while the message thread exports: the
// export must wait for the block in flight, the device must hear silence meanwhile, and the file
// must be exactly what a quiet export makes.
TEST_F (Export, TheDeviceHearsSilenceAndDoesNotDisturbTheExport)
{
    ASSERT_TRUE (chainsReady);
    makePiece();
    const auto quiet = folder.getChildFile ("quiet.wav"), busy = folder.getChildFile ("busy.wav");
    ASSERT_TRUE (player.renderToFile (quiet, 0.0f).wasOk());

    std::atomic<bool> stop { false }, exporting { false };
    std::atomic<long> blocks { 0 }, blocksDuringExport { 0 }, soundingBlocksDuringExport { 0 };

    player.setPlayState (SoundsPlayer::playing);
    std::thread device ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        while (! stop)
        {
            block.applyGain (0.0f);
            block.setSample (0, 0, 1.0f);   // stale data the device would otherwise play
            player.getNextAudioBlock ({ &block, 0, blockSize });
            ++blocks;

            if (exporting && player.isExporting())
            {
                ++blocksDuringExport;
                if (block.getMagnitude (0, blockSize) > 0.0f)
                    ++soundingBlocksDuringExport;
            }
        }
    });

    while (blocks == 0)   // the device is running
        std::this_thread::yield();
    player.stopAndRewind (0);
    exporting = true;
    const auto result = player.renderToFile (busy, 0.0f);
    exporting = false;
    stop = true;
    device.join();

    ASSERT_TRUE (result.wasOk());
    EXPECT_EQ (soundingBlocksDuringExport.load(), 0) << "of " << blocksDuringExport.load();

    juce::MemoryBlock a, b;
    quiet.loadFileAsData (a);
    busy.loadFileAsData (b);
    EXPECT_TRUE (a == b);
}

// The file is exactly what the engine wrote before each track's voices and the tracks' mix were
// rendered straight into the block they end in (rather than added to a cleared copy) and before
// the file was written on a thread of its own: the hash below was taken of the file that the
// former render made of this piece: sines, a saw and a square (oscillators of the engine's own,
// which give the same samples on every machine), both tracks, a curve on a plug-in and a pan.
TEST_F (Export, TheFileHoldsTheSamplesOfTheFormerRender)
{
    ASSERT_TRUE (chainsReady);
    makePiece();
    const char* sounds[] = { "Basic/Saw.txt", "Basic/Square.txt", "Basic/Saw.txt" };
    for (int i = 0; i < 3; ++i)
        draw ({ sounds[i], ZebAssetManager::synthesis }, { { 0.2f * (float) i, 50.0f + (float) i }, { 3.0f - 0.2f * (float) i, 58.0f } })
            ->assignTrack (i % 2, false);
    player.setPolyphony (4);

    const auto file = folder.getChildFile ("former.wav");
    ASSERT_TRUE (player.renderToFile (file, 0.0f).wasOk());

    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    // FNV-1a over the file's bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < data.getSize(); ++i)
        hash = (hash ^ (std::uint8_t) data[i]) * 1099511628211ull;

    EXPECT_EQ (juce::String::toHexString ((juce::int64) hash), "47737b6e8742e6ab");
}
