// The one reader of outside XML: well-formed XML only, the framework's own output read back as
// it was written, and trees built without trusting a size a file names.
#include "document/XmlReader.h"

#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace
{
// The length is passed in bytes, without the terminator; a character count would cut off text that
// is not ASCII.
XmlReader::Result parseText (const juce::String& text)
{
    return XmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Takes a std::string so that byte sequences which are not valid UTF-8 reach the parser unchanged.
XmlReader::Result parseBytes (const std::string& bytes)
{
    return XmlReader::parse (bytes.data(), bytes.size());
}
} // namespace

TEST (XmlReader, RefusesWhatIsNotWellFormedWithThePlaceAndTheReason)
{
    // Counting up to and including the limit opens one element more than allowed. The elements are
    // never closed, yet the expected reason is the depth, so the limit must strike before the end
    // of the input is judged.
    std::string deep;
    for (int i = 0; i <= XmlReader::maximumDepth; ++i)
        deep += "<a>";

    // Again one more than the limit. The numbered names n0, n1 and so on keep the duplicate check
    // from refusing the element first.
    std::string manyAttributes = "<a";
    for (int i = 0; i <= XmlReader::maximumAttributes; ++i)
        manyAttributes += " n" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";

    const struct { const char* what; std::string bytes; const char* reason; } cases[] {
        { "a lead byte at the end", std::string ("<P>\xff", 4), "line 1" },
        { "a cut UTF-8 sequence", "<a b=\"\xe2\x82\"/>", "invalid token" },
        { "a repeated attribute", "<AutomataSettings ValueConstraint=\"2\" ValueConstraint=\"\"/>", "duplicate attribute" },
        { "an element left open", "<a><b></a>", "mismatched tag" },
        { "text after the root", "<a/>b", "junk after document element" },
        { "no root at all", "", "no element found" },
        { "an entity declaration", "<!DOCTYPE a [<!ENTITY x \"yyyy\">]><a>&x;</a>", "declares entities" },
        { "a reference to a character XML forbids", "<a b=\"&#xFFFE;\"/>", "reference to invalid character" },
        { "nesting deeper than allowed", deep, "nested more than" },
        { "too many attributes", manyAttributes, "more than 4096 attributes" },
    };

    for (const auto& c : cases)
    {
        const auto result = parseBytes (c.bytes);
        EXPECT_EQ (result.document, nullptr) << c.what;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.what << ": " << result.error;
        EXPECT_TRUE (result.error.startsWith ("This is not a well-formed XML document")) << c.what;
    }
}

TEST (XmlReader, ReadsWhatTheFrameworksWriterWritesBackAsItWas)
{
    // Control characters are written as references XML 1.0 forbids; they come back all the same.
    juce::XmlElement written ("Gesture");
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // "\x01b" would be the single character 0x1b. Tab and line ends are included because XML turns
    // them into spaces in an attribute unless they are written as references.
    written.setAttribute ("DisplayName", juce::String::fromUTF8 ("a\x01" "b\tc\r\nd \xe2\x82\xac"));
    written.setAttribute ("Odd", juce::String::charToString (0xffff) + "<&>\"'" + juce::String::charToString (0x1f));
    written.setAttribute ("Order", "kept");
    auto* child = written.createNewChildElement ("STATE");
    child->addTextElement ("4.....+.");

    const auto result = parseText (written.toString());
    ASSERT_NE (result.document, nullptr) << result.error;
    // Passing false makes the order of attributes count, so a reader that sorted them would fail.
    EXPECT_TRUE (result.document->isEquivalentTo (&written, false));

    // A file that also holds one of the private characters those come back through is refused,
    // rather than read with the wrong characters.
    const auto privateCharacter = juce::String::charToString (0x10ffc1);
    written.setAttribute ("Order", privateCharacter);
    EXPECT_EQ (parseText (written.toString()).document, nullptr);

    // The same private character, but with no forbidden reference in the text, so nothing else has
    // to come back through it and it is read as itself.
    juce::XmlElement onlyPrivate ("P");
    onlyPrivate.setAttribute ("a", privateCharacter);
    const auto kept = parseText (onlyPrivate.toString());
    ASSERT_NE (kept.document, nullptr);
    EXPECT_EQ (kept.document->getStringAttribute ("a"), privateCharacter);
}

TEST (XmlReader, BuildsTheElementsTheFrameworksParserWouldBuild)
{
    // The processing instruction followed by text that made the framework's parser loop.
    const auto looping = parseText ("<Scribtone><?x?>a</Scribtone>");
    ASSERT_NE (looping.document, nullptr);
    EXPECT_EQ (looping.document->getAllSubText(), "a");

    // The white space before c goes. Then x, the CDATA <y> and z join into one text, the comment
    // starts a new one, "w" with its line end and indent, and the blanks after d go too.
    const auto mixed = parseText ("<?xml version=\"1.0\"?>\n<!-- before --><r z=\"1\" a=\"2\">\n  <c/>x<![CDATA[<y>]]>z<!--split-->w\n  <d/>  </r>");
    ASSERT_NE (mixed.document, nullptr);
    const auto& r = *mixed.document;
    EXPECT_EQ (r.getAttributeName (0), "z");
    EXPECT_EQ (r.getAttributeName (1), "a");

    juce::StringArray children;
    for (auto* c : r.getChildIterator())
        children.add (c->isTextElement() ? "'" + c->getText() + "'" : c->getTagName());
    EXPECT_EQ (children.joinIntoString (","), "c,'x<y>z','w\n  ',d") << "white space alone is dropped, CDATA joins its text";
}

TEST (XmlReader, TreesTakeOnlyBinaryPropertiesTheirTextCanHold)
{
    // A base64 value is a byte count, a dot, then the data at six bits a character. "good" asks
    // for 4 bytes, 32 bits, and has six characters, 36 bits. "huge" asks for two billion bytes and
    // has four characters, enough for 3. A decoded property loses the base64: prefix from its
    // name; a refused one keeps it, which is why the lookups below differ.
    const auto result = parseText ("<T base64:good=\"4.....+.\" base64:huge=\"2000000000.AAAA\" base64:negative=\"-1.AAAA\" base64:empty=\"000.AAAA\" plain=\"1\">"
                                   "text<C/></T>");
    ASSERT_NE (result.document, nullptr);
    const auto tree = XmlReader::toValueTree (*result.document);

    EXPECT_TRUE (tree.hasType ("T"));
    ASSERT_NE (tree["good"].getBinaryData(), nullptr);
    EXPECT_EQ (tree["good"].getBinaryData()->getSize(), 4u);
    EXPECT_EQ (tree["base64:huge"].toString(), "2000000000.AAAA") << "kept as the text it is";
    EXPECT_EQ (tree["base64:negative"].toString(), "-1.AAAA");
    EXPECT_EQ (tree["base64:empty"].toString(), "000.AAAA") << "no bytes: the framework cannot compare an empty block";
    EXPECT_TRUE (tree.isEquivalentTo (XmlReader::toValueTree (*result.document)));
    EXPECT_EQ (tree["plain"].toString(), "1");
    EXPECT_EQ (tree.getNumChildren(), 1) << "text is not a tree";

    // "5.AA" needs 40 bits and has 12, the run of nines does not fit a 32-bit int, and ".AAAA" has
    // no count at all. "0." does decode here, to an empty block, even though a tree property with
    // no bytes is kept as text.
    const struct { const char* text; bool decoded; } blocks[] {
        { "0.", true }, { "4.....+.", true }, { "-1.AAAA", false }, { "99999999999.", false },
        { "5.AA", false }, { ".AAAA", false }, { "no dot", false },
    };
    for (const auto& b : blocks)
    {
        juce::MemoryBlock block;
        EXPECT_EQ (XmlReader::decodeMemoryBlock (b.text, block), b.decoded) << b.text;
    }
}

TEST (XmlReader, ElementsWantedAsTreesAreTheTreesTheirElementsWouldGive)
{
    // Each near miss has a purpose: "gestures" differs from the wanted name in case, "Gestures"
    // comes second, and the first "Settings" in the text lies inside Deeper. "Absent" matches
    // nothing and so adds no tree.
    const juce::String text ("<Root><Keep a=\"1\"><x/></Keep>"
                             "<gestures n=\"2\" base64:b=\"4.....+.\">text<G u=\"3\"><P t=\"0.5\" v=\"1\"/><!-- c --></G><G/>"
                             "<Q c=\"3\" a=\"1\" b=\"2\" d=\"4\"/><R e=\"5\" d=\"4\" c=\"3\" b=\"2\" a=\"1\"/></gestures>"
                             "<Gestures second=\"yes\"/><Deeper><Settings/></Deeper><Settings s=\"1\"/></Root>");
    const juce::StringArray wanted { "Gestures", "Settings", "Absent" };

    // Reading the same text without a wanted list keeps the elements in the document, and
    // converting those gives the trees to compare with. The split document cannot serve for that,
    // as its matches have been taken out.
    const auto plain = parseText (text);
    const auto split = XmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), wanted);
    ASSERT_NE (plain.document, nullptr);
    ASSERT_NE (split.document, nullptr);

    // The first element of each tag directly under the root, whatever its case, in the order
    // they stand; the same tag deeper down or a second time stays an element.
    ASSERT_EQ (split.trees.size(), 2u);
    EXPECT_TRUE (split.trees[0].isEquivalentTo (XmlReader::toValueTree (*plain.document->getChildByName ("gestures"))));
    EXPECT_TRUE (split.trees[1].isEquivalentTo (XmlReader::toValueTree (*plain.document->getChildByName ("Settings"))));
    // Binary properties have to be decoded on this path as well, not only in toValueTree.
    EXPECT_NE (split.trees[0]["b"].getBinaryData(), nullptr);

    // Properties in the order the attributes stand, however many an element has.
    const auto namesOf = [] (const juce::ValueTree& tree)
    {
        // isEquivalentTo accepts the same properties in another order, so the order needs this
        // separate check.
        juce::StringArray names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString() + "=" + tree[tree.getPropertyName (i)].toString());
        return names.joinIntoString (",");
    };
    EXPECT_EQ (namesOf (split.trees[0].getChild (0).getChild (0)), "t=0.5,v=1");
    // Text and comments make no child trees, so the two G elements are children 0 and 1, Q is 2
    // and R is 3.
    EXPECT_EQ (namesOf (split.trees[0].getChild (2)), "c=3,a=1,b=2,d=4");
    EXPECT_EQ (namesOf (split.trees[0].getChild (3)), "e=5,d=4,c=3,b=2,a=1");

    juce::StringArray left;
    for (auto* child : split.document->getChildIterator())
        left.add (child->getTagName());
    // The remaining Gestures is the second one; the Settings directly under the root has gone to
    // the trees.
    EXPECT_EQ (left.joinIntoString (","), "Keep,Gestures,Deeper");
    EXPECT_NE (split.document->getChildByName ("Deeper")->getChildByName ("Settings"), nullptr);

    // The limits hold inside a tree as anywhere else.
    std::string deep = "<Root><Gestures>";
    // Root and Gestures already take two levels, so this many more passes the limit inside a
    // wanted tree.
    for (int i = 0; i < XmlReader::maximumDepth; ++i)
        deep += "<a>";
    const auto refused = XmlReader::parse (deep.data(), deep.size(), wanted);
    EXPECT_EQ (refused.document, nullptr);
    // A refusal hands back no partly built tree.
    EXPECT_TRUE (refused.trees.empty());
    EXPECT_TRUE (refused.error.contains ("nested")) << refused.error;
}

TEST (XmlReader, ReadsOnlyRegularFilesAndTheReproducersQuickly)
{
    // createTempFile only picks an unused name; the folder exists after createDirectory. A folder
    // must give no document, and a missing file must give a message.
    const auto folder = juce::File::createTempFile ("xmlreader");
    folder.createDirectory();
    EXPECT_EQ (XmlReader::readFile (folder).document, nullptr);
    EXPECT_TRUE (XmlReader::readFile (folder.getChildFile ("missing.xml")).error.isNotEmpty());
    folder.deleteRecursively();

    for (const auto& file : hostileFiles ("xml_file"))
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = XmlReader::readFile (file);
        // Either outcome will do, but a refusal has to say why. The one-second limit below turns a
        // reader that crawls through a file into a failure.
        EXPECT_TRUE (result.document != nullptr || result.error.isNotEmpty()) << file.getFileName();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << file.getFileName();
    }
}

TEST (XmlReader, ALargeDocumentReadOnTwoThreadsGivesWhatASmallOneGives)
{
    // Over a megabyte, so that it is parsed on a thread of its own while it is built: text,
    // comments, control characters and a long attribute between many small elements.
    juce::MemoryOutputStream gestures;
    for (int i = 0; i < 20000; ++i)
        gestures << "<G n=\"" << i << "\" name=\"g&#1;" << i << "\"><P t=\"" << i * 0.5 << "\"/><!-- " << i << " --></G>\n";

    // 600000 characters in a single attribute, more than half of the megabyte required below.
    const auto longValue = juce::String::repeatedString ("abc", 200000);
    const auto text = "<Root><Keep a=\"" + longValue + "\">t<x/>u</Keep><Gestures>" + gestures.toString()
                    + "</Gestures><Tail b=\"2\">end</Tail></Root>";
    ASSERT_GT (text.getNumBytesAsUTF8(), (size_t) 1 << 20);

    // The framework's own parser reads the same text and serves as the independent reference for
    // both the tree and the rest of the document.
    const auto framework = juce::parseXML (text);
    ASSERT_NE (framework, nullptr);
    const auto read = XmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), { "Gestures" });
    ASSERT_NE (read.document, nullptr) << read.error;
    ASSERT_EQ (read.trees.size(), 1u);

    EXPECT_TRUE (read.trees[0].isEquivalentTo (XmlReader::toValueTree (*framework->getChildByName ("Gestures"))));
    // The last element, checked by itself: its name must still hold the real control character
    // that the text spells as a reference.
    EXPECT_EQ (read.trees[0].getChild (19999)["name"].toString(), juce::String ("g") + juce::String::charToString (1) + "19999");

    // The split document no longer holds Gestures, so it is deleted here before the comparison.
    // This has to follow the check of the tree above, which still needs the element.
    framework->removeChildElement (framework->getChildByName ("Gestures"), true);
    EXPECT_TRUE (read.document->isEquivalentTo (framework.get(), false));

    // A fault far into it is refused at its place; so is one at its start, after which the rest
    // is never read.
    const auto late = text.replace ("<Tail b=\"2\">", "<Tail b=\"2\" b=\"3\">");
    const auto lateResult = XmlReader::parse (late.toRawUTF8(), late.getNumBytesAsUTF8(), { "Gestures" });
    EXPECT_EQ (lateResult.document, nullptr);
    // Gestures was complete before the fault, but its tree must not be returned.
    EXPECT_TRUE (lateResult.trees.empty());
    EXPECT_TRUE (lateResult.error.contains ("line 20001")) << lateResult.error;

    // substring (6) drops the opening <Root>, which is put back with a document type declaration
    // inside it, where XML does not allow one.
    const auto early = "<Root><!DOCTYPE" + text.substring (6);
    const auto earlyResult = XmlReader::parse (early.toRawUTF8(), early.getNumBytesAsUTF8(), { "Gestures" });
    EXPECT_EQ (earlyResult.document, nullptr);
    EXPECT_TRUE (earlyResult.error.contains ("line 1,")) << earlyResult.error;
}
