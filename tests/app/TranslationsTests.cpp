// Translation files read safely: only valid UTF-8 text is taken, and exactly the lines reported as
// entries apply; the framework's own reader is never given a line it could read past.
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "support/HostileFiles.h"

namespace
{
/** The translations as "key=value" lines, keys in the file's order. */
juce::String mappingsOf (const juce::LocalisedStrings& strings)
{
    juce::StringArray lines;
    const auto& mappings = strings.getMappings();
    for (int i = 0; i < mappings.size(); ++i)
        lines.add (mappings.getAllKeys()[i] + "=" + mappings.getAllValues()[i]);
    return lines.joinIntoString ("|");
}
} // namespace

TEST (TranslationFiles, HostileFilesAreReadSafelyAndOnlyTheirEntriesApply)
{
    struct Case { const char* name; bool taken; const char* mappings; };
    const Case cases[] = {
        { "unclosed-quote-framework-overread.txt", true, "" },               // the framework read past the line
        { "overlong-zero-loaded-and-cut.txt", false, "" },                   // C0 80 cut the file short
        { "line-reported-skipped-but-applied.txt", true, "" },               // "a" = "b" c was applied
        { "empty-file-memchr-null.txt", true, "" },                          // a null pointer reached memchr
        { "locale-invalid-utf8-wrong-code.txt", false, "" },
        { "escapes-and-headers.txt", true,
          "File=fichier (second key of another case)|Display on page: =Afficher sur la page : |Say \"hi\"=Dire \"salut\"|"
          "Two\nlines=Deux\nlignes\ttab|indented=indent\xc3\xa9" },
    };

    for (const auto& c : cases)
    {
        const auto loaded = Translations::load (hostileFile ("translations", c.name));
        ASSERT_EQ (loaded != nullptr, c.taken) << c.name;
        if (loaded != nullptr)
            EXPECT_EQ (mappingsOf (*loaded), juce::String (juce::CharPointer_UTF8 (c.mappings))) << c.name;
    }

    // The headers still count, after a byte-order mark too.
    const auto headed = Translations::load (hostileFile ("translations", "escapes-and-headers.txt"));
    EXPECT_EQ (headed->getLanguageName(), juce::CharPointer_UTF8 ("Fran\xc3\xa7" "ais"));
    EXPECT_EQ (headed->getCountryCodes(), juce::StringArray ({ "fr", "be", "ch" }));

    // Every entry of the factory files applies as it is written.
    for (const auto* name : { "fr.txt", "gr.txt" })
    {
        const auto file = juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Languages").getChildFile (name);
        juce::StringArray broken;
        const auto entries = Translations::parse (file.loadFileAsString(), broken);
        const auto loaded = Translations::load (file);
        ASSERT_NE (loaded, nullptr) << name;
        EXPECT_TRUE (broken.isEmpty()) << name << ": " << broken[0];
        for (const auto& entry : entries)
            EXPECT_EQ (loaded->translate (entry.key, {}), entry.translation) << name << ": " << entry.key;
    }
}
