/*
 * Finds the user's language code from the environment's locale variables, falling back to English
 * when they are unset, name no language or are not valid UTF-8.
 */
#include "app/UserLocale.h"

#include "document/TextBytes.h"

#include <cstdlib>
#include <cstring>

juce::String languageCodeOfLocale (const juce::String& locale)
{
    const auto code = locale.upToFirstOccurrenceOf ("_", false, false)
                            .upToFirstOccurrenceOf (".", false, false)
                            .upToFirstOccurrenceOf ("@", false, false)
                            .trim();

    // Tested after the cuts, so "C.UTF-8" also counts as English, while "pt_BR.UTF-8" gives "pt".
    if (code.isEmpty() || code == "C" || code == "POSIX")
        return "en";

    return code;
}

juce::String languageCodeOfLocaleBytes (const char* bytes, size_t numBytes)
{
    // The framework would take the bytes as UTF-8 whatever they are, and a broken sequence
    // swallows the separators after it.
    if (! TextBytes::isValidUtf8 (bytes, numBytes))
        return "en";

    return languageCodeOfLocale (juce::String::fromUTF8 (bytes, (int) numBytes));
}

juce::String getUserLanguageCode()
{
    // The first variable that is not empty decides, even if it yields the English fallback; later
    // ones are then not consulted.
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* value = std::getenv (variable); value != nullptr && *value != 0)
            return languageCodeOfLocaleBytes (value, std::strlen (value));

    return "en";
}
