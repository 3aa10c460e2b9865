#pragma once

#include <cstddef>

struct fftw_plan_s;

/**
    Real-to-complex and complex-to-real transforms of one even length through FFTW, with plans
    made once per length for the whole program and shared by every thread.

    FFTW's planner is not reentrant and may take a moment: a length's plans are made (under one
    lock) the first time any object of that length is made, and never again. Running a plan is
    thread-safe, so objects of the same length on several threads share them. A transform
    allocates nothing.

    The buffers a transform reads and writes must come from allocate(), which gives them the
    alignment the plans were made for.
*/
class RealFft
{
public:
    /** Prepares transforms of n real values: n even, at least 2, or 0 for an object that must
        never transform. Throws std::invalid_argument for other lengths, std::bad_alloc when
        FFTW cannot plan. */
    explicit RealFft (size_t n);

    size_t getLength() const noexcept   { return length; }

    /** n reals in, n / 2 + 1 complex values out as interleaved (re, im) pairs. */
    void forward (double* real, double* complex) const noexcept;

    /** n / 2 + 1 complex values (overwritten) in, n reals out, not divided by n. */
    void inverse (double* complex, double* real) const noexcept;

    /** A buffer of `count` doubles aligned for the transforms, and its release. */
    static double* allocate (size_t count);
    static void release (double* buffer) noexcept;

private:
    size_t length;
    fftw_plan_s* forwardPlan = nullptr;
    fftw_plan_s* inversePlan = nullptr;
};
