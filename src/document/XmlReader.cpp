#include "document/XmlReader.h"

#include "document/ResourceFolders.h"
#include "document/XmlEventStream.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
//==============================================================================
// The framework writes a control character C (other than tab, line feed and carriage return) and
// the non-characters U+FFFE and U+FFFF as the decimal reference "&#C;", which XML 1.0 forbids.
// Before expat reads the text, each such reference is replaced by one to a private-use
// placeholder, U+10FFC0 + C (U+10FFEE and U+10FFEF for the non-characters), which expat accepts;
// the builder turns the placeholders back into the characters. A file that already holds one of
// the placeholders could not be told apart, so it is refused when it also needs the replacement.
constexpr juce::juce_wchar placeholderBase = 0x10ffc0;
constexpr juce::juce_wchar placeholderLast = 0x10ffef;

juce::juce_wchar placeholderFor (juce::int64 code)
{
    if (code >= 1 && code < 0x20 && code != 0x9 && code != 0xa && code != 0xd)
        return placeholderBase + (juce::juce_wchar) code;
    if (code == 0xfffe || code == 0xffff)
        return placeholderBase + 0x2e + (juce::juce_wchar) (code - 0xfffe);
    return 0;
}

juce::juce_wchar characterForPlaceholder (juce::juce_wchar placeholder)
{
    const auto offset = placeholder - placeholderBase;
    return offset < 0x20 ? offset : 0xfffe + (offset - 0x2e);
}

struct PreparedText
{
    std::string text;                 // the text with the references replaced; empty when none was
    bool replaced = false;
    bool holdsPlaceholders = false;   // a placeholder occurs in the original text
};

bool startsWith (const char* data, size_t size, size_t position, const char* prefix)
{
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (position + i >= size || data[position + i] != prefix[i])
            return false;
    return true;
}

/** Where the region of literal text that starts at `position` ends (after its closing mark), or
    `position` when no such region starts there. */
size_t endOfLiteralRegion (const char* data, size_t size, size_t position)
{
    static const std::pair<const char*, const char*> regions[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };

    for (const auto& [opening, closing] : regions)
    {
        if (! startsWith (data, size, position, opening))
            continue;

        for (auto i = position + std::strlen (opening); i < size; ++i)
            if (startsWith (data, size, i, closing))
                return i + std::strlen (closing);

        return size;
    }

    return position;
}

/** Whether the text holds a decimal reference to a character that needs a placeholder anywhere,
    even inside a comment or CDATA. Most files hold none, and this is the fast way to know it:
    only the ampersands are looked at. */
bool mayHoldControlReferences (const char* data, size_t size)
{
    const auto* end = data + size;

    for (auto* p = data; (p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr;)
    {
        if (++p == end || *p != '#')
            continue;

        juce::int64 code = 0;
        auto* digit = ++p;
        for (; p < end && p - digit < 8 && *p >= '0' && *p <= '9'; ++p)
            code = code * 10 + (*p - '0');

        if (p != digit && p < end && *p == ';' && placeholderFor (code) != 0)
            return true;
    }

    return false;
}

PreparedText replaceControlReferences (const char* data, size_t size)
{
    PreparedText prepared;

    // Whether the text also holds placeholders matters only when something is replaced.
    if (! mayHoldControlReferences (data, size))
        return prepared;

    // Only for encodings in which markup is ASCII: UTF-16 text is handed to expat as it is.
    if (size >= 2 && (data[0] == 0 || data[1] == 0 || ((unsigned char) data[0] >= 0xfe && (unsigned char) data[1] >= 0xfe)))
        return prepared;

    size_t copiedUpTo = 0;

    for (size_t i = 0; i < size;)
    {
        if (data[i] == '<')
        {
            const auto end = endOfLiteralRegion (data, size, i);
            if (end != i)
            {
                i = end;
                continue;
            }
        }

        // The placeholders' own bytes: U+10FFC0 ... U+10FFEF is F4 8F BF 80 ... F4 8F BF AF.
        if ((unsigned char) data[i] == 0xf4 && startsWith (data, size, i, "\xf4\x8f\xbf") && i + 3 < size
            && (unsigned char) data[i + 3] >= 0x80 && (unsigned char) data[i + 3] <= 0xaf)
            prepared.holdsPlaceholders = true;

        if (! startsWith (data, size, i, "&#"))
        {
            ++i;
            continue;
        }

        auto j = i + 2;
        const bool hex = j < size && data[j] == 'x';
        if (hex)
            ++j;

        juce::int64 code = 0;
        const auto firstDigit = j;
        for (; j < size && j - firstDigit < 8; ++j)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[j]);
            if (digit < 0 || (! hex && digit > 9))
                break;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (j == firstDigit || j >= size || data[j] != ';')
        {
            i = j;
            continue;
        }

        if (code >= placeholderBase && code <= placeholderLast)
            prepared.holdsPlaceholders = true;

        if (const auto placeholder = hex ? 0 : placeholderFor (code); placeholder != 0)
        {
            prepared.text.append (data + copiedUpTo, i - copiedUpTo);
            prepared.text += "&#" + std::to_string ((int) placeholder) + ";";
            copiedUpTo = j + 1;
            prepared.replaced = true;
        }

        i = j + 1;
    }

    if (prepared.replaced)
        prepared.text.append (data + copiedUpTo, size - copiedUpTo);

    return prepared;
}

//==============================================================================
/** Records expat's events for the builder, on the thread that parses, and refuses what no file
    of this program holds: too deep, too many elements or attributes, entity declarations. */
class EventRecorder
{
public:
    EventRecorder (XML_Parser p, XmlEventStream& s, const juce::StringArray& tagsWantedAsTrees)
        : parser (p), events (s), unclaimedTreeTags (tagsWantedAsTrees)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characters);
        XML_SetCommentHandler (parser, boundary);
        XML_SetProcessingInstructionHandler (parser, processingInstruction);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
    }

    juce::String refusal;   // why the recorder stopped the parser, if it did

private:
    XML_Parser parser;
    XmlEventStream& events;
    int depth = 0;       // elements open
    int treeDepth = 0;   // of those, the ones in an element wanted as a tree
    int elementCount = 0;
    juce::StringArray unclaimedTreeTags;
    std::vector<juce::uint32> attributeNames;

    // A document repeats a few names many times: each is sent to the builder once, as a number
    // (and looked up by its bytes, without a copy).
    struct NameId
    {
        juce::uint32 id;
        const std::string* text;
    };

    std::deque<std::string> nameTexts;   // the map's keys point into these, which never move
    std::unordered_map<std::string_view, NameId> nameIds;

    // Expat hands each attribute name over from one place for the whole document: the names seen
    // last are found again by where they lie, and checked, before they are looked up.
    struct RecentName
    {
        const XML_Char* where = nullptr;
        const std::string* text = nullptr;
        juce::uint32 id = 0;
    };

    std::array<RecentName, 64> recentNames;

    juce::uint32 idFor (const XML_Char* text)
    {
        auto& recent = recentNames[(reinterpret_cast<std::uintptr_t> (text) >> 3) % recentNames.size()];
        if (recent.where == text && std::strcmp (recent.text->c_str(), text) == 0)
            return recent.id;

        const std::string_view key (text);
        auto found = nameIds.find (key);

        if (found == nameIds.end())
        {
            const auto id = (juce::uint32) nameIds.size();
            const auto& stored = nameTexts.emplace_back (key);
            found = nameIds.emplace (std::string_view (stored), NameId { id, &stored }).first;

            events.writeKind (XmlEventStream::nameDefinition);
            events.writeNumber (id);
            events.writeText (stored.data(), stored.size());
        }

        recent = { text, found->second.text, found->second.id };
        return found->second.id;
    }

    void stop (const juce::String& reason)
    {
        if (refusal.isEmpty())
            refusal = reason;
        XML_StopParser (parser, XML_FALSE);
    }

    /** Whether an element with this tag, starting now, is (or lies in) one wanted as a tree: the
        first child of the root with one of the tags asked for. */
    bool startsTree (const XML_Char* tag)
    {
        if (treeDepth > 0)
            return true;

        if (depth != 1 || unclaimedTreeTags.isEmpty())
            return false;

        const auto index = unclaimedTreeTags.indexOf (juce::String::fromUTF8 (tag), true);
        if (index < 0)
            return false;

        unclaimedTreeTags.remove (index);
        return true;
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& recorder = *static_cast<EventRecorder*> (userData);
        if (recorder.refusal.isNotEmpty())
            return;

        if (recorder.depth >= XmlReader::maximumDepth)
            return recorder.stop (TRANS ("its elements are nested more than") + " " + juce::String (XmlReader::maximumDepth) + " " + TRANS ("deep"));

        if (++recorder.elementCount > XmlReader::maximumElements)
            return recorder.stop (TRANS ("it holds more than") + " " + juce::String (XmlReader::maximumElements) + " " + TRANS ("elements"));

        // Setting an attribute walks the ones set before: their number is bounded.
        int count = 0;
        for (auto** a = attributes; *a != nullptr; a += 2)
            if (++count > XmlReader::maximumAttributes)
                return recorder.stop (TRANS ("an element has more than") + " " + juce::String (XmlReader::maximumAttributes) + " " + TRANS ("attributes"));

        // The names first: their definitions are events of their own, before the element's.
        const auto tag = recorder.idFor (name);
        recorder.attributeNames.clear();
        for (auto** a = attributes; *a != nullptr; a += 2)
            recorder.attributeNames.push_back (recorder.idFor (a[0]));

        const auto tree = recorder.startsTree (name);
        auto& events = recorder.events;
        events.writeKind (tree ? XmlEventStream::treeStart : XmlEventStream::elementStart);
        events.writeNumber (tag);
        events.writeNumber ((juce::uint32) count);

        auto attributeName = recorder.attributeNames.begin();
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            events.writeNumber (*attributeName++);
            events.writeText (a[1], std::strlen (a[1]));
        }

        events.endEvent();
        ++recorder.depth;

        // A tree leaves its text out: expat need not hand it over.
        if (tree && recorder.treeDepth++ == 0)
            XML_SetCharacterDataHandler (recorder.parser, nullptr);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& recorder = *static_cast<EventRecorder*> (userData);

        // Expat still ends the element it was stopped in.
        if (recorder.refusal.isNotEmpty())
            return;

        --recorder.depth;
        if (recorder.treeDepth > 0 && --recorder.treeDepth == 0)
            XML_SetCharacterDataHandler (recorder.parser, characters);

        recorder.events.writeKind (XmlEventStream::elementEnd);
        recorder.events.endEvent();
    }

    static void XMLCALL characters (void* userData, const XML_Char* text, int length)
    {
        auto& events = static_cast<EventRecorder*> (userData)->events;
        events.writeKind (XmlEventStream::text);
        events.writeText (text, (size_t) length);
        events.endEvent();
    }

    static void XMLCALL boundary (void* userData, const XML_Char*)
    {
        auto& events = static_cast<EventRecorder*> (userData)->events;
        events.writeKind (XmlEventStream::textBoundary);
        events.endEvent();
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char* target, const XML_Char*)
    {
        boundary (userData, target);
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<EventRecorder*> (userData)->stop (TRANS ("it declares entities"));
    }
};

//==============================================================================
/** Builds the elements and trees from the recorded events, on the thread that asked for them. */
class TreeBuilder
{
public:
    explicit TreeBuilder (bool placeholdersToRestore) : restorePlaceholders (placeholdersToRestore) {}

    void build (XmlEventStream::Reader& events)
    {
        for (;;)
        {
            switch (const auto kind = events.nextKind())
            {
                case XmlEventStream::nameDefinition:  defineName (events); break;
                case XmlEventStream::elementStart:
                case XmlEventStream::treeStart:       startElement (events, kind == XmlEventStream::treeStart); break;
                case XmlEventStream::elementEnd:      endElement(); break;
                case XmlEventStream::textBoundary:    flushText(); break;
                case XmlEventStream::endOfDocument:   return;

                case XmlEventStream::text:
                {
                    const auto [text, size] = events.readText();
                    pendingText.append (text, size);
                    break;
                }
            }
        }
    }

    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::ValueTree> trees;

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    const bool restorePlaceholders;
    std::vector<Open> open;
    std::vector<juce::ValueTree> openTrees;   // the trees open now, the outermost first
    std::string pendingText;

    struct Name
    {
        juce::Identifier identifier;
        bool base64 = false;   // a "base64:" attribute
    };

    std::vector<Name> names;   // by the number the recorder gave each

    void defineName (XmlEventStream::Reader& events)
    {
        const auto id = (size_t) events.readNumber();
        const auto [text, size] = events.readText();

        if (names.size() <= id)
            names.resize (id + 1);

        juce::Identifier identifier (toString (text, size));
        const auto base64 = identifier.toString().startsWith ("base64:");
        names[id] = { std::move (identifier), base64 };
    }

    juce::String toString (const char* text, size_t length) const
    {
        if (! restorePlaceholders)
            return juce::String::fromUTF8 (text, (int) length);

        // In UTF-8 every placeholder is F4 8F BF followed by one byte of 80 ... AF.
        std::string restored;
        restored.reserve (length);
        for (size_t i = 0; i < length; ++i)
        {
            if (i + 3 < length && (unsigned char) text[i] == 0xf4 && (unsigned char) text[i + 1] == 0x8f
                && (unsigned char) text[i + 2] == 0xbf && (unsigned char) text[i + 3] >= 0x80 && (unsigned char) text[i + 3] <= 0xaf)
            {
                const auto character = characterForPlaceholder (placeholderBase + ((unsigned char) text[i + 3] - 0x80));
                char utf8[4] = {};
                const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (character);
                juce::CharPointer_UTF8 writer (utf8);
                writer.write (character);
                restored.append (utf8, size);
                i += 3;
            }
            else
            {
                restored += text[i];
            }
        }
        return juce::String::fromUTF8 (restored.data(), (int) restored.size());
    }

    /** Text up to here becomes a text element, unless it is only white space. */
    void flushText()
    {
        // A tree leaves its text out, as toValueTree does.
        if (pendingText.empty() || open.empty() || ! openTrees.empty())
        {
            pendingText.clear();
            return;
        }

        if (pendingText.find_first_not_of (" \t\r\n") != std::string::npos)
            open.back().children.push_back (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (toString (pendingText.data(), pendingText.size()))));

        pendingText.clear();
    }

    void startElement (XmlEventStream::Reader& events, bool tree)
    {
        flushText();

        const auto& tag = names[events.readNumber()].identifier;
        const auto count = events.readNumber();

        if (tree)
        {
            auto element = startTree (tag, count, events);

            // Joined while it has no children: joining tells every tree below that its parent
            // changed, and the children then join one at a time.
            if (! openTrees.empty())
                openTrees.back().appendChild (element, nullptr);

            openTrees.push_back (std::move (element));
            return;
        }

        auto element = std::make_unique<juce::XmlElement> (tag);
        for (juce::uint32 i = 0; i < count; ++i)
        {
            const auto& attribute = names[events.readNumber()].identifier;
            const auto [text, size] = events.readText();
            element->setAttribute (attribute, toString (text, size));
        }

        open.push_back ({ std::move (element), {} });
    }

    /** A tree with the element's attributes as properties, as toValueTree makes it. Most
        elements of a document have a few (a curve's points have two): they are given all at once,
        in one block, rather than one by one, each looked for among the ones before and announced
        to listeners a tree being built cannot have. Expat has refused names given twice. */
    juce::ValueTree startTree (const juce::Identifier& tag, juce::uint32 count, XmlEventStream::Reader& events)
    {
        constexpr juce::uint32 mostAtOnce = 4;

        if (count == 0)
            return juce::ValueTree (tag);

        if (count <= mostAtOnce)
        {
            std::array<juce::NamedValueSet::NamedValue, mostAtOnce> properties;
            std::array<const Name*, mostAtOnce> attributeNames {};

            for (juce::uint32 i = 0; i < count; ++i)
            {
                attributeNames[i] = &names[events.readNumber()];
                const auto [text, size] = events.readText();
                properties[i] = { attributeNames[i]->identifier, toString (text, size) };
            }

            if (std::none_of (attributeNames.begin(), attributeNames.begin() + count, [] (const Name* n) { return n->base64; }))
            {
                switch (count)
                {
                    case 1:  return treeWith (tag, properties, std::make_index_sequence<1>());
                    case 2:  return treeWith (tag, properties, std::make_index_sequence<2>());
                    case 3:  return treeWith (tag, properties, std::make_index_sequence<3>());
                    default: return treeWith (tag, properties, std::make_index_sequence<4>());
                }
            }

            juce::ValueTree element { tag };
            for (juce::uint32 i = 0; i < count; ++i)
                setTreeProperty (element, *attributeNames[i], properties[i].value.toString());
            return element;
        }

        juce::ValueTree element { tag };
        for (juce::uint32 i = 0; i < count; ++i)
        {
            const auto& attribute = names[events.readNumber()];
            const auto [text, size] = events.readText();
            setTreeProperty (element, attribute, toString (text, size));
        }
        return element;
    }

    template <size_t size, size_t... index>
    static juce::ValueTree treeWith (const juce::Identifier& tag, std::array<juce::NamedValueSet::NamedValue, size>& properties,
                                     std::index_sequence<index...>)
    {
        return juce::ValueTree (tag, { std::move (properties[index])... });
    }

    static void setTreeProperty (juce::ValueTree& tree, const Name& attribute, const juce::String& value)
    {
        if (attribute.base64)
            XmlReader::setAttributeProperty (tree, attribute.identifier, value);
        else
            tree.setProperty (attribute.identifier, value, nullptr);
    }

    void endElement()
    {
        flushText();

        if (! openTrees.empty())
        {
            auto closedTree = std::move (openTrees.back());
            openTrees.pop_back();

            if (openTrees.empty())
                trees.push_back (std::move (closedTree));

            return;
        }

        if (open.empty())
            return;

        auto closed = std::move (open.back());
        open.pop_back();

        // Prepending in reverse order keeps the children's order without walking the list.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (open.empty())
            root = std::move (closed.element);
        else
            open.back().children.push_back (std::move (closed.element));
    }
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

XmlReader::Result refused (const juce::String& reason)
{
    return { nullptr, TRANS ("This is not a well-formed XML document:") + " " + reason + ".", {} };
}

// From this size on, a document is parsed and built on two threads: below it, starting a thread
// costs more than it saves.
constexpr size_t twoThreadsFrom = 1 << 20;

/** Parses the text into events, and ends them whatever happens: empty, or why the text is
    refused (with the place). */
juce::String parseIntoEvents (const char* text, size_t numBytes, const juce::StringArray& treeTags, XmlEventStream& events)
{
    juce::String failure;

    try
    {
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate (nullptr));

        if (parser == nullptr)
        {
            failure = TRANS ("there is not enough memory to read it");
        }
        else
        {
            EventRecorder recorder (parser.get(), events, treeTags);

            // Given in pieces below expat's int length limit.
            constexpr size_t piece = 1 << 24;
            auto status = XML_STATUS_OK;

            for (size_t done = 0; status == XML_STATUS_OK;)
            {
                const auto count = std::min (piece, numBytes - done);
                const bool last = done + count == numBytes;
                status = XML_Parse (parser.get(), text + done, (int) count, last ? XML_TRUE : XML_FALSE);
                done += count;

                if (last)
                    break;
            }

            if (status != XML_STATUS_OK)
            {
                const auto place = TRANS ("line") + " " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                                 + ", " + TRANS ("column") + " " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser.get()) + 1);
                const auto reason = recorder.refusal.isNotEmpty() ? recorder.refusal
                                                                  : juce::String (XML_ErrorString (XML_GetErrorCode (parser.get())));
                failure = place + ": " + reason;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        failure = TRANS ("there is not enough memory to read it");
    }

    events.finish();
    return failure;
}
} // namespace

//==============================================================================
namespace XmlReader
{
Result parse (const void* data, size_t numBytes, const juce::StringArray& treeTags)
{
    if (numBytes > (size_t) maximumFileSize)
        return refused (TRANS ("it is larger than") + " " + juce::File::descriptionOfSizeInBytes (maximumFileSize));

    auto text = static_cast<const char*> (data);
    const auto prepared = replaceControlReferences (text, numBytes);

    if (prepared.replaced)
    {
        if (prepared.holdsPlaceholders)
            return refused (TRANS ("it mixes control characters with private-use characters this program cannot tell apart from them"));

        text = prepared.text.data();
        numBytes = prepared.text.size();
    }

    // A large document is parsed on a thread of its own while this one builds its elements.
    const auto onTwoThreads = numBytes >= twoThreadsFrom;
    XmlEventStream events (onTwoThreads ? 4 : 0);
    juce::String failure;
    TreeBuilder builder (prepared.replaced);

    const auto parseAll = [&] { failure = parseIntoEvents (text, numBytes, treeTags, events); };

    if (onTwoThreads)
    {
        std::thread parsing (parseAll);
        XmlEventStream::Reader reader (events);

        try
        {
            builder.build (reader);
        }
        catch (...)
        {
            reader.discardRest();
            parsing.join();
            throw;
        }

        parsing.join();
    }
    else
    {
        parseAll();

        if (failure.isEmpty())
        {
            XmlEventStream::Reader reader (events);
            builder.build (reader);
        }
    }

    if (failure.isNotEmpty())
        return refused (failure);

    if (builder.root == nullptr)
        return refused (TRANS ("it has no root element"));

    return { std::move (builder.root), {}, std::move (builder.trees) };
}

Result readFile (const juce::File& file, const juce::StringArray& treeTags)
{
    if (! isRegularFile (file))
        return { nullptr, TRANS ("This is not a file that can be read:") + " " + file.getFullPathName(), {} };

    if (file.getSize() > maximumFileSize)
        return refused (TRANS ("it is larger than") + " " + juce::File::descriptionOfSizeInBytes (maximumFileSize));

    // Read in one call, into a block of the file's size and one byte more: a file that grew or
    // shrank since its size was taken is not read as a part of itself.
    juce::FileInputStream in (file);
    const auto size = in.openedOk() ? in.getTotalLength() : -1;
    juce::HeapBlock<char> bytes;
    if (size >= 0 && size <= maximumFileSize)
        bytes.allocate ((size_t) size + 1, false);

    if (bytes == nullptr || in.read (bytes.get(), (int) size + 1) != (int) size)
        return { nullptr, TRANS ("This file cannot be read:") + " " + file.getFullPathName(), {} };

    return parse (bytes.get(), (size_t) size, treeTags);
}

juce::ValueTree toValueTree (const juce::XmlElement& element)
{
    juce::ValueTree tree (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        setAttributeProperty (tree, juce::Identifier (element.getAttributeName (i)), element.getAttributeValue (i));

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (toValueTree (*child), nullptr);

    return tree;
}

void setAttributeProperty (juce::ValueTree& tree, const juce::Identifier& name, const juce::String& value)
{
    if (name.toString().startsWith ("base64:"))
    {
        // A block of no bytes stays text too: the framework compares such blocks (whenever a
        // property is set or trees are compared) by passing a null pointer to memcmp.
        juce::MemoryBlock block;
        if (decodeMemoryBlock (value, block) && block.getSize() > 0)
        {
            tree.setProperty (name.toString().substring (7), block, nullptr);
            return;
        }
    }

    tree.setProperty (name, value, nullptr);
}

bool decodeMemoryBlock (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();

    const auto dot = text.indexOfChar ('.');
    if (dot <= 0)
        return false;

    const auto countText = text.substring (0, dot);
    if (! countText.containsOnly ("0123456789") || countText.length() > 10)
        return false;

    // Each character carries six bits: a count beyond what the characters can hold is a lie.
    const auto declared = countText.getLargeIntValue();
    const auto characters = (juce::int64) text.length() - dot - 1;
    if (declared > (characters * 6 + 7) / 8)
        return false;

    return block.fromBase64Encoding (text);
}
} // namespace XmlReader
