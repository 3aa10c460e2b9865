#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** The program's one reader of the XML it gets from outside: projects, filter-graph files and
    automata settings files.

    The text is read by expat, a strict parser that takes only well-formed XML 1.0: invalid UTF-8,
    characters XML does not allow, an attribute given twice, a tag left open or anything after the
    root element make the whole document refused, with the place and the reason. So does what no
    file of this program holds and what would only cost memory or stack: an entity declaration,
    elements nested deeper than `maximumDepth`, more than `maximumElements` elements, more than
    `maximumAttributes` attributes on one element, a file larger than `maximumFileSize`.

    One thing beyond XML 1.0 is accepted, because the framework's writer produces it: a decimal
    character reference to a control character (such as "&#1;" for a name holding the byte 1).
    Such a file is read back with the character it was written with, so that whatever the
    program saved opens again.

    The element built is the one the framework's own parser gives for the same text: attributes in
    their order, a text element for each run of text that is not only white space (CDATA joins the
    text around it), comments and processing instructions left out.

    A document of a megabyte or more is parsed on a thread of its own while the calling thread
    builds its elements, which it owns as always.
*/
namespace XmlReader
{
    constexpr juce::int64 maximumFileSize = 128 * 1024 * 1024;
    constexpr int maximumDepth = 256;
    constexpr int maximumElements = 4 * 1024 * 1024;
    constexpr int maximumAttributes = 4096;

    /** A document read, or why not. */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> document;   // null when refused
        juce::String error;                           // a sentence for the user when refused

        /** The elements asked for as trees (see `parse`), in the order they stand, each typed by
            its tag as written. */
        std::vector<juce::ValueTree> trees;
    };

    /** Reads a document from bytes (UTF-8 unless the text declares or marks another encoding).

        For each tag of `treeTags`, the first element directly under the root with that tag
        (compared without regard to case) is built straight into the tree `toValueTree` would make
        of it and stands in `trees`, not in `document`: a large part of a document that is wanted
        only as a tree is then not built twice. The same limits hold inside such an element.
    */
    Result parse (const void* data, size_t numBytes, const juce::StringArray& treeTags = {});

    /** Reads a document from a regular file, as `parse` reads bytes; a folder, pipe or device is
        never opened (it could block the program). */
    Result readFile (const juce::File& file, const juce::StringArray& treeTags = {});

    /** The tree of an element as `juce::ValueTree::fromXml` builds it (tag as type, attributes as
        text properties in order, child elements as children, text elements left out), except that
        a "base64:" attribute becomes a binary property only when its byte count is one its text
        can hold and is not 0; otherwise it stays a text property under its full name, as a text the framework
        cannot decode does. The framework's own conversion would ask for any size a file names.
    */
    juce::ValueTree toValueTree (const juce::XmlElement& element);

    /** Sets one attribute on a tree as `toValueTree` does. */
    void setAttributeProperty (juce::ValueTree& tree, const juce::Identifier& name, const juce::String& value);

    /** Decodes the framework's memory-block text (the byte count in decimal, ".", then its base-64
        characters). False, leaving `block` empty, when the count is not a plain decimal or is more
        than the characters can hold, so that a damaged or crafted text cannot ask for a huge block.
    */
    bool decodeMemoryBlock (const juce::String& text, juce::MemoryBlock& block);
}
