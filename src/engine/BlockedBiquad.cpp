#include "engine/BlockedBiquad.h"

void BlockedBiquad::setCoefficients (const juce::IIRCoefficients& newCoefficients) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    const auto* c = newCoefficients.coefficients;
    b0 = c[0];
    b1 = c[1];
    b2 = c[2];
    a1 = c[3];
    a2 = c[4];

    // As a state-space system: state' = A state + B input, output = state1 + b0 input, with
    // A = [[-a1, 1], [-a2, 0]] and B = (b1 - a1 b0, b2 - a2 b0). Output k of eight takes
    // (1, 0) A^k of the state, b0 of its own input and (1, 0) A^(k-1-j) B of each earlier input j.
    const double A[2][2] = { { -a1, 1.0 }, { -a2, 0.0 } };
    const double B[2] = { b1 - a1 * b0, b2 - a2 * b0 };

    double row[2] = { 1.0, 0.0 };   // (1, 0) A^k
    double impulse[stride] {};      // the response to one input, k samples after it
    impulse[0] = b0;

    for (int k = 0; k < stride; ++k)
    {
        fromState1[k] = row[0];
        fromState2[k] = row[1];

        if (k + 1 < stride)
            impulse[k + 1] = row[0] * B[0] + row[1] * B[1];

        const double next[2] = { row[0] * A[0][0] + row[1] * A[1][0], row[0] * A[0][1] + row[1] * A[1][1] };
        row[0] = next[0];
        row[1] = next[1];
    }

    for (int j = 0; j < stride; ++j)
        for (int k = 0; k < stride; ++k)
            fromInput[j][k] = k >= j ? (float) impulse[k - j] : 0.0f;

    active = true;
}

void BlockedBiquad::reset() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    state1 = state2 = 0.0;
}

void BlockedBiquad::processEight (float* samples) noexcept
{
    // Written so that the compiler keeps each row of eight in vector registers.
    float input[stride], fromInputs[stride] {};
    for (int k = 0; k < stride; ++k)
        input[k] = samples[k];

    for (int j = 0; j < stride; ++j)
        for (int k = 0; k < stride; ++k)
            fromInputs[k] += fromInput[j][k] * input[j];

    double output[stride];
    for (int k = 0; k < stride; ++k)
    {
        output[k] = fromState1[k] * state1 + fromState2[k] * state2 + fromInputs[k];
        samples[k] = (float) output[k];
    }

    // The state the recursion leaves after the last two samples.
    const auto previousState2 = b2 * input[stride - 2] - a2 * output[stride - 2];
    state1 = b1 * input[stride - 1] - a1 * output[stride - 1] + previousState2;
    state2 = b2 * input[stride - 1] - a2 * output[stride - 1];
}

void BlockedBiquad::processOne (float& sample) noexcept
{
    const double input = sample;
    const auto output = b0 * input + state1;
    sample = (float) output;
    state1 = b1 * input - a1 * output + state2;
    state2 = b2 * input - a2 * output;
}

void BlockedBiquad::processSamples (float* samples, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (! active)
        return;

    int i = 0;
    for (; i + stride <= numSamples; i += stride)
        processEight (samples + i);

    for (; i < numSamples; ++i)
        processOne (samples[i]);

    // A decaying state would otherwise end in denormals, which are slow on some processors.
    JUCE_SNAP_TO_ZERO (state1);
    JUCE_SNAP_TO_ZERO (state2);
}
