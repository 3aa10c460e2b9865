#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "document/XmlReader.h"

namespace
{
/** The element's text runs joined the way a reader sees them after writing: adjacent runs as one,
    line ends as line feeds (XML reads a written carriage return as a line feed), and runs of only
    white space left out. */
juce::StringArray childSummary (const juce::XmlElement& element)
{
    juce::StringArray summary;
    juce::String text;

    const auto flush = [&]
    {
        if (text.trim().isNotEmpty())
            summary.add ("text:" + text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n'));
        text.clear();
    };

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            text += child->getText();
            continue;
        }

        flush();
        summary.add ("element:" + child->getTagName());
    }

    flush();
    return summary;
}

bool sameDocument (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes())
        return false;

    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
            return false;

    if (childSummary (a) != childSummary (b))
        return false;

    auto* childOfB = b.getFirstChildElement();
    for (auto* childOfA : a.getChildIterator())
    {
        if (childOfA->isTextElement())
            continue;

        while (childOfB != nullptr && childOfB->isTextElement())
            childOfB = childOfB->getNextElement();

        if (childOfB == nullptr || ! sameDocument (*childOfA, *childOfB))
            return false;

        childOfB = childOfB->getNextElement();
    }

    return true;
}
} // namespace

int fuzzing::fuzzXmlFile (const uint8_t* data, size_t size)
{
    const auto read = XmlReader::parse (data, size);

    if (read.document == nullptr)
    {
        check (read.error.isNotEmpty(), "a refused document has no message");
        return 0;
    }

    // What the program writes, it must read again.
    const auto written = read.document->toString();
    const auto reread = XmlReader::parse (written.toRawUTF8(), written.getNumBytesAsUTF8());

    if (reread.document == nullptr)
        fail ("the reader refuses what the framework wrote: " + reread.error + "\n" + written);

    check (sameDocument (*read.document, *reread.document), "a written document reads back as another");
    return 0;
}
