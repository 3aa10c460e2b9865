#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** A settings file of the program ("Scribtone3.settings", "Juce Audio Plugin Host.settings"):
    the framework's properties file, read and written by the program's own reader and writer.

    The file keeps the framework's XML shape, so that the files users already have open as they
    are: a "PROPERTIES" root holding one "VALUE" element per key, with the key in "name" and the
    value in "val", or, in files the framework wrote, a value that is XML as the child element.
    Files in the framework's binary form ("PROP", "CPRP") are read too.

    The framework's own reading and writing of such files can hang or crash on what a file may
    hold (and writes some of those files itself), so none of it is used: the text is read by
    XmlReader, every value is written as a "val" attribute by a writer of plain escapes, and the
    file is replaced whole through a hidden temporary file (FileReplacement). A file that cannot
    be read as settings is moved aside as "<name>.bad", the user is told, and the settings start
    from their defaults; it never stops the program from starting.

    The framework's file is only the store of values: it has no file of its own, so
    `juce::PropertiesFile::save` and `saveIfNeeded` write nothing when reached through a pointer
    to the framework's class (the framework's plug-in list does so after a scan); a change is then
    written by this class's own timer. Through a `SettingsFile`, `save`, `saveIfNeeded`, `getFile`
    and the XML values are this class's. Message thread.
*/
class SettingsFile : public juce::PropertiesFile
{
public:
    /** Reads the file at `location` (a missing file gives no values). A change is written
        `millisecondsBeforeSaving` after it is made (at once for 0, only when asked for less). */
    explicit SettingsFile (const juce::File& location, int millisecondsBeforeSaving = 3000);

    /** Writes what has changed. */
    ~SettingsFile() override;

    /** The settings file. */
    const juce::File& getFile() const noexcept { return location; }

    /** Writes the values to the file, whole or not at all; false when it cannot be written, or
        when a damaged file could not be moved aside (it is never overwritten). */
    bool save();

    /** `save` when a value changed since the last write. */
    bool saveIfNeeded();

    /** What was wrong with the file when it was read, for the user; empty when nothing was. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** A value holding XML, read by XmlReader; null when there is none or it is not XML. */
    std::unique_ptr<juce::XmlElement> getXmlValue (juce::StringRef key) const;

    using juce::PropertySet::setValue;

    /** Stores an element as its one-line text (`elementAsText`); null removes the key. */
    void setValue (juce::StringRef key, const juce::XmlElement* xml);

    /** A value that is a whole number from `lowest` to `highest` (spaces aside); `fallback` for
        anything else, such as a number out of range or a damaged text. */
    int getIntValueWithin (juce::StringRef key, int lowest, int highest, int fallback) const;

    //==============================================================================
    /** Reads the bytes of a settings file into `values` (keys compared with their case): the
        framework's XML form or its binary forms. A failed Result, with a sentence for the user,
        and no values when the bytes are none of them. */
    static juce::Result parse (const void* data, size_t numBytes, juce::StringPairArray& values);

    /** The text of a settings file holding the values; `parse` reads it back to the same values,
        each passed through `storableText`. */
    static juce::String format (const juce::StringPairArray& values);

    /** An element as one line of XML that XmlReader reads back to the same element (text elements
        of white space only aside); text passed through `storableText`. */
    static juce::String elementAsText (const juce::XmlElement& element);

    /** The text as a settings file can hold it: characters no XML file can hold (a surrogate
        half, a code point beyond U+10FFFF) and those XmlReader keeps for its own use (U+10FFC0 to
        U+10FFEF) become U+FFFD. */
    static juce::String storableText (const juce::String& text);

private:
    class WriteTimer : public juce::Timer
    {
    public:
        explicit WriteTimer (SettingsFile& ownerToWrite) : owner (ownerToWrite) {}
        void timerCallback() override { stopTimer(); owner.saveIfNeeded(); }

    private:
        SettingsFile& owner;
    };

    void propertyChanged() override;
    void read();

    const juce::File location;
    const int writeDelay;
    juce::String problem;
    bool mayWrite = true;
    WriteTimer writeTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};

/** The application settings file, reached as the framework's application properties reach their
    user file. */
class ApplicationSettings
{
public:
    explicit ApplicationSettings (const juce::File& location) : userSettings (location) {}

    SettingsFile* getUserSettings() noexcept { return &userSettings; }
    bool saveIfNeeded() { return userSettings.saveIfNeeded(); }

private:
    SettingsFile userSettings;
};
