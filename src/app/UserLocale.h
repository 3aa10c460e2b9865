#pragma once

#include <juce_core/juce_core.h>

/** The ISO 639 language code in a locale text such as "fr_CA.UTF-8": the text before the first
    '_', '.' or '@'; "en" for an empty text, "C" and "POSIX".
*/
juce::String languageCodeOfLocale (const juce::String& locale);

/** `languageCodeOfLocale` of a locale as the environment gives it, as bytes: "en" when they are
    not valid UTF-8, which no locale name is. */
juce::String languageCodeOfLocaleBytes (const char* bytes, size_t numBytes);

/** The user's language code, from LC_ALL, then LC_MESSAGES, then LANG (the first one set). */
juce::String getUserLanguageCode();
