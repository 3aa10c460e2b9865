/*
 * Runs one synthetic signal through BlockedBiquad and through JUCE's own IIRFilter, and judges
 * both against the same recursion computed in double. Both filters work in place on their own
 * copies, cut into equal blocks, so state has to carry over from one block to the next. A second
 * test covers the filter before it has coefficients and after a reset.
 */
#include <gtest/gtest.h>

#include "engine/BlockedBiquad.h"

#include <cmath>
#include <vector>

namespace
{
/** Two seconds of a low hum, a tone and noise at 48 kHz: what a 50 Hz high-pass gets. */
std::vector<float> testSignal()
{
    // The fixed seed makes the noise the same in every run, so the error bounds are checked
    // against repeatable input.
    juce::Random random (3);
    std::vector<float> signal (96000);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = (double) i / 48000.0;
        signal[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 30.0 * t)
                             + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t))
                    + 0.2f * (random.nextFloat() - 0.5f);
    }
    return signal;
}
} // namespace

TEST (BlockedBiquad, GivesTheFrameworksFilterOutputInBlocksOfAnyLengthNoFurtherFromTheExactFilter)
{
    const auto input = testSignal();

    struct Case { const char* name; juce::IIRCoefficients coefficients; int blockLength; };
    const Case cases[] = {
        { "50 Hz high-pass, 512", juce::IIRCoefficients::makeHighPass (48000.0, 50.0), 512 },
        { "50 Hz high-pass, 7", juce::IIRCoefficients::makeHighPass (48000.0, 50.0), 7 },
        { "50 Hz high-pass, 1", juce::IIRCoefficients::makeHighPass (48000.0, 50.0), 1 },
        { "50 Hz high-pass, 13", juce::IIRCoefficients::makeHighPass (44100.0, 50.0), 13 },
        { "2 kHz low-pass, 100", juce::IIRCoefficients::makeLowPass (48000.0, 2000.0), 100 },
        { "resonant peak, 64", juce::IIRCoefficients::makePeakFilter (48000.0, 1000.0, 8.0, 4.0f), 64 },
    };

    for (const auto& c : cases)
    {
        juce::IIRFilter framework;
        framework.setCoefficients (c.coefficients);
        BlockedBiquad filter;
        filter.setCoefficients (c.coefficients);

        auto old = input, blocked = input;
        for (size_t start = 0; start < input.size(); start += (size_t) c.blockLength)
        {
            // The last block may be shorter: 96000 samples in blocks of 512 leave 256, in blocks
            // of 7 leave 2.
            const auto n = (int) std::min ((size_t) c.blockLength, input.size() - start);
            framework.processSamples (old.data() + start, n);
            filter.processSamples (blocked.data() + start, n);
        }

        // The same recursion on the same coefficients, in double.
        const auto* k = c.coefficients.coefficients;
        double state1 = 0.0, state2 = 0.0, oldError = 0.0, blockedError = 0.0, difference = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            const double in = input[i];
            const auto exact = k[0] * in + state1;
            // state1 must be updated first, because it needs state2 from the previous sample. k[3]
            // and k[4] weigh the output fed back, hence the minus signs.
            state1 = k[1] * in - k[3] * exact + state2;
            state2 = k[2] * in - k[4] * exact;

            oldError = std::max (oldError, std::abs (old[i] - exact));
            blockedError = std::max (blockedError, std::abs (blocked[i] - exact));
            difference = std::max (difference, (double) std::abs (old[i] - blocked[i]));
        }

        // The bound is relative: float rounding may push both filters off the exact output, but
        // the blocked one by at most 1e-6 more at its worst sample.
        EXPECT_LE (blockedError, oldError + 1.0e-6) << c.name;
        EXPECT_LT (difference, 2.0e-4) << c.name << ": -74 dB of a signal of about one";
    }
}

TEST (BlockedBiquad, PassesItsInputUntilGivenCoefficientsAndForgetsThePastOnReset)
{
    auto signal = testSignal();
    signal.resize (100);

    BlockedBiquad filter;
    auto passed = signal;
    filter.processSamples (passed.data(), (int) passed.size());
    EXPECT_EQ (passed, signal);

    filter.setCoefficients (juce::IIRCoefficients::makeHighPass (48000.0, 50.0));
    auto first = signal;
    filter.processSamples (first.data(), (int) first.size());

    // Only the state is cleared. The coefficients stay, so the same samples in one block of 100
    // must give bit-identical output.
    filter.reset();
    auto again = signal;
    filter.processSamples (again.data(), (int) again.size());
    EXPECT_EQ (again, first);
}
