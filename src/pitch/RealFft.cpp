#include "pitch/RealFft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace
{
    struct PlanPair
    {
        fftw_plan forward = nullptr, inverse = nullptr;
    };

    // Every length's plans, made once and kept for the life of the program. FFTW's planner is
    // not reentrant: the lock keeps two threads from planning at once (this class is the
    // program's only user of FFTW's double-precision planner).
    PlanPair plansFor (size_t n)
    {
        static std::mutex lock;
        // Never destroyed: an analysis thread may still run while the program ends, and the
        // plans stay reachable (not leaks) for the leak checker.
        static auto& plans = *new std::map<size_t, PlanPair>();

        const std::lock_guard<std::mutex> guard (lock);

        if (const auto found = plans.find (n); found != plans.end())
            return found->second;

        // Planned on scratch buffers of the alignment allocate() gives, so that the plans can
        // run on any such buffer. FFTW_ESTIMATE picks the algorithm without timing trials, so
        // every run of the program computes exactly the same values.
        auto* real = fftw_alloc_real (n);
        auto* complex = fftw_alloc_complex (n / 2 + 1);

        if (real == nullptr || complex == nullptr)
        {
            fftw_free (real);
            fftw_free (complex);
            throw std::bad_alloc();
        }

        PlanPair made;
        made.forward = fftw_plan_dft_r2c_1d ((int) n, real, complex, FFTW_ESTIMATE);
        made.inverse = fftw_plan_dft_c2r_1d ((int) n, complex, real, FFTW_ESTIMATE);
        fftw_free (real);
        fftw_free (complex);

        if (made.forward == nullptr || made.inverse == nullptr)
        {
            fftw_destroy_plan (made.forward);
            fftw_destroy_plan (made.inverse);
            throw std::bad_alloc();
        }

        plans.emplace (n, made);
        return made;
    }
}

RealFft::RealFft (size_t n)
    : length (n)
{
    if (n == 0)
        return;

    // FFTW takes the length as an int.
    if (n % 2 != 0 || n > (size_t) 1 << 30)
        throw std::invalid_argument ("RealFft: the length must be even and at most 2^30");

    const auto plans = plansFor (n);
    forwardPlan = plans.forward;
    inversePlan = plans.inverse;
}

void RealFft::forward (double* real, double* complex) const noexcept
{
    fftw_execute_dft_r2c (forwardPlan, real, reinterpret_cast<fftw_complex*> (complex));
}

void RealFft::inverse (double* complex, double* real) const noexcept
{
    fftw_execute_dft_c2r (inversePlan, reinterpret_cast<fftw_complex*> (complex), real);
}

double* RealFft::allocate (size_t count)
{
    auto* buffer = fftw_alloc_real (count == 0 ? 1 : count);

    if (buffer == nullptr)
        throw std::bad_alloc();

    return buffer;
}

void RealFft::release (double* buffer) noexcept
{
    fftw_free (buffer);
}
