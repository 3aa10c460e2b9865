// A take of 60 s at 48 kHz handed to the recorder block by block, as a device hands it over, with
// the thumbnail drawn from it: whether any input is lost, whether the file holds exactly what
// was played, and how much the process grows while recording. The blocks come at a multiple of
// real time (the argument): a writer that keeps up at 20 times the pace of a device keeps up
// with the device.
#include "engine/AudioRecorder.h"

#include "../../tests/support/StandInAudioDevice.h"
#include "support/RenderSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{
constexpr int recordedSeconds = 60;

long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (long) (sysconf (_SC_PAGESIZE) / 1024);
}

/** The signal played: a sweep whose every sample is known, so the take can be checked sample by
    sample after 16-bit rounding. */
float playedSample (juce::int64 i)
{
    const auto t = (double) i / renderRate;
    return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * (200.0 + 20.0 * t) * t));
}

}

static void recordSixtySeconds (benchmark::State& state)
{
    const auto pace = (double) state.range (0);
    const auto total = (juce::int64) (renderRate * recordedSeconds);
    const auto folder = juce::File::createTempFile ("recordbench");
    folder.createDirectory();
    const auto take = folder.getChildFile ("take.wav");

    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache (1);
    juce::AudioThumbnail thumbnail (512, formats, cache);
    StandInAudioDevice device (renderRate, renderBlockSize);

    juce::int64 lost = 0, written = 0, mismatches = 0;
    long growth = 0;

    for (auto _ : state)
    {
        AudioRecorder recorder (&thumbnail, 1);
        recorder.audioDeviceAboutToStart (&device);
        if (recorder.startRecording (take).failed())
            state.SkipWithError ("the take could not be started");

        const auto before = residentKilobytes();
        long peak = before;

        // A thread standing in for the device: a block every renderBlockSize / renderRate / pace seconds.
        juce::AudioBuffer<float> block (1, renderBlockSize);
        float out[renderBlockSize];
        float* outputs[] = { out };
        const auto period = renderBlockSize / renderRate / pace * 1000.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 done = 0, n = 0; done < total; done += renderBlockSize, ++n)
        {
            const auto count = (int) juce::jmin<juce::int64> (renderBlockSize, total - done);
            for (int i = 0; i < count; ++i)
                block.setSample (0, i, playedSample (done + i));

            const float* inputs[] = { block.getReadPointer (0) };
            recorder.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, count, {});

            if ((n & 255) == 0)
                peak = juce::jmax (peak, residentKilobytes());

            const auto due = start + (double) (n + 1) * period;
            while (juce::Time::getMillisecondCounterHiRes() < due)
                juce::Thread::sleep (0);
        }

        recorder.stop();
        lost = recorder.getSamplesLost();
        growth = peak - before;

        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (take.createInputStream().release(), true));
        written = reader != nullptr ? reader->lengthInSamples : 0;
        mismatches = 0;

        juce::AudioBuffer<float> check (1, 48000);
        for (juce::int64 done = 0; done < written; done += check.getNumSamples())
        {
            const auto count = (int) juce::jmin<juce::int64> (check.getNumSamples(), written - done);
            reader->read (&check, 0, count, done, true, false);
            for (int i = 0; i < count; ++i)
                if (std::abs (check.getSample (0, i) - playedSample (done + i)) > 1.0f / 32768.0f)
                    ++mismatches;
        }
    }

    state.counters["lostSamples"] = (double) lost;
    state.counters["missingSamples"] = (double) (total - written);
    state.counters["wrongSamples"] = (double) mismatches;
    state.counters["growthKB"] = (double) growth;
    state.counters["pace"] = pace;

    if (lost != 0 || written != total || mismatches != 0)
        state.SkipWithError ("the take does not hold what was played");

    folder.deleteRecursively();
}

BENCHMARK (recordSixtySeconds)->Name ("Recording/60 s at 48 kHz")->Arg (20)->Unit (benchmark::kMillisecond)->Iterations (1);
