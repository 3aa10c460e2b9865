#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <vamp-sdk/FFT.h>

/**
    The Yin difference function of frames of one size:
    d(tau) = sum over k < W of (x[k] - x[k + tau])^2, for tau = 0 ... W - 1, from a frame of 2W
    samples.

    The energy terms run along the frame; the cross term comes from one correlation through the
    Vamp SDK's real FFT of length 2W, whose tables and work buffers are made once here, so that
    analysing a frame allocates nothing. Any W >= 1 works (the SDK transforms any even length).

    Not thread-safe: one object per thread.
*/
class YinDifference
{
public:
    /** Prepares for frames of 2 * bufferSize samples; bufferSize 0 gives an object that
        computes nothing. */
    explicit YinDifference (size_t bufferSize);
    ~YinDifference();

    YinDifference (const YinDifference&) = delete;
    YinDifference& operator= (const YinDifference&) = delete;

    /** W, the number of lags. */
    size_t getBufferSize() const noexcept   { return bufferSize; }

    /** Reads 2W samples from frame and writes W values to out. */
    void compute (const double* frame, double* out);

private:
    size_t bufferSize;
    std::unique_ptr<Vamp::FFTReal> fft;
    std::vector<double> power, padded, frameSpectrum, kernelSpectrum, correlation;
};
