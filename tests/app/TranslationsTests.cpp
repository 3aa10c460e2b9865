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

TEST (FrameworkTexts, KeysCategoriesSizesAndDatesAreWrittenInTheCurrentLanguage)
{
    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    const auto times = juce::Time (2024, 2, 5, 14, 7);   // 5 March 2024

    const auto texts = []
    {
        return juce::StringArray {
            Translations::describeKeys ({ K ('s', ctrl, 0) }),
            Translations::describeKeys ({ K (K::backspaceKey, 0, 0), K (K::deleteKey, 0, 0), K (K::spaceKey, ctrl | shift, 0) }),
            Translations::describeKeys ({ K (K::numberPad4, 0, 0), K (K::F5Key, 0, 0) }),
            Translations::processorName ("Audio Input") + "|" + Translations::processorName ("GainPlugin"),
            Translations::pluginFormat ("Internal") + "|" + Translations::pluginFormat ("VST3"),
            Translations::pluginCategory ("Fx|Dynamics|Odd"),
            Translations::fileSize (1) + "|" + Translations::fileSize (900) + "|" + Translations::fileSize (1536) + "|"
                + Translations::fileSize (3 * 1024 * 1024),
        };
    };

    // In English, as the framework writes them where it writes them.
    EXPECT_EQ (texts(), juce::StringArray ({ "ctrl + S", "backspace, delete, ctrl + shift + spacebar", "numpad 4, F5",
                                             "Audio Input|GainPlugin", "Internal|VST3", "Fx|Dynamics|Odd",
                                             "1 byte|900 bytes|1.5 KB|3.0 MB" }));
    EXPECT_EQ (Translations::fileTime (times), times.formatted ("%d %b '%y %H:%M"));

    juce::LocalisedStrings::setCurrentMappings (Translations::load (juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Languages/fr.txt")).release());
    const auto french = texts();
    const auto frenchTime = Translations::fileTime (times);
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    juce::StringArray expected;
    for (auto* text : { "Ctrl + S", "Retour arri\xc3\xa8re, Supprimer, Ctrl + Maj + Espace", "pav\xc3\xa9 num. 4, F5",
                        "Entr\xc3\xa9" "e audio|GainPlugin", "Interne|VST3", "Effet|Dynamique|Odd", "1 octet|900 octets|1.5 Ko|3.0 Mo" })
        expected.add (juce::String::fromUTF8 (text));
    EXPECT_EQ (french, expected);
    EXPECT_EQ (frenchTime, "05 mars '24 14:07");
}
