#pragma once

#include "pitch/YinDifference.h"
#include "pitch/YinResult.h"

#include <cstddef>
#include <memory>

/**
    The per-frame fundamental-frequency analyser of the pYIN tracker: for one frame, a probability
    for every dip of the normalised difference function, from a prior over thresholds, and the
    frequency of every dip that receives one.

    Holds no per-frame state; its work buffers are made when the frame size is first used.
    One object per thread.
*/
class Yin
{
public:
    /** frameSize samples per frame (2W), sampleRate in whole Hz. Threshold distribution 2. */
    Yin (size_t frameSize, size_t sampleRate);
    virtual ~Yin();

    Yin (const Yin&) = delete;
    Yin& operator= (const Yin&) = delete;

    /** Analyses frameSize samples. A frame holding a non-finite sample, or a sample rate of 0,
        gives no candidates; every candidate frequency is finite and positive. */
    YinResult analyseProbabilistic (const double* frame);

    /** Selects the prior distribution: the value truncated toward zero (2.7 selects 2); a
        negative or non-finite value selects 0. Returns 0. */
    int setThresholdDistribution (float distribution);

    /** Sets the frame size and W = n / 2. Returns 0. */
    int setFrameSize (size_t n);

    size_t getFrameSize() const noexcept               { return frameSize; }
    size_t getThresholdDistribution() const noexcept   { return thresholdDistribution; }

private:
    size_t frameSize;
    size_t sampleRate;
    size_t thresholdDistribution = 2;
    size_t bufferSize;

    std::unique_ptr<YinDifference> difference;
    std::vector<double> buffer;
};
