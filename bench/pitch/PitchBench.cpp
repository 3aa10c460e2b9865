// Speed of the pitch trackers, one thread. The real-time factor counters are seconds of audio
// analysed per second.

#include "BenchSupport.h"

#include "pitch/PYIN.h"
#include "pitch/PyinCpp.h"
#include "pitch/Yin.h"
#include "pitch/YinDifference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if SCRIBTONE_HAVE_AUBIO
 #include <aubio/aubio.h>
#endif

namespace
{
    constexpr int trackerRate = 44100;

    // 220 Hz with ten harmonics at 1/k.
    std::vector<float> harmonicTone (double seconds)
    {
        std::vector<float> out ((size_t) (seconds * trackerRate));
        for (size_t i = 0; i < out.size(); ++i)
        {
            double value = 0.0;
            for (int k = 1; k <= 10; ++k)
                value += std::sin (2.0 * M_PI * 220.0 * k * (double) i / trackerRate) / k;
            out[i] = (float) (0.17 * value);
        }
        return out;
    }

    const std::vector<float>& oneMinute()
    {
        static const auto tone = harmonicTone (60.0);
        return tone;
    }

    // A tracker set up for the whole protocol, with every frame of input processed.
    std::unique_ptr<PYIN> processedTracker (const std::vector<float>& input, size_t step)
    {
        auto pyin = std::make_unique<PYIN> ((float) trackerRate);
        pyin->initialise (1, step, 2048);
        pyin->getOutputDescriptors();

        for (size_t start = 0; start + 2048 < input.size(); start += step)
        {
            const float* channel = input.data() + start;
            pyin->process (&channel, Vamp::RealTime::frame2RealTime ((long) start, trackerRate));
        }

        return pyin;
    }

    void setRealTimeFactor (benchmark::State& state, double audioSecondsPerIteration)
    {
        state.counters["realtime_x"] = benchmark::Counter (audioSecondsPerIteration * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }
}

static void BM_DifferenceFunction (benchmark::State& state)
{
    const auto w = (size_t) state.range (0);
    std::vector<double> frame (oneMinute().begin(), oneMinute().begin() + (std::ptrdiff_t) (2 * w)), out (w);
    YinDifference difference (w);

    for (auto _ : state)
    {
        difference.compute (frame.data(), out.data());
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (BM_DifferenceFunction)->Arg (1024);

static void BM_YinAnalyseProbabilistic (benchmark::State& state)
{
    const auto size = (size_t) state.range (0);
    std::vector<double> frame (oneMinute().begin(), oneMinute().begin() + (std::ptrdiff_t) size);
    Yin yin (size, trackerRate);

    for (auto _ : state)
        benchmark::DoNotOptimize (yin.analyseProbabilistic (frame.data()));
}
BENCHMARK (BM_YinAnalyseProbabilistic)->Arg (2048);

static void BM_PyinProcess (benchmark::State& state)
{
    const auto block = (size_t) state.range (0);
    PYIN pyin ((float) trackerRate);
    pyin.initialise (1, 512, block);
    const float* channel = oneMinute().data();

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (pyin.process (&channel, Vamp::RealTime::zeroTime));
        state.PauseTiming();
        pyin.reset();   // keeps the history from growing across millions of iterations
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PyinProcess)->Arg (2048);

// The exported tracker over one minute of a harmonic tone, block 2048, step 512.
static void BM_PyinCppFeed (benchmark::State& state)
{
    const auto& input = oneMinute();

    for (auto _ : state)
    {
        PyinCpp tracker (trackerRate, 2048, 512);
        benchmark::DoNotOptimize (tracker.feed (input));
    }

    setRealTimeFactor (state, 60.0);
}
BENCHMARK (BM_PyinCppFeed)->Unit (benchmark::kMillisecond);

// Every frame of the same minute through process, then the smoothed track and the notes.
static void BM_PyinWithSmoothing (benchmark::State& state)
{
    const auto& input = oneMinute();
    const auto step = (size_t) state.range (0);

    for (auto _ : state)
        benchmark::DoNotOptimize (processedTracker (input, step)->getRemainingFeatures());

    setRealTimeFactor (state, 60.0);
}
BENCHMARK (BM_PyinWithSmoothing)->Arg (512)->Arg (256)->Unit (benchmark::kMillisecond);

// Only the end-of-input part: the two models decoded over the minute's frames.
static void BM_GetRemainingFeatures (benchmark::State& state)
{
    const auto pyin = processedTracker (oneMinute(), (size_t) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (pyin->getRemainingFeatures());
}
BENCHMARK (BM_GetRemainingFeatures)->Arg (512)->Arg (256)->Unit (benchmark::kMillisecond);

#if SCRIBTONE_HAVE_AUBIO
// The exported tracker against another library's FFT-based Yin (aubio's "yinfft", on FFTW in
// single precision) over the same minute, both with frames of 2048 and a step of 512, both fed
// the same hops of 512 samples as a stream would bring them, in the same loop. Only the analysis
// is timed: both trackers are made before their clocks start.
// "ratio" = tracker time ÷ anchor time (below 1: the tracker is faster).
static void BM_PyinCppAgainstAubioYinFft (benchmark::State& state)
{
    constexpr unsigned block = 2048, step = 512;
    const auto& input = oneMinute();
    double trackerSeconds = 0.0, anchorSeconds = 0.0;
    fvec_t* hop = new_fvec (step);
    fvec_t* pitch = new_fvec (1);
    std::vector<float> trackerHop (step);

    for (auto _ : state)
    {
        aubio_pitch_t* anchor = new_aubio_pitch ("yinfft", block, step, trackerRate);
        aubio_pitch_set_unit (anchor, "Hz");

        anchorSeconds += bench_support::secondsOf ([&]
        {
            for (size_t start = 0; start + step <= input.size(); start += step)
            {
                std::copy_n (input.data() + start, step, hop->data);
                aubio_pitch_do (anchor, hop, pitch);
                benchmark::DoNotOptimize (pitch->data[0]);
            }
        });

        del_aubio_pitch (anchor);

        PyinCpp tracker (trackerRate, (int) block, (int) step);

        trackerSeconds += bench_support::secondsOf ([&]
        {
            for (size_t start = 0; start + step <= input.size(); start += step)
            {
                std::copy_n (input.data() + start, step, trackerHop.data());
                benchmark::DoNotOptimize (tracker.feed (trackerHop));
            }
        });
    }

    del_fvec (hop);
    del_fvec (pitch);
    bench_support::reportRatio (state, trackerSeconds, anchorSeconds, (double) state.iterations());
    state.counters["tracker_x_realtime"] = 60.0 * (double) state.iterations() / trackerSeconds;
    state.counters["anchor_x_realtime"] = 60.0 * (double) state.iterations() / anchorSeconds;
}
BENCHMARK (BM_PyinCppAgainstAubioYinFft)->Unit (benchmark::kMillisecond)->Iterations (3)->Apply (bench_support::withMinimum);
#endif
