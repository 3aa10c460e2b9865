#include "pitch/YinDifference.h"

#include <algorithm>

YinDifference::YinDifference (size_t w)
    : bufferSize (w)
{
    if (bufferSize == 0)
        return;

    // Our buffers first: too large a size then fails here with std::bad_alloc, not inside the SDK.
    const auto n = 2 * bufferSize;
    power.resize (bufferSize);
    padded.resize (n);
    frameSpectrum.resize (n + 2);
    kernelSpectrum.resize (n + 2);
    correlation.resize (n);
    fft = std::make_unique<Vamp::FFTReal> ((unsigned int) n);
}

YinDifference::~YinDifference() = default;

void YinDifference::compute (const double* x, double* out)
{
    const auto w = bufferSize;

    if (w == 0)
        return;

    // The energy of each window x[tau ... tau + W - 1], running along the frame.
    power[0] = 0.0;
    for (size_t k = 0; k < w; ++k)
        power[0] += x[k] * x[k];

    for (size_t tau = 1; tau < w; ++tau)
        power[tau] = power[tau - 1] - x[tau - 1] * x[tau - 1] + x[tau + w - 1] * x[tau + w - 1];

    // Cross term: the frame convolved with its first half reversed, so that
    // correlation[tau + W - 1] = sum over k < W of x[k] * x[k + tau]. The linear convolution
    // is 3W - 1 long, but the indices read here never meet the circular wrap of length 2W.
    fft->forward (x, frameSpectrum.data());

    for (size_t j = 0; j < w; ++j)
        padded[j] = x[w - 1 - j];
    std::fill (padded.begin() + (std::ptrdiff_t) w, padded.end(), 0.0);
    fft->forward (padded.data(), kernelSpectrum.data());

    for (size_t bin = 0; bin < w + 1; ++bin)
    {
        const auto re1 = frameSpectrum[2 * bin], im1 = frameSpectrum[2 * bin + 1];
        const auto re2 = kernelSpectrum[2 * bin], im2 = kernelSpectrum[2 * bin + 1];
        frameSpectrum[2 * bin]     = re1 * re2 - im1 * im2;
        frameSpectrum[2 * bin + 1] = re1 * im2 + im1 * re2;
    }

    fft->inverse (frameSpectrum.data(), correlation.data());   // divides by 2W

    for (size_t tau = 0; tau < w; ++tau)
        out[tau] = power[0] + power[tau] - 2.0 * correlation[tau + w - 1];
}
