// Recording for real: a JACK server with the dummy driver, a second JACK client playing a known
// tone into the device's input, and the recorder registered with an audio device manager as the
// program registers it. The stored take must hold that tone, whole, trimmed around it.
#include "engine/AudioRecorder.h"
#include "engine/JackTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr double toneHz = 1000.0;
constexpr float toneLevel = 0.5f;
constexpr int toneFrames = 48000;   // one second at the server's rate

/** Where a tone lies in a take: its first and last samples louder than a small threshold. */
struct ToneSpan { int first = -1, last = -1; };

ToneSpan findTone (const juce::AudioBuffer<float>& take)
{
    ToneSpan span;
    for (int i = 0; i < take.getNumSamples(); ++i)
    {
        if (std::abs (take.getSample (0, i)) > 0.05f)
        {
            if (span.first < 0)
                span.first = i;
            span.last = i;
        }
    }
    return span;
}
}

TEST (RecordingThroughAudioDevice, TheStoredTakeHoldsTheTonePlayedIntoTheInputTrimmedAroundIt)
{
    PrivateJackServer server;
    if (! PrivateJackServer::isInstalled())
        GTEST_SKIP() << "needs jackd (the jackd2 package) to run a JACK server with the dummy driver";
    ASSERT_TRUE (server.isRunning()) << "the test's own JACK server did not start";

    juce::AudioDeviceManager devices;
    devices.initialise (1, 2, nullptr, false);
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the JACK server " << server.getName() << " did not open";
    ASSERT_FALSE (device->getActiveInputChannels().isZero());
    ASSERT_EQ (device->getCurrentSampleRate(), 48000.0);

    JackToneClient tone (toneHz, toneLevel, toneFrames);
    ASSERT_TRUE (tone.isOpen());
    ASSERT_TRUE (tone.connectTo ("Scribtone3[^:]*:in_1"));

    const auto folder = juce::File::createTempFile ("recorded");
    folder.createDirectory();
    const auto take = folder.getChildFile ("Snd.wav");
    const auto raw = rawTakeFileFor (take);

    AudioRecorder recorder (nullptr, 1);
    devices.addAudioCallback (&recorder);
    ASSERT_TRUE (recorder.startRecording (raw).wasOk());

    // A second of silence, the tone, a second of silence, counted in samples of the take: on a
    // busy machine the server may run late.
    const auto recordedAtLeast = [&] (juce::int64 samples)
    {
        for (int waited = 0; waited < 600 && recorder.getSamplesRecorded() < samples; ++waited)
            juce::Thread::sleep (50);
        return recorder.getSamplesRecorded() >= samples;
    };

    ASSERT_TRUE (recordedAtLeast (48000));
    tone.playTone();
    for (int waited = 0; waited < 600 && ! tone.hasPlayedTone(); ++waited)
        juce::Thread::sleep (50);
    ASSERT_TRUE (tone.hasPlayedTone());
    ASSERT_TRUE (recordedAtLeast (recorder.getSamplesRecorded() + 48000));

    recorder.stop();
    devices.removeAudioCallback (&recorder);
    devices.closeAudioDevice();

    EXPECT_EQ (recorder.getSamplesLost(), 0);
    EXPECT_GT (recorder.getSamplesRecorded(), 2 * toneFrames);

    const auto stored = storeRecordedTake (raw, take, recorder.getSamplesRecorded());
    ASSERT_TRUE (stored.stored) << stored.message;
    EXPECT_TRUE (stored.message.isEmpty()) << stored.message;

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (take.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 1u);

    juce::AudioBuffer<float> recorded (1, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, false);
    const auto span = findTone (recorded);
    ASSERT_GE (span.first, 0) << "the tone was recorded";

    // The whole tone, not a sample lost or repeated (the threshold cuts a few samples at each end).
    EXPECT_NEAR (span.last - span.first, toneFrames, 6);

    // Its frequency and level, away from the fades.
    const auto* steady = recorded.getReadPointer (0, span.first + 4800);
    const int steadyCount = toneFrames - 2 * 4800;
    EXPECT_NEAR (toneFrequency (steady, steadyCount, 48000.0), toneHz, 0.2);
    EXPECT_NEAR (rmsLevel (steady, steadyCount), toneLevel / std::sqrt (2.0), 0.003);

    // Trimmed as the windows of 0.1 s (4800 samples) on a grid of 2000 say: the take starts at
    // the first grid step whose window catches the tone, 2704 to 4704 samples before it, and
    // ends two windows after the last such step, 7504 to 9504 samples after it; 2000 samples
    // fade in, in the silence before the tone.
    RecordProperty ("toneStartsAfter", span.first);
    RecordProperty ("samplesAfterTone", recorded.getNumSamples() - 1 - span.last);
    EXPECT_GE (span.first, 2700);
    EXPECT_LT (span.first, 4710);
    const auto after = recorded.getNumSamples() - 1 - span.last;
    EXPECT_GT (after, 7500);
    EXPECT_LE (after, 9510);
    EXPECT_EQ (recorded.getSample (0, 0), 0.0f);

    folder.deleteRecursively();
}
