#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The translation files: "fr.txt" and "gr.txt" in the install folder's "Languages", in the
    framework's localised-strings text format (UTF-8; an optional "language:" and "countries:"
    line, then one line per text: "English text" = "translation", with \" for a quote).
*/
namespace Translations
{
    /** The file of a language name ("French", "Greek"); none for English and unknown names. */
    juce::File fileFor (const juce::String& languageName);

    /** The translations of a file, with keys matched whatever their letter case; null, with the
        reason on the standard error stream, when the file is missing, is not a regular file, is
        far larger than a translation file or does not hold valid UTF-8 text (a UTF-8 byte-order
        mark is allowed). Lines that are no translation are skipped (and reported there too); the
        others still apply. An empty file holds no translations.
    */
    std::unique_ptr<juce::LocalisedStrings> load (const juce::File& file);

    /** The translations of a file's text: its "language:" and "countries:" lines and the entries
        `parse` reads, nothing else; the lines that are none of them go to `brokenLines`. */
    std::unique_ptr<juce::LocalisedStrings> fromText (const juce::String& fileText, juce::StringArray& brokenLines);

    struct Entry
    {
        juce::String key, translation;
        int lineNumber = 0;
    };

    /** The entries of a translation file's text, in file order, read as the framework reads
        them; every line that is neither an entry, a header line nor blank goes to `brokenLines`
        as "line N: text". */
    std::vector<Entry> parse (const juce::String& fileText, juce::StringArray& brokenLines);

    /** The line of a file for one entry, with quotes, line feeds and tabs escaped. */
    juce::String formatLine (const juce::String& key, const juce::String& translation);

    // Texts that the framework shows without the translation function, in the current language.

    /** Key presses as the menus show them ("ctrl + S, delete"), the names of keys and modifiers
        translated. */
    juce::String describeKeys (const juce::Array<juce::KeyPress>& keys);

    /** A processor's name as the mixer shows it: the framework's names of a graph's own input
        and output nodes ("Audio Input") translated, any other name as it is. */
    juce::String processorName (const juce::String& name);

    /** A plug-in format's name ("Internal" translated, "VST3" as it is). */
    juce::String pluginFormat (const juce::String& formatName);

    /** A plug-in's category, "|"-separated part by part ("Fx|Dynamics"); parts that are no
        known category stay as they are. */
    juce::String pluginCategory (const juce::String& category);

    /** A file's size as the file dialogs show it ("1.5 MB"). */
    juce::String fileSize (juce::int64 bytes);

    /** A file's modification time as the file dialogs show it ("05 Mar '24 14:05"). */
    juce::String fileTime (juce::Time time);
}
