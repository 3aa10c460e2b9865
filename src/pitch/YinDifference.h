#pragma once

#include "pitch/RealFft.h"

#include <cstddef>
#include <vector>

/**
    The Yin difference function of frames of one size:
    d(tau) = sum over k < W of (x[k] - x[k + tau])^2, for tau = 0 ... W - 1, from a frame of 2W
    samples.

    The energy terms run along the frame; the cross term comes from one correlation through
    FFTW's real transforms of length 2W (their plans made once per length for the whole
    program), with work buffers made once here, so that analysing a frame allocates nothing.
    Any W >= 1 works.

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
    struct AlignedBuffer
    {
        explicit AlignedBuffer (size_t count) : data (count > 0 ? RealFft::allocate (count) : nullptr) {}
        ~AlignedBuffer() { RealFft::release (data); }
        AlignedBuffer (const AlignedBuffer&) = delete;
        AlignedBuffer& operator= (const AlignedBuffer&) = delete;
        double* data;
    };

    size_t bufferSize;
    RealFft fft;
    std::vector<double> power;
    AlignedBuffer frameCopy, firstHalf, frameSpectrum, firstHalfSpectrum, correlation;
};
