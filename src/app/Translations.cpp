/*
 * Reads translation files into the framework's string tables, and translates texts that the
 * framework would show in English. Loading runs from `load`, which tests the file and its bytes,
 * to `fromText`, which has `parse` pick out the valid entries and rewrites them with `formatLine`
 * before the framework sees them. The remaining functions look up names or build size and time
 * texts through the translation function at each call, so they follow the language in force at
 * that moment and keep no translated text themselves.
 */
#include "app/Translations.h"

#include "document/ResourceFolders.h"
#include "document/TextBytes.h"

#include <iostream>

namespace
{
/** About a hundred times the size of a full translation file. */
constexpr juce::int64 largestTranslationFile = 2 * 1024 * 1024;

// Turns a line feed into the two characters \n, so that an entry stays on one line whatever its
// text holds. Backslashes already in the text are not doubled.
juce::String escaped (const juce::String& text)
{
    return text.replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t");
}

// Undoes `escaped`, and also accepts \' for an apostrophe, which `escaped` never writes.
juce::String unescaped (const juce::String& text)
{
    return text.replace ("\\\"", "\"").replace ("\\'", "'").replace ("\\t", "\t").replace ("\\r", "\r").replace ("\\n", "\n");
}

/** A "language:" or "countries:" line, trimmed. */
bool isHeaderLine (const juce::String& line)
{
    return line.startsWithIgnoreCase ("language:") || line.startsWithIgnoreCase ("countries:");
}

/** The position of the quote that closes a quoted text starting at `start`, -1 when none. */
int closingQuote (const juce::String& line, int start)
{
    // Callers start at 1 to pass over the opening quote. In "a\"b" the quote at 3 follows a
    // backslash and is skipped, so the result is 5.
    for (int i = start; i < line.length(); ++i)
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            return i;
    return -1;
}
} // namespace

// Names are compared exactly, letter case included. The empty file returned for others makes
// `load` return null without a message.
juce::File Translations::fileFor (const juce::String& languageName)
{
    if (languageName == "French")  return getLanguagesFolder().getChildFile ("fr.txt");
    if (languageName == "Greek")   return getLanguagesFolder().getChildFile ("gr.txt");
    return {};
}

std::unique_ptr<juce::LocalisedStrings> Translations::load (const juce::File& file)
{
    // A missing file is no fault: the texts stay as they are.
    if (file == juce::File() || ! file.exists())
        return {};

    // Returns the null result itself, so that each failed test can report and leave in one
    // statement.
    const auto refuse = [&file] (const char* reason)
    {
        std::cerr << "Scribtone3: the translation file " << file.getFullPathName() << " " << reason
                  << "; the texts stay as they are" << std::endl;
        return std::unique_ptr<juce::LocalisedStrings>();
    };

    if (! isRegularFile (file))
        return refuse ("is not a regular file");
    // Tested before loading, to keep a huge file out of memory; a file of exactly 2,097,152 bytes
    // still passes.
    if (file.getSize() > largestTranslationFile)
        return refuse ("is too large to be a translation file");

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return refuse ("cannot be read");

    // The framework's own check lets an overlong zero through, which then ends the text early.
    if (! TextBytes::isValidUtf8 (bytes.getData(), bytes.getSize()))
        return refuse ("does not hold UTF-8 text");

    juce::StringArray broken;
    auto translations = fromText (TextBytes::toString (bytes.getData(), bytes.getSize()), broken);

    // Broken lines do not refuse the file. Only the first is quoted, so a badly damaged file still
    // gives a single message.
    if (! broken.isEmpty())
        std::cerr << "Scribtone3: " << file.getFileName() << ": " << broken.size()
                  << " line(s) are no translation and were skipped, the first: " << broken[0] << std::endl;

    return translations;
}

std::unique_ptr<juce::LocalisedStrings> Translations::fromText (const juce::String& fileText, juce::StringArray& brokenLines)
{
    // The framework's reader runs past the end of a line whose quotes do not close, and applies
    // lines that are no translation: it is given only lines written here, one per entry read.
    juce::String wellFormed;
    // Header lines are gathered in a pass of their own, which puts them ahead of the entries
    // wherever they stood in the file. `parse` skips them without calling them broken.
    for (const auto& line : juce::StringArray::fromLines (fileText))
        if (const auto trimmed = line.trim(); isHeaderLine (trimmed))
            wellFormed << trimmed << "\n";

    for (const auto& entry : parse (fileText, brokenLines))
        wellFormed << formatLine (entry.key, entry.translation) << "\n";

    // The second argument makes the keys match whatever their letter case.
    return std::make_unique<juce::LocalisedStrings> (wellFormed, true);
}

// For "Play" = "Jouer" the key closes at 5, the rest begins with the equals sign, and the value's
// quote closes at 6, which gives the entry Play, Jouer. A line failing any step is recorded and
// the loop goes on with the next.
std::vector<Translations::Entry> Translations::parse (const juce::String& fileText, juce::StringArray& brokenLines)
{
    std::vector<Entry> entries;
    juce::StringArray lines;
    lines.addLines (fileText);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        // Counted over all lines, blank and header lines included, so that it matches what a text
        // editor shows.
        const auto lineNumber = i + 1;

        if (line.isEmpty() || isHeaderLine (line))
            continue;

        const auto broken = [&] { brokenLines.add ("line " + juce::String (lineNumber) + ": " + lines[i]); };

        if (! line.startsWithChar ('"'))
        {
            broken();
            continue;
        }

        const auto keyEnd = closingQuote (line, 1);
        const auto rest = keyEnd < 0 ? juce::String() : line.substring (keyEnd + 1).trimStart();
        // An end of -1 means the quote never closes, and 1 means the key is empty; both are
        // refused, as is a missing equals sign.
        if (keyEnd <= 1 || ! rest.startsWithChar ('='))
        {
            broken();
            continue;
        }

        const auto value = rest.substring (1).trimStart();
        const auto valueEnd = value.startsWithChar ('"') ? closingQuote (value, 1) : -1;
        // An empty translation is refused like an unclosed one, since it would blank the text on
        // screen. Anything after the closing quote also makes the line broken.
        if (valueEnd <= 1 || value.substring (valueEnd + 1).trim().isNotEmpty())
        {
            broken();
            continue;
        }

        // Unescaping waits until the quotes are located; done earlier, an escaped quote would look
        // like a closing one.
        entries.push_back ({ unescaped (line.substring (1, keyEnd)), unescaped (value.substring (1, valueEnd)), lineNumber });
    }

    return entries;
}

// Adds no line end; `fromText` appends it.
juce::String Translations::formatLine (const juce::String& key, const juce::String& translation)
{
    return "\"" + escaped (key) + "\" = \"" + escaped (translation) + "\"";
}

//==============================================================================
namespace
{
/** `text` translated when it is one of `known`, as it is otherwise. */
template <size_t size>
juce::String translatedIfKnown (const juce::String& text, const char* const (&known)[size])
{
    // Only exact matches with the table are looked up, so a name from outside, such as a
    // plug-in's, is not translated by accident.
    for (auto* key : known)
        if (text == key)
            return TRANS (key);
    return text;
}
} // namespace

juce::String Translations::describeKeys (const juce::Array<juce::KeyPress>& keys)
{
    // NEEDS_TRANS only marks a text for translation and leaves it in English, so this table can be
    // static and still serve every language.
    static const char* const names[] = {
        NEEDS_TRANS ("ctrl"), NEEDS_TRANS ("shift"), NEEDS_TRANS ("alt"), NEEDS_TRANS ("command"), NEEDS_TRANS ("option"),
        NEEDS_TRANS ("spacebar"), NEEDS_TRANS ("return"), NEEDS_TRANS ("escape"), NEEDS_TRANS ("backspace"),
        NEEDS_TRANS ("cursor left"), NEEDS_TRANS ("cursor right"), NEEDS_TRANS ("cursor up"), NEEDS_TRANS ("cursor down"),
        NEEDS_TRANS ("page up"), NEEDS_TRANS ("page down"), NEEDS_TRANS ("home"), NEEDS_TRANS ("end"), NEEDS_TRANS ("delete"),
        NEEDS_TRANS ("insert"), NEEDS_TRANS ("tab"), NEEDS_TRANS ("play"), NEEDS_TRANS ("stop"), NEEDS_TRANS ("fast forward"),
        NEEDS_TRANS ("rewind")
    };
    static const juce::String numberPad ("numpad ");

    // The framework writes "ctrl + shift + numpad +": modifiers, then the key.
    juce::StringArray texts;
    for (const auto& key : keys)
    {
        juce::StringArray parts;
        // Splitting at the plus sign would break the plus key. Replacing the spaced separator
        // first turns "ctrl + numpad +" into "ctrl" and "numpad +", and only the word before the
        // last plus is then translated.
        for (auto part : juce::StringArray::fromTokens (key.getTextDescriptionWithIcons().replace (" + ", "\n"), "\n", {}))
            parts.add (part.startsWith (numberPad) ? TRANS ("numpad") + " " + part.substring (numberPad.length())
                                                    : translatedIfKnown (part, names));
        texts.add (parts.joinIntoString (" + "));
    }
    return texts.joinIntoString (", ");
}

juce::String Translations::processorName (const juce::String& name)
{
    static const char* const graphNodes[] = { NEEDS_TRANS ("Audio Input"), NEEDS_TRANS ("Audio Output"),
                                              NEEDS_TRANS ("MIDI Input"), NEEDS_TRANS ("MIDI Output") };
    return translatedIfKnown (name, graphNodes);
}

juce::String Translations::pluginFormat (const juce::String& formatName)
{
    static const char* const formats[] = { NEEDS_TRANS ("Internal") };
    return translatedIfKnown (formatName, formats);
}

juce::String Translations::pluginCategory (const juce::String& category)
{
    // The VST3 categories, and the names the framework and the built-in processors give.
    static const char* const categories[] = {
        NEEDS_TRANS ("Fx"), NEEDS_TRANS ("Instrument"), NEEDS_TRANS ("Analyzer"), NEEDS_TRANS ("Delay"), NEEDS_TRANS ("Distortion"),
        NEEDS_TRANS ("Drum"), NEEDS_TRANS ("Dynamics"), NEEDS_TRANS ("EQ"), NEEDS_TRANS ("External"), NEEDS_TRANS ("Filter"),
        NEEDS_TRANS ("Generator"), NEEDS_TRANS ("Mastering"), NEEDS_TRANS ("Modulation"), NEEDS_TRANS ("Mono"), NEEDS_TRANS ("Network"),
        NEEDS_TRANS ("Piano"), NEEDS_TRANS ("Pitch Shift"), NEEDS_TRANS ("Restoration"), NEEDS_TRANS ("Reverb"), NEEDS_TRANS ("Sampler"),
        NEEDS_TRANS ("Spatial"), NEEDS_TRANS ("Stereo"), NEEDS_TRANS ("Surround"), NEEDS_TRANS ("Synth"), NEEDS_TRANS ("Tools"),
        NEEDS_TRANS ("Up-Downmix"), NEEDS_TRANS ("Ambisonics"), NEEDS_TRANS ("Effect"), NEEDS_TRANS ("Other")
    };

    // In "Fx|Custom" the first part is translated and the second kept, and the bar is put back
    // between them.
    juce::StringArray parts;
    for (const auto& part : juce::StringArray::fromTokens (category, "|", {}))
        parts.add (translatedIfKnown (part, categories));
    return parts.joinIntoString ("|");
}

juce::String Translations::fileSize (juce::int64 bytes)
{
    if (bytes == 1)
        return "1 " + TRANS ("byte");
    // Zero comes here too and takes the plural.
    if (bytes < 1024)
        return juce::String (bytes) + " " + TRANS ("bytes");

    constexpr double kilo = 1024.0;
    // The unit follows the exact byte count, not the rounded figure: 1536 gives 1.5 KB, while
    // 1,048,575 is still below the MB limit and shows as 1024.0 KB.
    const auto [divisor, unit] = bytes < 1024 * 1024           ? std::pair { kilo, NEEDS_TRANS ("KB") }
                               : bytes < 1024 * 1024 * 1024     ? std::pair { kilo * kilo, NEEDS_TRANS ("MB") }
                                                                : std::pair { kilo * kilo * kilo, NEEDS_TRANS ("GB") };
    return juce::String ((double) bytes / divisor, 1) + " " + TRANS (unit);
}

juce::String Translations::fileTime (juce::Time time)
{
    static const char* const months[] = { NEEDS_TRANS ("Jan"), NEEDS_TRANS ("Feb"), NEEDS_TRANS ("Mar"), NEEDS_TRANS ("Apr"),
                                          NEEDS_TRANS ("May"), NEEDS_TRANS ("Jun"), NEEDS_TRANS ("Jul"), NEEDS_TRANS ("Aug"),
                                          NEEDS_TRANS ("Sep"), NEEDS_TRANS ("Oct"), NEEDS_TRANS ("Nov"), NEEDS_TRANS ("Dec") };
    // Formatted in two pieces around the month, so that its name comes from the translations and
    // not from the system's locale. Months count from 0, so March is index 2; the limit keeps the
    // index inside the table.
    return time.formatted ("%d ") + TRANS (months[juce::jlimit (0, 11, time.getMonth())]) + time.formatted (" '%y %H:%M");
}
