/*
 * Feeds the same bytes to two readers: the translation file loader and the function that takes a
 * language code from a locale. The loaded mappings are compared with a list built here from the
 * parser's entries, and each entry is also written as a line and parsed back.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/Translations.h"
#include "app/UserLocale.h"
#include "document/TextBytes.h"

#include <cstring>

int fuzzing::fuzzTranslations (const uint8_t* data, size_t size)
{
    const auto loaded = Translations::load (writeInput (data, size, "input.txt"));
    const auto isText = TextBytes::isValidUtf8 (data, size);
    // Both directions count: valid UTF-8 must load even if it holds no entry, and anything else
    // must be refused.
    check ((loaded != nullptr) == isText, "a translation file is taken although it is not UTF-8 text, or refused although it is");

    if (loaded != nullptr)
    {
        // Exactly the entries read apply: the last of keys that differ only in case.
        juce::StringArray broken;
        // Keys compare without regard to case, so "Open" followed by "open" makes one entry that
        // holds the second translation.
        juce::StringPairArray expected (true);
        for (const auto& entry : Translations::parse (TextBytes::toString (data, size), broken))
        {
            expected.set (entry.key, entry.translation);

            // An entry written back as a line reads again the same.
            juce::StringArray none;
            const auto line = Translations::formatLine (entry.key, entry.translation);
            const auto again = Translations::parse (line, none);
            check (again.size() == 1 && none.isEmpty() && again[0].key == entry.key && again[0].translation == entry.translation,
                   "an entry written as a line does not read back the same");
        }

        const auto& mappings = loaded->getMappings();
        if (mappings.size() != expected.size())
            fail ("the translations hold " + juce::String (mappings.size()) + " entries, the file " + juce::String (expected.size()));

        for (int i = 0; i < expected.size(); ++i)
            if (loaded->translate (expected.getAllKeys()[i], {}) != expected.getAllValues()[i])
                fail ("the translation of \"" + expected.getAllKeys()[i] + "\" is not the file's");
    }

    // The bytes as the locale (an environment variable ends at its first zero byte).
    const auto length = size > 0 ? ::strnlen (reinterpret_cast<const char*> (data), size) : 0;
    // The bytes "de", zero, "x" are passed with length 2. The check below has no exception for an
    // empty locale, which must still give a code.
    const auto code = languageCodeOfLocaleBytes (reinterpret_cast<const char*> (data), length);
    check (TextBytes::isValidUtf8 (code.toRawUTF8(), code.getNumBytesAsUTF8()) && code.isNotEmpty()
               && ! code.containsAnyOf ("_.@"),
           "a locale gives a language code that is not a plain text before '_', '.' or '@'");

    return 0;
}
