/*
 * Converts BigInt values to and from decimal text and supplies the reference cases that other
 * tests compare with. toDecimal reads nothing but the sign and the limbs, while fromDecimal relies
 * on BigInt's own multiplyBy and add, so an error in those can also show while a case is being
 * read. referenceCases cuts each line with splitFields and selects by the first field.
 */
#pragma once

#include "automata/BigInt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace automata_test
{
/** The decimal text of a value, built from its base-10^9 limbs. */
inline std::string toDecimal (const BigInt& value)
{
    const auto& limbs = value.getLimbs();
    if (limbs.empty())
        return "0";

    std::string text = value.isNegative() ? "-" : "";
    text += std::to_string (limbs.back());

    /* The highest limb is written as it is and the lower ones are padded to nine digits, so limbs
       { 5, 1 } give "1000000005" and not "15". The decrement inside the condition keeps the
       unsigned index from wrapping. */
    for (size_t i = limbs.size() - 1; i-- > 0;)
    {
        const auto limb = std::to_string (limbs[i]);
        text += std::string (9 - limb.size(), '0') + limb;
    }

    return text;
}

/** A value from its decimal text, nine digits at a time. */
inline BigInt fromDecimal (const std::string& text)
{
    const bool negative = ! text.empty() && text[0] == '-';
    const auto digits = text.substr (negative ? 1 : 0);
    /* The first group takes the odd digits so that the later ones are full: 20 digits split into
       2, 9 and 9. At least one digit is needed, as std::stoll throws on an empty string. */
    const auto head = digits.size() % 9 == 0 ? 9 : digits.size() % 9;

    BigInt value (std::stoll (digits.substr (0, head)));
    for (auto i = head; i < digits.size(); i += 9)
    {
        value.multiplyBy (BigInt::limbBase);
        value = BigInt::add (value, BigInt (std::stoll (digits.substr (i, 9))));
    }

    return negative ? -value : value;
}

/* Empty fields are kept and the result has at least one element, so front() is valid even for a
   blank line. */
inline std::vector<std::string> splitFields (const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;

    for (auto end = line.find (separator); end != std::string::npos; end = line.find (separator, start))
    {
        fields.push_back (line.substr (start, end - start));
        start = end + 1;
    }

    fields.push_back (line.substr (start));
    return fields;
}

/** The cases of one kind from the reference file written by generate_automata_cases.py, each
    as its tab-separated fields after the kind.
*/
inline std::vector<std::vector<std::string>> referenceCases (const std::string& kind)
{
    std::ifstream file (std::string (SCRIBTONE_TEST_SOURCE_DIR) + "/automata/automata_cases.tsv");
    EXPECT_TRUE (file.is_open()) << "the reference cases are missing";

    std::vector<std::vector<std::string>> cases;
    for (std::string line; std::getline (file, line);)
    {
        auto fields = splitFields (line, '\t');
        if (fields.front() == kind)
            cases.emplace_back (fields.begin() + 1, fields.end());
    }

    /* Without this check a misspelled kind would let a loop over no cases pass. */
    EXPECT_FALSE (cases.empty()) << "no reference case of kind " << kind;
    return cases;
}
}
