#pragma once

#include <juce_core/juce_core.h>

/** Text read from a file's bytes.

    The framework takes any bytes as UTF-8, and a string holding a broken sequence makes its
    character walks step past the string's end. Only valid UTF-8 is taken as UTF-8 here.
*/
namespace TextBytes
{
    /** Whether the bytes are valid UTF-8 (no overlong form, surrogate or code point beyond
        U+10FFFF, no sequence cut short) without a zero byte. */
    bool isValidUtf8 (const void* data, size_t numBytes);

    /** The bytes as text: UTF-8 (after a UTF-8 byte-order mark, which is dropped) when they are
        valid, else each byte as one character (Latin-1); zero bytes are left out. */
    juce::String toString (const void* data, size_t numBytes);
}
