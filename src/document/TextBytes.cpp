/*
 * Turns raw file bytes into a string. toString drops a byte-order mark, then lets isValidUtf8
 * decide whether the bytes can be taken as they are or must be re-encoded one by one. That second
 * path cannot fail, so some text results from any input.
 */
#include "document/TextBytes.h"

#include <cstring>
#include <string>

namespace TextBytes
{
bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the first continuation byte excludes overlong forms, surrogates and code
        // points beyond U+10FFFF.
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else                                    return false;

        // The length test comes first so that bytes[i + 1] is never read past the end. With e2 82
        // as the last two bytes, 2 remain and extra is 2, so the sequence is cut short.
        if (numBytes - i <= (size_t) extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (int k = 2; k <= extra; ++k)
            if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                return false;

        i += (size_t) extra + 1;
    }

    return true;
}

juce::String toString (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (isValidUtf8 (bytes, numBytes))
        return juce::String::fromUTF8 (bytes, (int) numBytes);

    // Each byte as the character of that number, written as UTF-8.
    std::string utf8;
    // A byte grows to two at most.
    utf8.reserve (numBytes * 2);
    for (size_t i = 0; i < numBytes; ++i)
    {
        const auto byte = (unsigned char) bytes[i];
        if (byte == 0)
            continue;

        if (byte < 0x80)
        {
            utf8 += (char) byte;
        }
        else
        {
            // The top two bits go into the first byte and the low six into the second: e9 becomes
            // c3 a9.
            utf8 += (char) (0xc0 | (byte >> 6));
            utf8 += (char) (0x80 | (byte & 0x3f));
        }
    }

    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}
} // namespace TextBytes
