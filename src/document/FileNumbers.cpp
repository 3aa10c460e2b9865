#include "document/FileNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
template <typename CharPointer>
CharPointer skipWhitespace (CharPointer p)
{
    return p.findEndOfWhitespace();
}

/** Copies the digits at `p` to `out`, returns how many there were, and leaves `p` after them. */
template <typename CharPointer>
int copyDigits (CharPointer& p, std::string& out)
{
    int count = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p, ++count)
        out += (char) c;
    return count;
}
} // namespace

namespace FileNumbers
{
std::optional<double> parseReal (juce::StringRef text)
{
    auto p = skipWhitespace (text.text);

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // The common case, a plain decimal of at most 300 digits, is converted where it stands: a
    // number that size can be neither too large nor too small for a double.
    {
        auto end = p;
        int digits = 0;
        for (; *end >= '0' && *end <= '9'; ++end)
            ++digits;
        if (*end == '.')
            for (++end; *end >= '0' && *end <= '9'; ++end)
                ++digits;

        if (digits == 0)
            return std::nullopt;

        if (*end != 'e' && *end != 'E' && digits <= 300)
        {
            double value = 0.0;
            const auto* first = reinterpret_cast<const char*> (p.getAddress());
            const auto [last, error] = std::from_chars (first, reinterpret_cast<const char*> (end.getAddress()), value,
                                                        std::chars_format::fixed);
            if (error == std::errc() && std::isfinite (value))
                return negative ? -value : value;
        }
    }

    // Reused: a document of thousands of curve points reads a number for each.
    thread_local std::string mantissa;
    mantissa.clear();
    if (mantissa.capacity() > 1024)
        mantissa.shrink_to_fit();   // not kept at the size of one damaged file's number
    const auto integerDigits = copyDigits (p, mantissa);
    int fractionDigits = 0;

    if (*p == '.')
    {
        ++p;
        mantissa += '.';
        fractionDigits = copyDigits (p, mantissa);
    }

    if (integerDigits + fractionDigits == 0)
        return std::nullopt;

    // The exponent is read with saturation: only whether it is far beyond a double's range matters.
    juce::int64 exponent = 0;
    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        bool negativeExponent = false;
        if (*q == '-' || *q == '+')
        {
            negativeExponent = *q == '-';
            ++q;
        }

        if (*q >= '0' && *q <= '9')
        {
            for (auto c = *q; c >= '0' && c <= '9'; c = *++q)
                exponent = std::min<juce::int64> (exponent * 10 + (c - '0'), 1000000000);
            if (negativeExponent)
                exponent = -exponent;
        }
    }

    const auto firstSignificant = mantissa.find_first_not_of ("0.");
    if (firstSignificant == std::string::npos)
        return negative ? -0.0 : 0.0;

    // The power of ten of the leading significant digit decides between overflow and underflow.
    const auto pointPosition = (juce::int64) integerDigits;
    const auto leadingPower = (juce::int64) firstSignificant < pointPosition
                                ? pointPosition - (juce::int64) firstSignificant - 1
                                : pointPosition - (juce::int64) firstSignificant;
    const auto magnitude = leadingPower + exponent;

    if (magnitude > 400)
        return std::nullopt;
    if (magnitude < -400)
        return negative ? -0.0 : 0.0;

    auto& number = mantissa;
    number += 'e';
    number += std::to_string (exponent);
    double value = 0.0;
    const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), value, std::chars_format::general);

    if (error == std::errc::result_out_of_range)
        return magnitude < 0 ? std::optional<double> (negative ? -0.0 : 0.0) : std::nullopt;

    if (error != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    return negative ? -value : value;
}

std::optional<juce::int64> parseInteger (juce::StringRef text)
{
    auto p = skipWhitespace (text.text);

    const bool negative = *p == '-';
    if (negative)
        ++p;

    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    const auto limit = negative ? largest + 1 : largest;

    juce::uint64 magnitude = 0;
    int digits = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p, ++digits)
    {
        const auto digit = (juce::uint64) (c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }

    if (digits == 0)
        return std::nullopt;

    if (negative)
        return magnitude == largest + 1 ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;

    return (juce::int64) magnitude;
}

double readReal (const juce::var& value, double fallback, double minimum, double maximum)
{
    std::optional<double> number;

    if (value.isString())
        number = parseReal (value.toString());
    else if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        number = (double) value;

    if (! number.has_value() || ! std::isfinite (*number) || *number < minimum || *number > maximum)
        return fallback;

    return *number;
}

juce::int64 readInteger (const juce::var& value, juce::int64 fallback, juce::int64 minimum, juce::int64 maximum)
{
    std::optional<juce::int64> number;

    if (value.isString())
    {
        number = parseInteger (value.toString());
    }
    else if (value.isDouble())
    {
        // Cut toward zero, only when the result fits: a cast beyond the range is undefined.
        const auto real = (double) value;
        if (std::isfinite (real) && std::abs (real) < 9.2e18)
            number = (juce::int64) real;
    }
    else if (value.isInt() || value.isInt64() || value.isBool())
    {
        number = (juce::int64) value;
    }

    if (! number.has_value() || *number < minimum || *number > maximum)
        return fallback;

    return *number;
}

int readInt (const juce::var& value, int fallback, int minimum, int maximum)
{
    return (int) readInteger (value, fallback, minimum, maximum);
}

bool readFlag (const juce::var& value, bool fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;

    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
            return true;

        // Any integer, however long, is true when it is not zero.
        auto p = text.getCharPointer();
        if (*p == '-')
            ++p;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (*p != '0')
                return true;
        return false;
    }

    if (value.isDouble())
        return (double) value != 0.0;

    return (juce::int64) readInteger (value, 0) != 0;
}
} // namespace FileNumbers
