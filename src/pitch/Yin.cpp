#include "pitch/Yin.h"

#include "pitch/LaneSum.h"
#include "pitch/YinUtil.h"

#include <algorithm>
#include <cmath>

namespace
{
    // x * 0 is 0 for every finite x and NaN otherwise, so the lanes' sum is finite exactly when
    // every sample is; unlike a test per sample, the lanes run side by side without branches.
    bool allFinite (const double* x, size_t n)
    {
        return std::isfinite (laneSum (x, n, [] (double v) { return v * 0.0; }));
    }
}

Yin::Yin (size_t frameSizeToUse, size_t rate)
    : frameSize (frameSizeToUse), sampleRate (rate), bufferSize (frameSizeToUse / 2)
{
}

Yin::~Yin() = default;

int Yin::setThresholdDistribution (float distribution)
{
    thresholdDistribution = std::isfinite (distribution) && distribution >= 0.0f && distribution < 1.0e9f
                              ? (size_t) distribution
                              : 0;
    return 0;
}

int Yin::setFrameSize (size_t n)
{
    frameSize = n;
    bufferSize = n / 2;
    return 0;
}

YinResult Yin::analyseProbabilistic (const double* frame)
{
    YinResult result;
    const auto w = bufferSize;

    if (w == 0)
        return result;

    result.salience.assign (w, 0.0);

    // One NaN or infinity would spread through the whole transform: such a frame has no pitch.
    if (! allFinite (frame, 2 * w))
        return result;

    if (difference == nullptr || difference->getBufferSize() != w)
        difference = std::make_unique<YinDifference> (w);

    buffer.resize (w);
    difference->compute (frame, buffer.data());
    YinUtil::cumulativeMeanNormalise (buffer.data(), w);

    const auto probabilities = YinUtil::dipProbabilities (buffer.data(), thresholdDistribution, w);

    for (size_t tau = 0; tau < w; ++tau)
    {
        const auto p = probabilities[tau];
        result.salience[tau] = p;

        if (p > 0.0)
        {
            const auto frequency = (double) sampleRate * (1.0 / YinUtil::refineLag (buffer.data(), tau, w));

            if (std::isfinite (frequency) && frequency > 0.0)
                result.candidates.emplace_back (frequency, p);
        }
    }

    return result;
}
