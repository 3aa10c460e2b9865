/*
 * Checks the path of the automata settings from a struct of defaults to a property tree, from the
 * tree to an XML file, and back into a document. The defaults are tested in memory first, since
 * the file tests build their input from them and compare against them. The file tests then save,
 * reopen and refuse files inside a temporary folder of their own. Two rules run through the
 * checks: a missing or unreadable single value falls back to its default, while a file that is
 * refused as a whole leaves the document and the caller's tree as they were.
 */
#include "automata/AutomataSettingsDefaults.h"
#include "automata/AutomataSettingsFile.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// GoogleTest builds a new fixture for each test, so files left by one test can't be seen by
// another.
class AutomataSettingsFileTest : public ::testing::Test
{
protected:
    // createTempFile only picks an unused path and creates nothing, which is why SetUp has to make
    // the directory.
    juce::File folder = juce::File::createTempFile ("automata");

    void SetUp() override      { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override   { folder.deleteRecursively(); }

    // Goes through writeTo rather than setting properties by hand, so the saved files hold the
    // same names, types and order as the application's defaults.
    static juce::ValueTree defaultsTree()
    {
        juce::ValueTree tree (IDs::AutomataSettings);
        AutomataSettingsDefaults().writeTo (tree);
        return tree;
    }

    // Uses EXPECT because the ASSERT macros return without a value and can't be used in a function
    // that returns a file.
    juce::File writeText (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }
};
}

TEST (AutomataSettingsDefaults, TreeHoldsTheFifteenDefaultsInFileOrder)
{
    juce::ValueTree tree (IDs::AutomataSettings);
    AutomataSettingsDefaults().writeTo (tree);

    // The order matters because it carries over to the attributes of the saved file. A new setting
    // has to be added here and to the counts of 15 further down.
    const juce::StringArray expectedOrder { "OperationType", "SuiteType", "Suite", "ValueConstraint",
                                            "ColumnConstraint", "StartingNoteMidics", "EventDuration",
                                            "ChoosenLine", "HowManyElements", "FirstFiboSeed",
                                            "SecondFiboSeed", "StartTime", "LowestPitchOutput",
                                            "HighestPitchOutput", "TimeDistributionType" };
    ASSERT_EQ (tree.getNumProperties(), expectedOrder.size());
    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedOrder[i]);

    EXPECT_EQ (tree[IDs::Suite].toString(), "1 3 8 2 5");
    // The type decides the text in the file: a double is saved as "2.0", an int as "0".
    EXPECT_TRUE (tree[IDs::ValueConstraint].isDouble());
    EXPECT_TRUE (tree[IDs::ColumnConstraint].isInt());
    EXPECT_EQ ((int) tree[IDs::ChoosenLine], 1);
    EXPECT_EQ ((int) tree[IDs::HowManyElements], 20);
    EXPECT_EQ (tree[IDs::SecondFiboSeed].toString(), "0 1");
    EXPECT_NEAR ((double) tree[IDs::LowestPitchOutput], 31.349958, 1e-5);
    EXPECT_NEAR ((double) tree[IDs::HighestPitchOutput], 95.213097, 1e-5);
}

TEST (AutomataSettingsDefaults, ReadingKeepsTheDefaultOfWhatIsMissingOrUnreadable)
{
    // Most values are set as text, the form in which XML attributes arrive. Text that gives no
    // finite number or doesn't fit an int must not replace a default: "1e999" overflows a double
    // and 99999999999 is beyond 32 bits.
    juce::ValueTree tree (IDs::AutomataSettings);
    tree.setProperty (IDs::Suite, "4 4", nullptr);
    tree.setProperty (IDs::EventDuration, "nan", nullptr);
    tree.setProperty (IDs::StartTime, "1e999", nullptr);
    tree.setProperty (IDs::ValueConstraint, "abc", nullptr);
    tree.setProperty (IDs::HowManyElements, "99999999999", nullptr);
    tree.setProperty (IDs::ChoosenLine, "12abc", nullptr);
    tree.setProperty (IDs::StartingNoteMidics, "61.5", nullptr);
    tree.setProperty (IDs::ColumnConstraint, 3.9, nullptr);

    const auto settings = AutomataSettingsDefaults::readFrom (tree);
    const AutomataSettingsDefaults defaults;

    EXPECT_EQ (settings.suite, "4 4");
    EXPECT_EQ (settings.eventDuration, defaults.eventDuration);
    EXPECT_EQ (settings.startTime, defaults.startTime);
    EXPECT_EQ (settings.valueConstraint, defaults.valueConstraint);
    EXPECT_EQ (settings.howManyElements, defaults.howManyElements);
    // Leading digits are enough, so "12abc" reads as 12, whereas "abc" has none and would keep the
    // default.
    EXPECT_EQ (settings.chosenLine, 12);
    EXPECT_EQ (settings.startingNoteMidics, 61.5f);
    // A double given for a whole-number setting is cut, not rounded: 3.9 becomes 3.
    EXPECT_EQ (settings.columnConstraint, 3);
    EXPECT_EQ (settings.operationType, defaults.operationType);
}

TEST_F (AutomataSettingsFileTest, SavedFileIsUtf8XmlWithOneAttributePerSetting)
{
    // The name is given without an extension; the save adds it, so the text is read back from
    // "mine.azebxml".
    ASSERT_TRUE (saveAutomataSettingsFile (defaultsTree(), folder.getChildFile ("mine")).wasOk());

    const auto text = folder.getChildFile ("mine.azebxml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<AutomataSettings "));

    for (const char* attribute : { "Suite=\"1 3 8 2 5\"", "ValueConstraint=\"2.0\"", "ColumnConstraint=\"0\"",
                                   "ChoosenLine=\"1\"", "HowManyElements=\"20\"", "SecondFiboSeed=\"0 1\"",
                                   "StartingNoteMidics=\"60.0\"", "EventDuration=\"0.25\"" })
        EXPECT_TRUE (text.contains (attribute)) << attribute;

    EXPECT_LT (text.indexOf ("HighestPitchOutput"), text.indexOf ("TimeDistributionType"));
    EXPECT_EQ (juce::parseXML (text)->getNumAttributes(), 15);
}

TEST_F (AutomataSettingsFileTest, TheExtensionBecomesAzebxml)
{
    // Only the last extension is replaced, so "a.b.azebxml" stays as it is instead of losing its
    // ".b".
    EXPECT_EQ (automataSettingsFileFor (folder.getChildFile ("a.txt")), folder.getChildFile ("a.azebxml"));
    EXPECT_EQ (automataSettingsFileFor (folder.getChildFile ("a")), folder.getChildFile ("a.azebxml"));
    EXPECT_EQ (automataSettingsFileFor (folder.getChildFile ("a.b.azebxml")), folder.getChildFile ("a.b.azebxml"));

    ASSERT_TRUE (saveAutomataSettingsFile (defaultsTree(), folder.getChildFile ("a.txt")).wasOk());
    EXPECT_TRUE (folder.getChildFile ("a.azebxml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("a.txt").exists());
}

TEST_F (AutomataSettingsFileTest, AFailedSaveIsReportedAndWritesNothing)
{
    // The parent folder doesn't exist, and the save must fail without creating it.
    const auto missingFolder = folder.getChildFile ("missing").getChildFile ("settings");
    EXPECT_TRUE (saveAutomataSettingsFile (defaultsTree(), missingFolder).failed());
    EXPECT_FALSE (missingFolder.getParentDirectory().exists());

    // A directory already has the target's name, so no file can take its place; it must survive
    // the attempt.
    const auto occupied = folder.getChildFile ("taken.azebxml");
    ASSERT_TRUE (occupied.createDirectory().wasOk());
    EXPECT_TRUE (saveAutomataSettingsFile (defaultsTree(), occupied).failed());
    EXPECT_TRUE (occupied.isDirectory());

    EXPECT_TRUE (saveAutomataSettingsFile (defaultsTree(), juce::File()).failed());
    // The one child is the "taken.azebxml" directory, which shows that no partial or temporary
    // file stays behind after the failures.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (AutomataSettingsFileTest, OpeningASavedFileRestoresTheSettingsInTheDocument)
{
    auto settings = defaultsTree();
    settings.setProperty (IDs::Suite, "2 7 1 8", nullptr);
    settings.setProperty (IDs::ChoosenLine, -3, nullptr);
    settings.setProperty (IDs::EventDuration, 0.125, nullptr);
    ASSERT_TRUE (saveAutomataSettingsFile (settings, folder.getChildFile ("round")).wasOk());

    // The document starts with values that differ from the file, so the checks below can only pass
    // if loading overwrites them.
    AudioMediator document;
    document.setAutomataSetting ("Suite", "9 9");
    document.setAutomataSetting ("ChoosenLine", 5);

    juce::ValueTree loaded;
    ASSERT_TRUE (loadAutomataSettingsFile (folder.getChildFile ("round.azebxml"), document, loaded).wasOk());

    const auto inDocument = document.getAutomataSettingsTree();
    EXPECT_EQ (inDocument.getNumProperties(), 15);
    EXPECT_EQ (inDocument[IDs::Suite].toString(), "2 7 1 8");
    // XML attributes are text, so an int here shows that loading gives the values their types
    // back.
    EXPECT_TRUE (inDocument[IDs::ChoosenLine].isInt());
    EXPECT_EQ ((int) inDocument[IDs::ChoosenLine], -3);
    // 0.125 is exact in binary, so it can be compared without a tolerance after the trip through
    // text.
    EXPECT_EQ ((double) inDocument[IDs::EventDuration], 0.125);
    EXPECT_EQ (inDocument[IDs::TimeDistributionType].toString(), "CONSTANT");
    // Neither setting a value nor loading a file leaves a step to undo.
    EXPECT_FALSE (document.getUndoManager().canUndo());

    EXPECT_EQ (loaded.getType(), IDs::AutomataSettings);
    for (const auto& name : AutomataSettingsDefaults::propertyNames())
        EXPECT_EQ (loaded[name], inDocument[name]) << name.toString();
}

TEST_F (AutomataSettingsFileTest, AFileOfAnotherKindChangesNothing)
{
    // The first file is well-formed and carries real setting names, so only its root element gives
    // it away.
    const struct { const char* name; const char* text; } refused[] {
        { "foreign.xml", "<?xml version=\"1.0\"?><Scribtone Suite=\"4\" ChoosenLine=\"9\"/>" },
        { "notxml.azebxml", "Suite = 1 2 3" },
        { "empty.azebxml", "" },
    };

    AudioMediator document;
    document.setAutomataSetting ("Suite", "9 9");
    juce::ValueTree loaded (IDs::AutomataSettings);

    // The document and the tree are shared by all the refused files, so the checks at the end
    // catch a change made by any one of them.
    for (const auto& c : refused)
    {
        const auto result = loadAutomataSettingsFile (writeText (c.name, c.text), document, loaded);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    EXPECT_TRUE (loadAutomataSettingsFile (folder.getChildFile ("absent.azebxml"), document, loaded).failed());

    // A named pipe is refused at once; reading it would wait for a writer for ever.
    const auto pipe = folder.getChildFile ("pipe.azebxml");
    // Asserted, because without the pipe the load would fail merely for want of a file and prove
    // nothing.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (loadAutomataSettingsFile (pipe, document, loaded).failed());

    // The single property is the Suite set above: a refused load doesn't even fill in defaults.
    EXPECT_EQ (document.getAutomataSettingsTree().getNumProperties(), 1);
    EXPECT_EQ (document.getAutomataSettingsTree()[IDs::Suite].toString(), "9 9");
    EXPECT_EQ (loaded.getNumProperties(), 0);
}

TEST_F (AutomataSettingsFileTest, SettingsMissingFromTheFileTakeTheirDefaults)
{
    const auto file = writeText ("bare.azebxml", "<AutomataSettings Suite=\"5 6\" ChoosenLine=\"abc\"/>");

    juce::ValueTree loaded;
    ASSERT_TRUE (readAutomataSettingsFile (file, loaded).wasOk());

    const auto settings = AutomataSettingsDefaults::readFrom (loaded);
    const AutomataSettingsDefaults defaults;
    // The file names two settings, yet the tree comes back with all 15, so callers needn't check
    // for gaps.
    EXPECT_EQ (loaded.getNumProperties(), 15);
    EXPECT_EQ (settings.suite, "5 6");
    EXPECT_EQ (settings.chosenLine, defaults.chosenLine);
    EXPECT_EQ (settings.eventDuration, defaults.eventDuration);
    EXPECT_EQ (settings.suiteType, "FINITE");
    EXPECT_EQ (settings.highestPitchOutput, defaults.highestPitchOutput);
}

TEST_F (AutomataSettingsFileTest, OnlyWellFormedFilesRootedExactlyAutomataSettingsAreRead)
{
    // A lower-case root came back as a tree of that type; a repeated attribute made the settings in
    // use (the first) differ from those saved (the last).
    for (const auto* name : { "root-tag-case-kept-as-type.azebxml", "duplicate-attribute-roundtrip.azebxml" })
    {
        juce::ValueTree settings;
        const auto result = readAutomataSettingsFile (hostileFile ("automata_settings", name), settings);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << name;
        // The tree passed in stays invalid after a refusal, so a caller can't mistake it for empty
        // settings.
        EXPECT_FALSE (settings.isValid()) << name;
    }

    // Numbers beyond every range take their defaults, and a size named in a file is not allocated.
    juce::ValueTree settings;
    ASSERT_TRUE (readAutomataSettingsFile (hostileFile ("automata_settings", "hostile-numbers.azebxml"), settings).wasOk());
    const auto read = AutomataSettingsDefaults::readFrom (settings);
    const AutomataSettingsDefaults defaults;
    EXPECT_EQ (read.valueConstraint, defaults.valueConstraint);
    EXPECT_EQ (read.eventDuration, defaults.eventDuration);
    EXPECT_EQ (read.startTime, defaults.startTime);
    // Unlike the others, this value is kept at the lowest int instead of falling back. Negative
    // lines are accepted, so code using the chosen line has to allow for this extreme, whose
    // negation overflows an int.
    EXPECT_EQ (read.chosenLine, std::numeric_limits<int>::min());
    EXPECT_EQ (read.howManyElements, defaults.howManyElements);
    // JUCE's usual conversion from XML decodes attributes prefixed "base64:" into a memory block,
    // sized by the number before the dot. Here the attribute must stay plain text under its full
    // name, so the two billion is never used as a size.
    EXPECT_EQ (settings["base64:Blob"].toString(), "2000000000.AAAA");
}
