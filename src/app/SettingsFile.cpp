#include "app/SettingsFile.h"

#include "document/FileReplacement.h"
#include "document/ResourceFolders.h"
#include "document/TextBytes.h"
#include "document/XmlReader.h"
#include "plugin_ui/WarningBox.h"

#include <iostream>
#include <unordered_map>

namespace
{
// The framework's names for the parts of the file.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

juce::PropertiesFile::Options storeOnly()
{
    // No file and no saving of the framework's own: this class reads and writes.
    juce::PropertiesFile::Options options;
    options.applicationName = "Scribtone3";
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

bool isStorable (juce::juce_wchar c)
{
    return c > 0 && c <= 0x10ffff && ! (c >= 0xd800 && c <= 0xdfff) && ! (c >= 0x10ffc0 && c <= 0x10ffef);
}

/** The text with XML's special characters, every control character and the two non-characters
    written as references, which XmlReader reads back to the characters. */
void appendEscaped (juce::MemoryOutputStream& out, const juce::String& text)
{
    for (auto p = text.getCharPointer();;)
    {
        const auto* start = p.getAddress();
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case 0:    return;
            case '&':  out << "&amp;";  break;
            case '"':  out << "&quot;"; break;
            case '<':  out << "&lt;";   break;
            case '>':  out << "&gt;";   break;
            default:
                if (c < 0x20 || c == 0xfffe || c == 0xffff)
                    out << "&#" << (int) c << ';';
                else if (isStorable (c))
                    out.write (start, (size_t) (p.getAddress() - start));
                else
                    out << "\xef\xbf\xbd";   // U+FFFD
        }
    }
}

void appendElement (juce::MemoryOutputStream& out, const juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        appendEscaped (out, element.getText());
        return;
    }

    out << "<" << element.getTagName();

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out << " " << element.getAttributeName (i) << "=\"";
        appendEscaped (out, element.getAttributeValue (i));
        out << "\"";
    }

    if (element.getFirstChildElement() == nullptr)
    {
        out << "/>";
        return;
    }

    out << ">";
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        appendElement (out, *child);
    out << "</" << element.getTagName() << ">";
}

//==============================================================================
/** Keys and their values in the order keys first appear, each key's last value kept: what
    `juce::StringPairArray::set` gives pair by pair, in time linear in the pairs. The framework's
    `set` searches every key before it, which made a settings file of a few megabytes take
    minutes to read. Keys keep their case. */
class ValuesInOrder
{
public:
    void set (const juce::String& key, const juce::String& value)
    {
        const auto [place, isNew] = index.try_emplace (key, keys.size());
        if (isNew)
        {
            keys.add (key);
            values.add (value);
        }
        else
        {
            values.getReference (place->second) = value;
        }
    }

    /** Replaces what `result` holds with these pairs, in their order. */
    void moveInto (juce::StringPairArray& result)
    {
        result.clear();

        // The pair array hands out its two parallel arrays only as const, and has no other way
        // to take pairs without searching; they are its own members, changed here in step.
        const_cast<juce::StringArray&> (result.getAllKeys()).swapWith (keys);
        const_cast<juce::StringArray&> (result.getAllValues()).swapWith (values);
        index.clear();
    }

private:
    std::unordered_map<juce::String, int> index;
    juce::StringArray keys, values;
};

//==============================================================================
/** The framework's binary form: a count, then each key and value as UTF-8 ending in a zero byte.
    A text that is not valid UTF-8, or runs past the end, makes the whole file unreadable. */
juce::Result parseBinary (juce::InputStream& in, ValuesInOrder& values)
{
    const auto count = in.readInt();

    juce::MemoryOutputStream text;
    const auto readText = [&] (juce::String& result)
    {
        text.reset();

        for (;;)
        {
            if (in.isExhausted())
                return false;

            const auto byte = in.readByte();
            if (byte == 0)
                break;

            text.writeByte (byte);
        }

        if (! TextBytes::isValidUtf8 (text.getData(), text.getDataSize()))
            return false;

        result = juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getDataSize());
        return true;
    };

    for (int i = 0; i < count && ! in.isExhausted(); ++i)
    {
        juce::String key, value;
        if (! readText (key) || ! readText (value))
            return juce::Result::fail (TRANS ("A text in the file is cut short or is not UTF-8."));

        if (key.isNotEmpty())
            values.set (key, value);
    }

    return juce::Result::ok();
}

juce::Result parseXml (const void* data, size_t numBytes, ValuesInOrder& values)
{
    const auto read = XmlReader::parse (data, numBytes);
    if (read.document == nullptr)
        return juce::Result::fail (read.error);

    if (! read.document->getTagName().equalsIgnoreCase (fileTag))
        return juce::Result::fail (TRANS ("The file holds no settings."));

    for (auto* element = read.document->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (! element->getTagName().equalsIgnoreCase (valueTag))
            continue;

        const auto name = element->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        // The framework wrote a value that is XML as the element itself.
        if (auto* content = element->getFirstChildElement())
            values.set (name, SettingsFile::elementAsText (*content));
        else
            values.set (name, element->getStringAttribute (valueAttribute));
    }

    return juce::Result::ok();
}

bool startsWith (const void* data, size_t numBytes, const char* magic)
{
    return numBytes >= 4 && std::memcmp (data, magic, 4) == 0;
}

/** Whether the text is a whole number (spaces around it aside), and which. */
bool readWholeNumber (const juce::String& text, juce::int64& number)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    // Eighteen digits cannot overflow a 64-bit number.
    if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
        return false;

    number = trimmed.getLargeIntValue();
    return true;
}
} // namespace

//==============================================================================
SettingsFile::SettingsFile (const juce::File& settingsFile, int millisecondsBeforeSaving)
    : juce::PropertiesFile (juce::File(), storeOnly()),
      location (settingsFile),
      writeDelay (millisecondsBeforeSaving)
{
    read();
}

SettingsFile::~SettingsFile()
{
    writeTimer.stopTimer();
    saveIfNeeded();
}

void SettingsFile::read()
{
    if (! location.exists())
        return;

    juce::MemoryBlock bytes;
    juce::StringPairArray values;
    auto result = juce::Result::ok();

    if (! isRegularFile (location))
        result = juce::Result::fail (TRANS ("It is not a file."));
    else if (location.getSize() > XmlReader::maximumFileSize)
        result = juce::Result::fail (TRANS ("It is far larger than a settings file."));
    else if (! location.loadFileAsData (bytes))
        result = juce::Result::fail (TRANS ("It cannot be read."));
    else
        result = parse (bytes.getData(), bytes.getSize(), values);

    if (result.wasOk())
    {
        // Nothing is held yet: the values are taken whole, not searched key by key.
        getAllProperties() = values;
        return;
    }

    // Kept for the user to look at or mend, and never overwritten: the next write starts a new
    // file beside it, or, when it cannot be moved, does not happen.
    const auto damaged = location.getSiblingFile (location.getFileName() + ".bad");
    const auto keptAside = isRegularFile (location) && (! damaged.exists() || damaged.deleteFile()) && location.moveFileTo (damaged);
    mayWrite = keptAside;

    const auto reason = result.getErrorMessage().replaceCharacters ("\r\n", "  ");
    problem = TRANS ("The settings file could not be read:") + " " + location.getFullPathName() + "\n" + reason + "\n"
            + (keptAside ? TRANS ("It was kept as") + " " + damaged.getFullPathName() + "; " + TRANS ("the settings start from their defaults.")
                         : TRANS ("It was left as it is and will not be written; the settings start from their defaults."));

    std::cerr << "Scribtone3: " << problem.replaceCharacters ("\r\n", "  ") << std::endl;

    // Told once the program's windows are up; no window could show it before the message loop runs.
    juce::MessageManager::callAsync ([message = problem]
    {
        showWarningBox (TRANS ("Settings reset"), message);
    });
}

bool SettingsFile::save()
{
    if (! mayWrite || location == juce::File())
        return false;

    juce::String text;
    {
        const juce::ScopedLock sl (getLock());
        text = format (getAllProperties());
    }

    if (! location.getParentDirectory().createDirectory())
        return false;

    const auto written = FileReplacement::write (location, [&text] (juce::OutputStream& out)
    {
        return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    });

    if (written)
        setNeedsToBeSaved (false);

    return written;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsToBeSaved() || save();
}

void SettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();

    if (writeDelay > 0)
        writeTimer.startTimer (writeDelay);
    else if (writeDelay == 0)
        saveIfNeeded();
}

std::unique_ptr<juce::XmlElement> SettingsFile::getXmlValue (juce::StringRef key) const
{
    const auto text = getValue (key);
    if (text.isEmpty())
        return {};

    return XmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8()).document;
}

void SettingsFile::setValue (juce::StringRef key, const juce::XmlElement* xml)
{
    if (xml == nullptr)
        removeValue (key);
    else
        setValue (key, elementAsText (*xml));
}

int SettingsFile::getIntValueWithin (juce::StringRef key, int lowest, int highest, int fallback) const
{
    juce::int64 number = 0;
    if (! readWholeNumber (getValue (key), number) || number < lowest || number > highest)
        return fallback;

    return (int) number;
}

//==============================================================================
juce::Result SettingsFile::parse (const void* data, size_t numBytes, juce::StringPairArray& values)
{
    // Keys keep their case, as the settings' own store does.
    values.clear();
    values.setIgnoresCase (false);

    if (numBytes == 0)
        return juce::Result::ok();

    ValuesInOrder read;
    auto result = juce::Result::ok();

    if (startsWith (data, numBytes, "PROP"))
    {
        juce::MemoryInputStream in (static_cast<const char*> (data) + 4, numBytes - 4, false);
        result = parseBinary (in, read);
    }
    else if (startsWith (data, numBytes, "CPRP"))
    {
        // Inflated with a limit: a few kilobytes of compressed zeros can stand for gigabytes.
        juce::MemoryInputStream compressed (static_cast<const char*> (data) + 4, numBytes - 4, false);
        juce::GZIPDecompressorInputStream gzip (compressed);
        juce::MemoryBlock inflated;
        const auto got = gzip.readIntoMemoryBlock (inflated, XmlReader::maximumFileSize + 1);

        if (got > (size_t) XmlReader::maximumFileSize)
            result = juce::Result::fail (TRANS ("It is far larger than a settings file."));
        else
        {
            juce::MemoryInputStream in (inflated, false);
            result = parseBinary (in, read);
        }
    }
    else
    {
        result = parseXml (data, numBytes, read);
    }

    if (result.wasOk())
        read.moveInto (values);

    return result;
}

juce::String SettingsFile::format (const juce::StringPairArray& values)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" << fileTag << ">\r\n";

    for (int i = 0; i < values.size(); ++i)
    {
        text << "  <" << valueTag << " " << nameAttribute << "=\"";
        appendEscaped (text, values.getAllKeys()[i]);
        text << "\" " << valueAttribute << "=\"";
        appendEscaped (text, values.getAllValues()[i]);
        text << "\"/>\r\n";
    }

    text << "</" << fileTag << ">\r\n";
    return text.toUTF8();
}

juce::String SettingsFile::elementAsText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream text;
    appendElement (text, element);
    return text.toUTF8();
}

juce::String SettingsFile::storableText (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result << juce::String::charToString (isStorable (c) ? c : (juce::juce_wchar) 0xfffd);
    }

    return result;
}
