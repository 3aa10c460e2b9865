#include "pitch/YinDifference.h"

#include "pitch/LaneSum.h"

#include <algorithm>

namespace
{
    // v[i] becomes v[0] + ... + v[i]. The array is cut into four runs whose own sums are taken
    // side by side; each run is then summed in place from the total before it, again side by
    // side. The lanes are named scalars so that they stay in registers (the array may alias).
    void prefixSum (double* v, size_t n)
    {
        const auto run = n / 4;

        if (run < 2)
        {
            for (size_t i = 1; i < n; ++i)
                v[i] += v[i - 1];
            return;
        }

        double* r0 = v;
        double* r1 = v + run;
        double* r2 = v + 2 * run;
        double* r3 = v + 3 * run;
        double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;

        for (size_t i = 0; i < run; ++i)
        {
            t0 += r0[i];
            t1 += r1[i];
            t2 += r2[i];
            t3 += r3[i];
        }

        double s0 = 0.0, s1 = t0, s2 = t0 + t1, s3 = (t0 + t1) + t2;

        for (size_t i = 0; i < run; ++i)
        {
            r0[i] = s0 += r0[i];
            r1[i] = s1 += r1[i];
            r2[i] = s2 += r2[i];
            r3[i] = s3 += r3[i];
        }

        // What is left past the fourth run
        for (size_t i = 4 * run; i < n; ++i)
            v[i] += v[i - 1];
    }
}

YinDifference::YinDifference (size_t w)
    : bufferSize (w),
      fft (2 * w),
      power (w),
      frameCopy (2 * w),
      firstHalf (2 * w),
      frameSpectrum (2 * w + 2),
      firstHalfSpectrum (2 * w + 2),
      correlation (2 * w)
{
}

YinDifference::~YinDifference() = default;

void YinDifference::compute (const double* x, double* out)
{
    const auto w = bufferSize;

    if (w == 0)
        return;

    // The energy of each window x[tau ... tau + W - 1]: that of the first window, then the
    // running change from one window to the next. Both sums run in four interleaved lanes, so
    // that each step waits on the step four back rather than on the one before.
    power[0] = laneSum (x, w, [] (double v) { return v * v; });

    for (size_t tau = 1; tau < w; ++tau)
        power[tau] = x[tau + w - 1] * x[tau + w - 1] - x[tau - 1] * x[tau - 1];

    prefixSum (power.data(), w);

    // Cross term: the frame correlated with its first half (zero beyond W), so that
    // correlation[tau] = sum over k < W of x[k] * x[k + tau]. The circular correlation of
    // length 2W wraps only for lags the result never reads. The transforms read buffers of
    // their own alignment, hence the copies.
    std::copy (x, x + 2 * w, frameCopy.data);
    std::copy (x, x + w, firstHalf.data);
    std::fill (firstHalf.data + w, firstHalf.data + 2 * w, 0.0);

    fft.forward (frameCopy.data, frameSpectrum.data);
    fft.forward (firstHalf.data, firstHalfSpectrum.data);

    // frame spectrum × conjugate of the first half's spectrum
    auto* a = frameSpectrum.data;
    const auto* b = firstHalfSpectrum.data;

    for (size_t bin = 0; bin < w + 1; ++bin)
    {
        const auto re1 = a[2 * bin], im1 = a[2 * bin + 1];
        const auto re2 = b[2 * bin], im2 = b[2 * bin + 1];
        a[2 * bin]     = re1 * re2 + im1 * im2;
        a[2 * bin + 1] = im1 * re2 - re1 * im2;
    }

    fft.inverse (frameSpectrum.data, correlation.data);

    const auto scale = 2.0 / (double) (2 * w);   // the inverse is not divided by its length

    for (size_t tau = 0; tau < w; ++tau)
        out[tau] = power[0] + power[tau] - scale * correlation.data[tau];
}
