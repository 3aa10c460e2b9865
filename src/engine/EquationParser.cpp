/*
 * Turns a user's formula of x into something that can be computed at audio rate, one value or up
 * to 64 at a time. compile() builds a muparser parser, forces its parsing with one evaluation and
 * turns a parser error into a sentence for the user. From the parsed bytecode it then tries to
 * make a block program, and keeps it only if it reproduces the parser's values bit for bit.
 * evaluateBlock() runs that program, or falls back to evaluate() for each value. All evaluation
 * writes to state held by the object (the variable x or the block stack), so calls on one object
 * must not overlap, with each other or with compile().
 */
#include "engine/EquationParser.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Functions that equation files may use and muparser lacks, under the names those files use.
    void defineCompatibilityFunctions (mu::Parser& parser)
    {
        using Fn1 = mu::value_type (*) (mu::value_type);
        using Fn2 = mu::value_type (*) (mu::value_type, mu::value_type);
        using Fn3 = mu::value_type (*) (mu::value_type, mu::value_type, mu::value_type);

        // A lambda without captures converts to a plain function pointer, and the pointer's type
        // tells muparser how many arguments the name takes.
        parser.DefineFun ("floor", static_cast<Fn1> ([] (double v) { return std::floor (v); }));
        parser.DefineFun ("ceil",  static_cast<Fn1> ([] (double v) { return std::ceil (v); }));
        // Halves go away from zero: round(2.5) is 3 and round(-2.5) is -3.
        parser.DefineFun ("round", static_cast<Fn1> ([] (double v) { return std::round (v); }));
        parser.DefineFun ("trunc", static_cast<Fn1> ([] (double v) { return std::trunc (v); }));
        // trunc cuts towards zero, so the fraction keeps the sign of its argument: frac(-1.25) is
        // -0.25, not 0.75.
        parser.DefineFun ("frac",  static_cast<Fn1> ([] (double v) { return v - std::trunc (v); }));
        // Each comparison counts as 1 or 0: -3 gives 0 - 1 = -1. Zero gives 0, and so does NaN,
        // for which both comparisons are false.
        parser.DefineFun ("sgn",   static_cast<Fn1> ([] (double v) { return double ((v > 0.0) - (v < 0.0)); }));
        // At a pole this yields an infinity rather than an exception: cot(0) is 1 / 0. If the
        // whole equation still gives an infinity, evaluate() and evaluateBlock() turn it into 0.
        parser.DefineFun ("cot",   static_cast<Fn1> ([] (double v) { return 1.0 / std::tan (v); }));
        parser.DefineFun ("sec",   static_cast<Fn1> ([] (double v) { return 1.0 / std::cos (v); }));
        parser.DefineFun ("csc",   static_cast<Fn1> ([] (double v) { return 1.0 / std::sin (v); }));

        parser.DefineFun ("pow",   static_cast<Fn2> ([] (double a, double b) { return std::pow (a, b); }));
        parser.DefineFun ("hypot", static_cast<Fn2> ([] (double a, double b) { return std::hypot (a, b); }));
        // fmod takes the sign of the dividend: mod(-1, 3) is -1, not 2. An equation that wraps a
        // negative x has to add the period itself.
        parser.DefineFun ("mod",   static_cast<Fn2> ([] (double a, double b) { return std::fmod (a, b); }));
        // The same remainder as mod, with the precedence of * and / and grouped from the left: 10
        // % 4 * 2 is (10 % 4) * 2 = 4. The last argument lets muparser work out constant operands
        // while it parses.
        parser.DefineOprt ("%", static_cast<Fn2> ([] (double a, double b) { return std::fmod (a, b); }),
                           mu::prMUL_DIV, mu::oaLEFT, true);

        // clamp (low, value, high)
        parser.DefineFun ("clamp", static_cast<Fn3> ([] (double low, double v, double high)
                                                     { return std::min (std::max (v, low), high); }));
    }
}

//==============================================================================
namespace
{
    /** `pattern` with %1, %2... replaced by `values`, in one pass, so that a value holding "%2"
        stays as it is. */
    juce::String withValues (const juce::String& pattern, std::initializer_list<juce::String> values)
    {
        const std::vector<juce::String> list (values);
        juce::String result;
        for (auto p = pattern.getCharPointer(); ! p.isEmpty();)
        {
            // p now stands on the character after c. At the end of the pattern that is the
            // terminating null, which makes the index negative, so a lone "%" at the end is copied
            // as it is.
            const auto c = p.getAndAdvance();
            // A single digit is read, so a pattern can name %1 to %9: "%12" is the first value
            // followed by a 2. A number beyond the list is copied unchanged.
            const auto index = (int) *p - '1';
            if (c == '%' && index >= 0 && index < (int) list.size())
            {
                result << list[(size_t) index];
                // Steps over the digit, which the value has replaced together with its "%".
                ++p;
            }
            else
            {
                result << juce::String::charToString (c);
            }
        }
        return result;
    }

    /** A character of a name: a letter (of any script), a digit or an underscore. */
    bool isNameCharacter (juce::juce_wchar c)
    {
        // Everything beyond ASCII counts, signs such as "×" included: an unknown word is then
        // quoted whole instead of being cut at its first accented letter.
        return c == '_' || c > 0x7f || juce::CharacterFunctions::isLetterOrDigit (c);
    }

    /** What is wrong with an equation, in the user's terms, from the parser's error code: the
        parser's own messages name its internals ("Internal error", "token", positions from 0). */
    juce::String describeFault (const std::string& text, const mu::ParserError& e, const mu::Parser* parser)
    {
        const auto token = juce::String (e.GetToken()).trim();

        // The parser counts bytes from 0; the user counts characters from 1.
        const auto bytePosition = e.GetPos();
        // The bytes before the fault are decoded and counted as characters. In "π*)" the bracket
        // is at byte 3, because π takes two bytes; the text before it has 2 characters, so the
        // user is told 3. A position outside the text leaves the number empty.
        const auto position = bytePosition >= 0 && (size_t) bytePosition < text.size()
                                ? juce::String (juce::String::fromUTF8 (text.data(), bytePosition).length() + 1)
                                : juce::String();
        const auto at = [&] (const juce::String& pattern) { return withValues (pattern, { token, position }); };

        const auto isFunction = [&] (const juce::String& name)
        {
            // Asked of the parser that failed, so that the functions added in this file are found
            // as well as muparser's own.
            return parser != nullptr && parser->GetFunDef().count (name.toStdString()) > 0;
        };

        juce::String reason;
        switch (e.GetCode())
        {
            case mu::ecEMPTY_EXPRESSION:
                reason = TRANS ("it is empty. Write a formula of x, such as sin(x).");
                break;

            case mu::ecUNEXPECTED_OPERATOR:
                reason = at (TRANS ("the operator \"%1\" at character %2 has no value before it."));
                break;

            case mu::ecUNASSIGNABLE_TOKEN:
            {
                // The parser gives the rest of the text from there: the name or number is its
                // first run of letters, digits and points.
                int length = 0;
                while (length < token.length() && (isNameCharacter (token[length]) || token[length] == '.'))
                    ++length;
                // When the text starts with a sign, length is 0 and the word is that one sign. For
                // "foo+1" the word is "foo".
                const auto word = token.substring (0, juce::jmax (1, length));
                const auto about = [&] (const juce::String& pattern) { return withValues (pattern, { word, position }); };

                // The order of the tests matters. A sign must be sorted out first, since the later
                // tests take the word for a name or a number, and a known function must be found
                // before the last branch calls it unknown.
                if (length == 0)
                    reason = about (TRANS ("the sign \"%1\" at character %2 has no meaning in an equation."));
                else if (isFunction (word))
                    reason = about (TRANS ("the function \"%1\" at character %2 takes its value in brackets, as in %1(x)."));
                else if (juce::CharacterFunctions::isDigit (word[0]) || word[0] == '.')
                    reason = about (TRANS ("\"%1\" at character %2 is not a number."));
                else
                    reason = about (TRANS ("\"%1\" at character %2 is unknown: an equation knows x, pi, epsilon, infinity "
                                           "and functions such as sin, cos, pow and sqrt."));
                break;
            }

            case mu::ecUNEXPECTED_EOF:
                reason = TRANS ("it ends too early: a value or a closing bracket is missing at its end.");
                break;

            case mu::ecUNEXPECTED_ARG_SEP:
            case mu::ecUNEXPECTED_ARG:
                reason = at (TRANS ("the comma at character %2 is out of place: commas only separate the values "
                                    "given to a function, as in pow(x, 2)."));
                break;

            case mu::ecUNEXPECTED_VAL:
            case mu::ecUNEXPECTED_VAR:
            case mu::ecUNEXPECTED_FUN:
                reason = at (TRANS ("\"%1\" at character %2 follows a value with no operator between them: write 2*x, not 2x."));
                break;

            case mu::ecUNEXPECTED_PARENS:
                // The two brackets fail for different reasons: an opening one comes straight after
                // a value, as in 2(x+1), while a closing one has no partner or encloses nothing.
                reason = token == "("
                           ? at (TRANS ("the bracket at character %2 follows a value with no operator between them: write 2*(x+1), not 2(x+1)."))
                           : at (TRANS ("the closing bracket at character %2 has nothing to close, or closes empty brackets."));
                break;

            case mu::ecMISSING_PARENS:
                reason = TRANS ("a bracket is opened and never closed: a \")\" is missing.");
                break;

            case mu::ecTOO_MANY_PARAMS:
                reason = at (TRANS ("the function \"%1\" is given more values than it takes."));
                break;

            case mu::ecTOO_FEW_PARAMS:
                reason = at (TRANS ("the function \"%1\" is given fewer values than it needs."));
                break;

            case mu::ecUNEXPECTED_STR:
            case mu::ecSTRING_EXPECTED:
            case mu::ecVAL_EXPECTED:
            case mu::ecUNTERMINATED_STRING:
            case mu::ecOPRT_TYPE_CONFLICT:
            case mu::ecSTR_RESULT:
                reason = TRANS ("it holds a text in quotation marks: an equation computes with numbers only.");
                break;

            case mu::ecUNEXPECTED_CONDITIONAL:
            case mu::ecMISPLACED_COLON:
                // The parser names no sign for a colon, and points past it.
                reason = withValues (TRANS ("the \"%1\" is out of place: a choice is written as x < pi ? 1 : -1."),
                                     { token.isEmpty() ? juce::String (":") : token });
                break;

            case mu::ecMISSING_ELSE_CLAUSE:
                reason = TRANS ("a choice with \"?\" lacks its \":\" and the value taken otherwise, as in x < pi ? 1 : -1.");
                break;

            case mu::ecDOMAIN_ERROR:
            case mu::ecDIV_BY_ZERO:
                reason = TRANS ("it divides by zero or gives a function a value outside its range.");
                break;

            case mu::ecIDENTIFIER_TOO_LONG:
            case mu::ecEXPRESSION_TOO_LONG:
            case mu::ecUNREASONABLE_NUMBER_OF_COMPUTATIONS:
                reason = TRANS ("it is too long.");
                break;

            case mu::ecINVALID_CHARACTERS_FOUND:
                reason = TRANS ("it holds characters that cannot be typed in an equation, such as control characters.");
                break;

            default:
            {
                // The parser fails this way when an operator lacks a value, as at the end of "x*+".
                const auto trimmed = juce::String (text).trimEnd();
                // The last visible character decides the message: "x*+" is reported as ending with
                // "+", while "(x*)+1" ends with a digit and gets the general sentence.
                const auto last = trimmed.getLastCharacter();
                if (juce::String ("+-*/^%<>=!&|?:,(").containsChar (last) && trimmed.isNotEmpty())
                    reason = withValues (TRANS ("it ends with \"%1\", which has no value after it."), { juce::String::charToString (last) });
                else
                    reason = TRANS ("an operator in it has no value on one of its sides.");
                break;
            }
        }

        // The equation may itself contain a placeholder, as x%2 does. It is inserted as a value
        // and not scanned again, so the reason cannot land inside it.
        return withValues (TRANS ("The equation \"%1\" cannot be used: %2"),
                           { juce::String (text), reason });
    }
}

//==============================================================================
/** The compiled equation (muparser's own bytecode, in its order) and a stack of blockLength values
    per place, both made on the message thread: a block runs each step of the equation over all
    its values before the next step. */
struct EquationParser::BlockProgram
{
    // In postfix order: the operands of a step come before it and lie on top of the stack when it
    // runs.
    std::vector<mu::SToken> steps;
    // Place p occupies the values from p * blockLength on, one for each x of the block. The size
    // is fixed in make(), so that running the program allocates nothing.
    std::vector<double> stack;

    // The size of the local array in which runBlockProgram() gathers the arguments of one call;
    // make() refuses a function with more.
    static constexpr int largestArgumentCount = 16;

    /** The steps of `parser`'s bytecode when a block can run each of them over all its values,
        with the stack they need; null when one of them cannot (a condition jumps per value, an
        assignment writes a variable, a string or bulk function takes other arguments) or reads
        a variable other than `x`. */
    static std::unique_ptr<BlockProgram> make (const mu::Parser& parser, const double* x)
    {
        auto program = std::make_unique<BlockProgram>();
        // The bytecode exists only once the parser has evaluated its expression, so compile()
        // calls Eval() before it comes here.
        const auto& bytecode = parser.GetByteCode();
        const auto* step = bytecode.GetBase();
        // The steps are played through with the stack's height alone: depth is the number of
        // values on it after the current step, deepest the most it ever holds.
        int depth = 0, deepest = 0;

        for (size_t i = 0; i < bytecode.GetSize() && step[i].Cmd != mu::cmEND; ++i)
        {
            const auto& s = step[i];

            switch (s.Cmd)
            {
                case mu::cmLE: case mu::cmGE: case mu::cmNEQ: case mu::cmEQ: case mu::cmLT: case mu::cmGT:
                case mu::cmADD: case mu::cmSUB: case mu::cmMUL: case mu::cmDIV: case mu::cmPOW:
                case mu::cmLAND: case mu::cmLOR:
                    // Two operands are replaced by one result.
                    depth -= 1;
                    break;

                case mu::cmVAR: case mu::cmVARPOW2: case mu::cmVARPOW3: case mu::cmVARPOW4: case mu::cmVARMUL:
                    // Variables are told apart by address. The block program reads its xs wherever
                    // the bytecode refers to this one, so another variable would get the wrong
                    // values.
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
                    // A negative argc marks a function of any number of arguments, with -argc of
                    // them given. Fixed counts stop at 4 because runBlockProgram() has a case for
                    // each count from 0 to 4.
                    if (argc > 4 || argc < -largestArgumentCount || s.Fun.cb == nullptr)
                        return nullptr;
                    // The arguments are taken off and one result is put on. pow(a, b) has argc 2
                    // and changes the depth by -1; a call with no arguments adds 1; min of three
                    // values has argc -3 and changes it by -2.
                    depth += argc >= 0 ? 1 - argc : 1 + argc;
                    break;
                }

                default:
                    return nullptr;
            }

            // Each step leaves its result on the stack, so a depth below 1 means that it took more
            // values than there were. Refusing it here keeps runBlockProgram() from reaching below
            // place 0, which it does not check.
            if (depth < 1)
                return nullptr;

            deepest = std::max (deepest, depth);
            program->steps.push_back (s);
        }

        if (depth < 1 || program->steps.empty())
            return nullptr;

        // For sin(x) + cos(x) the depth goes 1, 1, 2, 2, 1: two places, or 128 values.
        program->stack.assign ((size_t) deepest * blockLength, 0.0);
        return program;
    }
};

// The constructor and destructor are defined here because the header only declares mu::Parser and
// BlockProgram, and a unique_ptr needs the complete type to destroy what it holds.
EquationParser::EquationParser() = default;
EquationParser::~EquationParser() = default;

bool EquationParser::compile (const std::string& equationText)
{
    // The results of an earlier compile() are withdrawn first, so that its error or block program
    // cannot be taken for this equation's.
    compiled = false;
    error.clear();
    blockProgram.reset();

    // Declared outside the try block so that the catch can still look up function names in the
    // parser that failed.
    std::unique_ptr<mu::Parser> newParser;

    try
    {
        newParser = std::make_unique<mu::Parser>();
        // muparser keeps the address, not the value: evaluate() sets x by writing to this member
        // before Eval().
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
        // Losing the block program is not an error. The equation stays compiled, and
        // evaluateBlock() computes it value by value.
        if (blockProgram != nullptr && ! blockProgramMatchesParser())
            blockProgram.reset();
    }
    catch (const mu::Parser::exception_type& e)
    {
        error = describeFault (equationText, e, newParser.get());
        parser.reset();
        blockProgram.reset();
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
        // Infinities and NaN become 0 here, so that a pole in a waveform gives a silent sample
        // instead of spoiling whatever the value is added to.
        return std::isfinite (value) ? value : 0.0;
    }
    catch (...)
    {
        // An exception that left this noexcept function would end the program.
        return 0.0;
    }
}

//==============================================================================
void EquationParser::evaluateBlock (const double* xs, double* results, int count) noexcept
{
    // The block stack has room for blockLength values per place. With a count of 200 only the
    // first 64 results are written and the others stay as they were; a negative count writes
    // nothing.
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

    // Only the final values are replaced, as in evaluate(). An infinity on the way can still lead
    // to a finite result: atan(1/x) at 0 is π/2.
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (results[i]))
            results[i] = 0.0;
}

// Needs a block program and a count from 0 to blockLength. The values come out raw, infinities and
// NaN included: blockProgramMatchesParser() compares them in that form, and evaluateBlock()
// replaces them afterwards.
void EquationParser::runBlockProgram (const double* xs, double* results, int count) const noexcept
{
    // Each step does what muparser's evaluation does for one value, for all the block's values;
    // the functions are muparser's and the file's own, called through the same pointers.
    auto* stack = blockProgram->stack.data();
    const auto slot = [stack] (int place) { return stack + (size_t) place * blockLength; };
    // The place of the topmost value; -1 stands for an empty stack.
    int top = -1;

    const auto binary = [&] (auto&& op)
    {
        // The left operand lies below the right one and receives the result: for x - 1, a holds
        // the xs and b holds ones. Swapping them would break subtraction, division, powers and
        // comparisons.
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
                // Both sides have already been computed for every value. Anything other than zero
                // counts as true, and the result is 1 or 0.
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
                // Multiplied from left to right. Grouping it as (x*x)*(x*x) can round differently
                // in the last bit, and a single differing bit makes blockProgramMatchesParser()
                // refuse the program.
                case mu::cmVARPOW4: { auto* out = slot (++top); for (int i = 0; i < count; ++i) out[i] = xs[i] * xs[i] * xs[i] * xs[i]; break; }

                case mu::cmVARMUL:
                {
                    auto* out = slot (++top);
                    // One step for a product and a sum with constants: factor 2 and offset 3 give
                    // 4 at x = 0.5.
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
                            // The first argument lies lowest and its place takes the result. For
                            // clamp(low, value, high), a is low, b the value and c high; a[i] is
                            // read before it is overwritten.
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
                                // The arguments for one x lie blockLength apart in the stack,
                                // while the function expects them next to each other, so they are
                                // gathered for each call.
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

        // Results are written only after the last step, so xs stays readable for every step even
        // when both are the same array.
        std::memcpy (results, slot (top), sizeof (double) * (size_t) count);
    }
    catch (...)
    {
        std::fill (results, results + count, 0.0);
    }
}

// Called by compile() once both the parser and the block program are in place. It leaves the
// variable at the last value tried, which does no harm because evaluate() sets it before each use.
bool EquationParser::blockProgramMatchesParser()
{
    // The block must give exactly the parser's values: tried over a period and past its ends.
    double xs[blockLength], fromBlock[blockLength];
    // 64 points from -1 to 2π + 1, about 0.13 apart. Dividing by blockLength - 1 puts the last one
    // exactly at the upper end: i = 63 gives the whole width.
    for (int i = 0; i < blockLength; ++i)
        xs[i] = -1.0 + (juce::MathConstants<double>::twoPi + 2.0) * i / (blockLength - 1);

    runBlockProgram (xs, fromBlock, blockLength);

    for (int i = 0; i < blockLength; ++i)
    {
        variable = xs[i];
        const auto one = parser->Eval();
        // Bits are compared, because == would accept 0.0 for -0.0. NaN is treated apart: it has
        // many bit patterns, and one NaN is as good as another here.
        const auto same = std::isnan (one) ? std::isnan (fromBlock[i]) : std::memcmp (&one, &fromBlock[i], sizeof (double)) == 0;
        if (! same)
            return false;
    }

    return true;
}
