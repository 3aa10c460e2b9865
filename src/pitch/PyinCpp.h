#pragma once

// The pitch tracker that other programs link (library "pyincpp"). This header needs nothing
// but the standard library.

#include <cstddef>
#include <memory>
#include <vector>

#if defined(_WIN32)
 #if defined(PYINCPP_BUILDING_SHARED)
  #define PYINCPP_API __declspec(dllexport)
 #elif defined(PYINCPP_USING_SHARED)
  #define PYINCPP_API __declspec(dllimport)
 #else
  #define PYINCPP_API
 #endif
#elif defined(__GNUC__)
 #define PYINCPP_API __attribute__ ((visibility ("default")))
#else
 #define PYINCPP_API
#endif

class PYIN;
namespace _VampPlugin { namespace Vamp { struct RealTime; } }

/**
    A streaming monophonic pitch tracker: feed it mono samples in chunks of any length and it
    gives one pitch per frame, the frequency in Hz of the frame's most probable probabilistic-Yin
    candidate, or -1.0 when the frame has no candidate (silence, a constant signal, a non-finite
    sample) or its candidate is cut off.

    Frame k covers input samples [k * stepSize, k * stepSize + blockSize) since construction or
    the last clear, and is analysed once at least one sample beyond it has arrived: N samples give
    no pitch while N <= blockSize, else ceil((N - blockSize) / stepSize) pitches. The pitches do not
    depend on how the input is split into feed calls. There is no voicing decision: noise gives a
    frequency too.

    Memory: only the samples of frames still to come are kept; the pitches grow by one float per
    frame until clear.

    One object is used by one thread at a time.
*/
class PYINCPP_API PyinCpp
{
public:
    /** Throws std::invalid_argument when sampleRate < 1, blockSize < 4 or stepSize < 1.
        A step larger than the block is reduced to the block size. Any block size from 4 works;
        an odd block's last sample is left out of the analysis. */
    PyinCpp (int sampleRate, int blockSize, int stepSize);
    ~PyinCpp();

    PyinCpp (const PyinCpp&) = delete;
    PyinCpp& operator= (const PyinCpp&) = delete;

    /** Appends the samples and analyses every frame they complete; returns the pitches of those
        frames only (empty when none was completed). */
    std::vector<float> feed (const std::vector<float>& samples);

    /** Every pitch since construction or the last clear, in frame order. */
    const std::vector<float>& getPitches() const;

    /** Forgets all input and pitches; the next sample fed starts frame 0. Keeps the rate, the
        sizes and the cut-off. */
    void clear();

    /** Makes room for n samples and n / stepSize pitches; n <= 0 does nothing. */
    void reserve (int n);

    /** The cut-off: a frame whose most probable candidate is among the first cutOff candidates
        (by increasing lag, i.e. from the highest frequency down) gives -1.0. Starts at 0. */
    float getCutOff() const;

    /** Sets the cut-off to the value truncated toward zero (2.7 gives 2, -0.5 gives 0). */
    void setCutOff (float value);

private:
    int sampleRate;
    int stepSize;
    int blockSize;
    std::unique_ptr<_VampPlugin::Vamp::RealTime> stepDuration;
    std::unique_ptr<PYIN> tracker;
    std::unique_ptr<_VampPlugin::Vamp::RealTime> frameTime;
    std::vector<float> pendingSamples;
    std::vector<float> pitches;
    size_t readPosition = 0;
    int cutOff = 0;
};
