#include "engine/EquationParser.h"

#include <muParser.h>

#include <cmath>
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

EquationParser::EquationParser() = default;
EquationParser::~EquationParser() = default;

bool EquationParser::compile (const std::string& equationText)
{
    compiled = false;
    error.clear();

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
    }
    catch (const mu::Parser::exception_type& e)
    {
        parser.reset();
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
