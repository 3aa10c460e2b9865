#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

namespace mu { class Parser; struct SToken; }

/** A user's equation of the variable "x" (a waveform over one period, x from 0 to 2π).

    The text is compiled, and evaluated once, by compile() on the message thread, so that every
    syntax or name error surfaces there with a readable message. Once compiled, evaluate() is safe
    on the audio thread: it neither allocates nor throws.

    Besides muparser's own functions the equation knows the constants pi, epsilon and infinity
    and a few functions that equation files commonly use (pow, floor, ceil, round, trunc, frac,
    sgn, clamp, hypot, cot, sec, csc, mod and the operator %).
*/
class EquationParser
{
public:
    EquationParser();
    ~EquationParser();

    /** Compiles the text. Returns true on success; otherwise evaluate() gives 0 and getError()
        says what is wrong. Message thread only. */
    bool compile (const std::string& equationText);

    bool isCompiled() const noexcept                { return compiled; }

    /** Empty when the equation compiled; otherwise a sentence naming the equation and what is
        wrong with it in the user's terms, in the language current when it was compiled. */
    const juce::String& getError() const noexcept   { return error; }

    /** The equation's value at x; 0 when it did not compile or when the value is not finite.
        Real-time safe. */
    double evaluate (double x) noexcept;

    /** The most values evaluateBlock() takes at once. */
    static constexpr int blockLength = 64;

    /** The equation's values at `count` values of x (at most blockLength), exactly as evaluate()
        gives them one by one, in one pass over the compiled equation per block instead of one
        per value. Real-time safe: it neither allocates, throws nor starts a thread. */
    void evaluateBlock (const double* xs, double* results, int count) noexcept;

    /** True when evaluateBlock() runs the compiled equation over the whole block; false when it
        has to evaluate value by value (an equation with a condition or an assignment, whose
        order of evaluation a block cannot keep). */
    bool evaluatesInBlocks() const noexcept   { return blockProgram != nullptr; }

private:
    struct BlockProgram;

    void runBlockProgram (const double* xs, double* results, int count) const noexcept;
    bool blockProgramMatchesParser();

    std::unique_ptr<mu::Parser> parser;
    std::unique_ptr<BlockProgram> blockProgram;
    double variable = 0.0;  // muparser reads "x" from here, so the object must not move
    bool compiled = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquationParser)
};
