#include "app/UserLocale.h"

#include <cstdlib>

juce::String languageCodeOfLocale (const juce::String& locale)
{
    const auto code = locale.upToFirstOccurrenceOf ("_", false, false)
                            .upToFirstOccurrenceOf (".", false, false)
                            .upToFirstOccurrenceOf ("@", false, false)
                            .trim();

    if (code.isEmpty() || code == "C" || code == "POSIX")
        return "en";

    return code;
}

juce::String getUserLanguageCode()
{
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* value = std::getenv (variable); value != nullptr && *value != 0)
            return languageCodeOfLocale (juce::String (juce::CharPointer_UTF8 (value)));

    return "en";
}
