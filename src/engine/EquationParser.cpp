#include "engine/EquationParser.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Functions that equation files may use and muparser lacks, under the names those files use.
    void defineCompatibilityFunctions (mu::Parser& parser)
    {
        using Fn1 = mu::value_type (*) (mu::value_type);
        using Fn2 = mu::value_type (*) (mu::value_type, mu::value_type);
        using Fn3 = mu::value_type (*) (mu::value_type, mu::value_type, mu::value_type);

        parser.DefineFun ("floor", static_cast<Fn1> ([] (double v) { return std::floor (v); }));
        parser.DefineFun ("ceil",  static_cast<Fn1> ([] (double v) { return std::ceil (v); }));
        parser.DefineFun ("round", static_cast<Fn1> ([] (double v) { return std::round (v); }));
        parser.DefineFun ("trunc", static_cast<Fn1> ([] (double v) { return std::trunc (v); }));
        parser.DefineFun ("frac",  static_cast<Fn1> ([] (double v) { return v - std::trunc (v); }));
        parser.DefineFun ("sgn",   static_cast<Fn1> ([] (double v) { return double ((v > 0.0) - (v < 0.0)); }));
        parser.DefineFun ("cot",   static_cast<Fn1> ([] (double v) { return 1.0 / std::tan (v); }));
        parser.DefineFun ("sec",   static_cast<Fn1> ([] (double v) { return 1.0 / std::cos (v); }));
        parser.DefineFun ("csc",   static_cast<Fn1> ([] (double v) { return 1.0 / std::sin (v); }));

        parser.DefineFun ("pow",   static_cast<Fn2> ([] (double a, double b) { return std::pow (a, b); }));
        parser.DefineFun ("hypot", static_cast<Fn2> ([] (double a, double b) { return std::hypot (a, b); }));
        parser.DefineFun ("mod",   static_cast<Fn2> ([] (double a, double b) { return std::fmod (a, b); }));
        parser.DefineOprt ("%", static_cast<Fn2> ([] (double a, double b) { return std::fmod (a, b); }),
                           mu::prMUL_DIV, mu::oaLEFT, true);

        // clamp (low, value, high)
        parser.DefineFun ("clamp", static_cast<Fn3> ([] (double low, double v, double high)
                                                     { return std::min (std::max (v, low), high); }));
    }
}

//==============================================================================
/** The compiled equation (muparser's own bytecode, in its order) and a stack of blockLength values
    per place, both made on the message thread: a block runs each step of the equation over all
    its values before the next step. */
struct EquationParser::BlockProgram
{
    std::vector<mu::SToken> steps;
    std::vector<double> stack;

    static constexpr int largestArgumentCount = 16;

    /** The steps of `parser`'s bytecode when a block can run each of them over all its values,
        with the stack they need; null when one of them cannot (a condition jumps per value, an
        assignment writes a variable, a string or bulk function takes other arguments) or reads
        a variable other than `x`. */
    static std::unique_ptr<BlockProgram> make (const mu::Parser& parser, const double* x)
    {
        auto program = std::make_unique<BlockProgram>();
        const auto& bytecode = parser.GetByteCode();
        const auto* step = bytecode.GetBase();
        int depth = 0, deepest = 0;

        for (size_t i = 0; i < bytecode.GetSize() && step[i].Cmd != mu::cmEND; ++i)
        {
            const auto& s = step[i];

            switch (s.Cmd)
            {
                case mu::cmLE: case mu::cmGE: case mu::cmNEQ: case mu::cmEQ: case mu::cmLT: case mu::cmGT:
                case mu::cmADD: case mu::cmSUB: case mu::cmMUL: case mu::cmDIV: case mu::cmPOW:
                case mu::cmLAND: case mu::cmLOR:
                    depth -= 1;
                    break;

                case mu::cmVAR: case mu::cmVARPOW2: case mu::cmVARPOW3: case mu::cmVARPOW4: case mu::cmVARMUL:
                    if (s.Val.ptr != x)
                        return nullptr;
                    depth += 1;
                    break;

                case mu::cmVAL:
                    depth += 1;
                    break;

                case mu::cmFUNC:
                {
                    const auto argc = s.Fun.argc;
                    if (argc > 4 || argc < -largestArgumentCount || s.Fun.cb == nullptr)
                        return nullptr;
                    depth += argc >= 0 ? 1 - argc : 1 + argc;
                    break;
                }

                default:
                    return nullptr;
            }

            if (depth < 1)
                return nullptr;

            deepest = std::max (deepest, depth);
            program->steps.push_back (s);
        }

        if (depth < 1 || program->steps.empty())
            return nullptr;

        program->stack.assign ((size_t) deepest * blockLength, 0.0);
        return program;
    }
};

EquationParser::EquationParser() = default;
EquationParser::~EquationParser() = default;

bool EquationParser::compile (const std::string& equationText)
{
    compiled = false;
    error.clear();
    blockProgram.reset();

    try
    {
        auto newParser = std::make_unique<mu::Parser>();
        newParser->DefineVar ("x", &variable);
        newParser->DefineConst ("pi", juce::MathConstants<double>::pi);
        newParser->DefineConst ("epsilon", std::numeric_limits<double>::epsilon());
        newParser->DefineConst ("infinity", std::numeric_limits<double>::infinity());
        defineCompatibilityFunctions (*newParser);
        newParser->SetExpr (equationText);

        // muparser parses on the first evaluation and throws there: do it now, not in the render.
        variable = 0.0;
        newParser->Eval();

        parser = std::move (newParser);
        compiled = true;

        // Evaluated a block at a time where that gives every value evaluate() gives.
        blockProgram = BlockProgram::make (*parser, &variable);
        if (blockProgram != nullptr && ! blockProgramMatchesParser())
            blockProgram.reset();
    }
    catch (const mu::Parser::exception_type& e)
    {
        parser.reset();
        blockProgram.reset();
        error = "The equation \"" + juce::String (equationText) + "\" cannot be used: "
                  + juce::String (e.GetMsg());
    }

    return compiled;
}

double EquationParser::evaluate (double x) noexcept
{
    if (! compiled)
        return 0.0;

    variable = x;

    try
    {
        const auto value = parser->Eval();
        return std::isfinite (value) ? value : 0.0;
    }
    catch (...)
    {
        return 0.0;
    }
}

//==============================================================================
void EquationParser::evaluateBlock (const double* xs, double* results, int count) noexcept
{
    count = juce::jlimit (0, blockLength, count);

    if (! compiled)
    {
        std::fill (results, results + count, 0.0);
        return;
    }

    if (blockProgram == nullptr)
    {
        for (int i = 0; i < count; ++i)
            results[i] = evaluate (xs[i]);
        return;
    }

    runBlockProgram (xs, results, count);

    for (int i = 0; i < count; ++i)
        if (! std::isfinite (results[i]))
            results[i] = 0.0;
}

void EquationParser::runBlockProgram (const double* xs, double* results, int count) const noexcept
{
    // Each step does what muparser's evaluation does for one value, for all the block's values;
    // the functions are muparser's and the file's own, called through the same pointers.
    auto* stack = blockProgram->stack.data();
    const auto slot = [stack] (int place) { return stack + (size_t) place * blockLength; };
    int top = -1;

    const auto binary = [&] (auto&& op)
    {
        auto* a = slot (top - 1);
        const auto* b = slot (top);
        for (int i = 0; i < count; ++i)
            a[i] = op (a[i], b[i]);
        --top;
    };

    try
    {
        for (const auto& step : blockProgram->steps)
        {
            switch (step.Cmd)
            {
                case mu::cmLE:   binary ([] (double a, double b) { return (double) (a <= b); }); break;
                case mu::cmGE:   binary ([] (double a, double b) { return (double) (a >= b); }); break;
                case mu::cmNEQ:  binary ([] (double a, double b) { return (double) (a != b); }); break;
                case mu::cmEQ:   binary ([] (double a, double b) { return (double) (a == b); }); break;
                case mu::cmLT:   binary ([] (double a, double b) { return (double) (a < b); }); break;
                case mu::cmGT:   binary ([] (double a, double b) { return (double) (a > b); }); break;
                case mu::cmADD:  binary ([] (double a, double b) { return a + b; }); break;
                case mu::cmSUB:  binary ([] (double a, double b) { return a - b; }); break;
                case mu::cmMUL:  binary ([] (double a, double b) { return a * b; }); break;
                case mu::cmDIV:  binary ([] (double a, double b) { return a / b; }); break;
                case mu::cmPOW:  binary ([] (double a, double b) { return std::pow (a, b); }); break;
                case mu::cmLAND: binary ([] (double a, double b) { return (double) (a != 0.0 && b != 0.0); }); break;
                case mu::cmLOR:  binary ([] (double a, double b) { return (double) (a != 0.0 || b != 0.0); }); break;

                case mu::cmVAR:
                    std::memcpy (slot (++top), xs, sizeof (double) * (size_t) count);
                    break;

                case mu::cmVAL:
                {
                    auto* out = slot (++top);
                    std::fill (out, out + count, step.Val.data2);
                    break;
                }

                case mu::cmVARPOW2: { auto* out = slot (++top); for (int i = 0; i < count; ++i) out[i] = xs[i] * xs[i]; break; }
                case mu::cmVARPOW3: { auto* out = slot (++top); for (int i = 0; i < count; ++i) out[i] = xs[i] * xs[i] * xs[i]; break; }
                case mu::cmVARPOW4: { auto* out = slot (++top); for (int i = 0; i < count; ++i) out[i] = xs[i] * xs[i] * xs[i] * xs[i]; break; }

                case mu::cmVARMUL:
                {
                    auto* out = slot (++top);
                    const auto factor = step.Val.data, offset = step.Val.data2;
                    for (int i = 0; i < count; ++i)
                        out[i] = xs[i] * factor + offset;
                    break;
                }

                case mu::cmFUNC:
                {
                    const auto& f = step.Fun.cb;

                    switch (step.Fun.argc)
                    {
                        case 0:
                        {
                            auto* out = slot (++top);
                            for (int i = 0; i < count; ++i)
                                out[i] = f.call_fun<0>();
                            break;
                        }
                        case 1:
                        {
                            auto* a = slot (top);
                            for (int i = 0; i < count; ++i)
                                a[i] = f.call_fun<1> (a[i]);
                            break;
                        }
                        case 2:
                        {
                            auto* a = slot (top - 1);
                            const auto* b = slot (top);
                            for (int i = 0; i < count; ++i)
                                a[i] = f.call_fun<2> (a[i], b[i]);
                            top -= 1;
                            break;
                        }
                        case 3:
                        {
                            auto* a = slot (top - 2);
                            const auto *b = slot (top - 1), *c = slot (top);
                            for (int i = 0; i < count; ++i)
                                a[i] = f.call_fun<3> (a[i], b[i], c[i]);
                            top -= 2;
                            break;
                        }
                        case 4:
                        {
                            auto* a = slot (top - 3);
                            const auto *b = slot (top - 2), *c = slot (top - 1), *d = slot (top);
                            for (int i = 0; i < count; ++i)
                                a[i] = f.call_fun<4> (a[i], b[i], c[i], d[i]);
                            top -= 3;
                            break;
                        }
                        default:
                        {
                            // A function of any number of arguments (sum, min, max...) takes them side
                            // by side, as muparser's stack holds them.
                            const auto argc = -step.Fun.argc;
                            double arguments[BlockProgram::largestArgumentCount];
                            auto* first = slot (top - argc + 1);

                            for (int i = 0; i < count; ++i)
                            {
                                for (int k = 0; k < argc; ++k)
                                    arguments[k] = slot (top - argc + 1 + k)[i];
                                first[i] = f.call_multfun (arguments, argc);
                            }

                            top -= argc - 1;
                            break;
                        }
                    }
                    break;
                }

                default:
                    break;   // refused when the program was made
            }
        }

        std::memcpy (results, slot (top), sizeof (double) * (size_t) count);
    }
    catch (...)
    {
        std::fill (results, results + count, 0.0);
    }
}

bool EquationParser::blockProgramMatchesParser()
{
    // The block must give exactly the parser's values: tried over a period and past its ends.
    double xs[blockLength], fromBlock[blockLength];
    for (int i = 0; i < blockLength; ++i)
        xs[i] = -1.0 + (juce::MathConstants<double>::twoPi + 2.0) * i / (blockLength - 1);

    runBlockProgram (xs, fromBlock, blockLength);

    for (int i = 0; i < blockLength; ++i)
    {
        variable = xs[i];
        const auto one = parser->Eval();
        const auto same = std::isnan (one) ? std::isnan (fromBlock[i]) : std::memcmp (&one, &fromBlock[i], sizeof (double)) == 0;
        if (! same)
            return false;
    }

    return true;
}
