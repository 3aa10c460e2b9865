// Text read from a file's bytes: only valid UTF-8 is taken as UTF-8, anything else byte by byte.
#include "document/TextBytes.h"

#include <gtest/gtest.h>

TEST (TextBytes, OnlyValidUtf8IsTakenAsUtf8)
{
    const struct { std::string bytes; bool valid; } cases[] {
        { "sin(x)", true },
        { "\xe2\x82\xac \xf0\x9f\x8e\xb5", true },
        { "\xff", false },
        { "ab\xe2\x82", false },                 // cut at the end: the framework's walk would pass it
        { "\xc0\xaf", false },                   // overlong
        { "\xed\xa0\x80", false },               // a surrogate
        { "\xf4\x90\x80\x80", false },           // beyond U+10FFFF
        { std::string ("a\0b", 3), false },
        { "", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TextBytes::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST (TextBytes, TextIsUtf8WhenValidElseOneCharacterPerByte)
{
    const std::string utf8 = "\xef\xbb\xbfsin(x) \xe2\x82\xac";
    EXPECT_EQ (TextBytes::toString (utf8.data(), utf8.size()), juce::String::fromUTF8 ("sin(x) \xe2\x82\xac"));

    const std::string latin1 = "x*\xe9\xff";
    const auto text = TextBytes::toString (latin1.data(), latin1.size());
    EXPECT_EQ (text.length(), 4);
    EXPECT_EQ (text[2], (juce::juce_wchar) 0xe9);
    EXPECT_EQ (text[3], (juce::juce_wchar) 0xff);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
}
