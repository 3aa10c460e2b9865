#include "app/Translations.h"

#include "document/ResourceFolders.h"
#include "document/TextBytes.h"

#include <iostream>

namespace
{
/** About a hundred times the size of a full translation file. */
constexpr juce::int64 largestTranslationFile = 2 * 1024 * 1024;

juce::String escaped (const juce::String& text)
{
    return text.replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t");
}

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
    for (int i = start; i < line.length(); ++i)
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            return i;
    return -1;
}
} // namespace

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

    const auto refuse = [&file] (const char* reason)
    {
        std::cerr << "Scribtone3: the translation file " << file.getFullPathName() << " " << reason
                  << "; the texts stay as they are" << std::endl;
        return std::unique_ptr<juce::LocalisedStrings>();
    };

    if (! isRegularFile (file))
        return refuse ("is not a regular file");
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
    for (const auto& line : juce::StringArray::fromLines (fileText))
        if (const auto trimmed = line.trim(); isHeaderLine (trimmed))
            wellFormed << trimmed << "\n";

    for (const auto& entry : parse (fileText, brokenLines))
        wellFormed << formatLine (entry.key, entry.translation) << "\n";

    return std::make_unique<juce::LocalisedStrings> (wellFormed, true);
}

std::vector<Translations::Entry> Translations::parse (const juce::String& fileText, juce::StringArray& brokenLines)
{
    std::vector<Entry> entries;
    juce::StringArray lines;
    lines.addLines (fileText);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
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
        if (keyEnd <= 1 || ! rest.startsWithChar ('='))
        {
            broken();
            continue;
        }

        const auto value = rest.substring (1).trimStart();
        const auto valueEnd = value.startsWithChar ('"') ? closingQuote (value, 1) : -1;
        if (valueEnd <= 1 || value.substring (valueEnd + 1).trim().isNotEmpty())
        {
            broken();
            continue;
        }

        entries.push_back ({ unescaped (line.substring (1, keyEnd)), unescaped (value.substring (1, valueEnd)), lineNumber });
    }

    return entries;
}

juce::String Translations::formatLine (const juce::String& key, const juce::String& translation)
{
    return "\"" + escaped (key) + "\" = \"" + escaped (translation) + "\"";
}
