#include "pitch/PyinCpp.h"

#include "pitch/PYIN.h"

#include <algorithm>
#include <stdexcept>

PyinCpp::PyinCpp (int rate, int block, int step)
    : sampleRate (rate), stepSize (std::min (step, block)), blockSize (block)
{
    // A step below 1 would never advance through the input, and the other sizes would wrap
    // round when handed on as unsigned sizes.
    if (rate < 1)
        throw std::invalid_argument ("PyinCpp: the sample rate must be at least 1 Hz");
    if (block < 4)
        throw std::invalid_argument ("PyinCpp: the block size must be at least 4 samples");
    if (step < 1)
        throw std::invalid_argument ("PyinCpp: the step size must be at least 1 sample");

    stepDuration = std::make_unique<Vamp::RealTime> (Vamp::RealTime::frame2RealTime (stepSize, (unsigned int) sampleRate));
    frameTime = std::make_unique<Vamp::RealTime> (Vamp::RealTime::zeroTime);
    tracker = std::make_unique<PYIN> ((float) sampleRate);

    // A refused tracker would keep its own default block and read past the frames fed here.
    if (! tracker->initialise (1, (size_t) stepSize, (size_t) blockSize))
        throw std::invalid_argument ("PyinCpp: the tracker refused these sizes");
}

PyinCpp::~PyinCpp() = default;

std::vector<float> PyinCpp::feed (const std::vector<float>& samples)
{
    const auto start = pitches.size();
    pendingSamples.insert (pendingSamples.end(), samples.begin(), samples.end());

    while (pendingSamples.size() - readPosition > (size_t) blockSize)
    {
        const float* channel = pendingSamples.data() + readPosition;
        const auto result = tracker->process (&channel, *frameTime);

        *frameTime = *frameTime + *stepDuration;
        readPosition += (size_t) stepSize;
        pitches.push_back (PYIN::mostProbablePitch (result, cutOff));
    }

    if (pitches.size() > start)
    {
        // Only the samples of frames still to come are kept, and the tracker's per-frame history
        // (read only at end of input, which this class never asks for) is let go, so a long
        // stream runs in constant memory.
        pendingSamples.erase (pendingSamples.begin(), pendingSamples.begin() + (std::ptrdiff_t) readPosition);
        readPosition = 0;
        tracker->reset();
    }

    return { pitches.begin() + (std::ptrdiff_t) start, pitches.end() };
}

const std::vector<float>& PyinCpp::getPitches() const
{
    return pitches;
}

void PyinCpp::clear()
{
    readPosition = 0;
    *frameTime = Vamp::RealTime::zeroTime;
    tracker->reset();
    pendingSamples.clear();
    pitches.clear();
}

void PyinCpp::reserve (int n)
{
    if (n <= 0)
        return;

    pendingSamples.reserve ((size_t) n);
    pitches.reserve ((size_t) (n / stepSize));
}

float PyinCpp::getCutOff() const
{
    return (float) cutOff;
}

void PyinCpp::setCutOff (float value)
{
    // Truncation toward zero, kept in range for values beyond an int (NaN counts as 0).
    if (! (value > -2.0e9f && value < 2.0e9f))
        value = value > 0.0f ? 2.0e9f : 0.0f;

    cutOff = (int) value;
}
