// The settings files: read and written by the program's own reader and writer in the framework's
// shape, hostile files kept aside with the defaults in force, numbers and window places
// range-checked, and a program that starts whatever its settings files hold.
#include <gtest/gtest.h>

#include "app/ScribtoneApp.h"
#include "app/SettingsFile.h"
#include "app/WindowPlace.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/WarningBox.h"
#include "support/HostileFiles.h"
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"
#include "support/TestApplication.h"

#include <functional>

namespace
{
struct SettingsFolder : ::testing::Test
{
    ~SettingsFolder() override { folder.deleteRecursively(); }

    juce::File copy (const juce::File& source, const juce::String& name = "Test.settings")
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        source.copyFileTo (file);
        return file;
    }

    juce::File folder = juce::File::createTempFile ("settings");
};

/** Lets the warnings about damaged settings files come (to the standard error stream without a
    display), closes their boxes and counts them. */
int closeSettingsWarnings()
{
    pumpMessages (100);
    int warnings = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->getName() == "Settings reset")
        {
            ++warnings;
            alert->exitModalState (0);
        }
    }
    pumpMessages (30);
    return warnings;
}

/** The same keys with the same values, in the same order. */
void expectSameValues (const juce::StringPairArray& expected, const juce::StringPairArray& actual)
{
    ASSERT_EQ (actual.getAllKeys(), expected.getAllKeys());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (actual.getAllValues()[i], expected.getAllValues()[i]) << expected.getAllKeys()[i];
}
} // namespace

TEST_F (SettingsFolder, HostileFilesAreReadSafelyOrKeptAsideWholeWithTheDefaultsInForce)
{
    struct Case
    {
        const char* name;
        bool damaged;
        std::function<void (SettingsFile&)> check;
    };

    const Case cases[] = {
        // The framework's parser looped for ever on these 31 bytes; the program never started.
        { "processing-instruction-then-text-hang.settings", false,
          [] (SettingsFile& s) { EXPECT_EQ (s.getAllProperties().size(), 0); } },
        // The framework's writer passed a null pointer to strlen for this value at every start.
        { "value-element-after-text-null-line-break.settings", false, [] (SettingsFile& s)
          {
              EXPECT_EQ (s.getValue ("a"), "<A>t<B a=\"" + juce::String::repeatedString ("0123456789", 7) + "\" b=\"1\"/></A>");
              EXPECT_NE (s.getXmlValue ("a"), nullptr);
          } },
        // The framework's binary form took this text as UTF-8 and read past it.
        { "binary-text-invalid-utf8-overread.settings", true, nullptr },
        { "sort-method-out-of-enum-ub.settings", false, [] (SettingsFile& s)
          {
              EXPECT_EQ (s.getValue ("pluginSortMethod"), "99");
              EXPECT_EQ (MixTableWindow::readSortMethod (s), juce::KnownPluginList::sortByManufacturer);
          } },
        { "window-place-near-int-max-overflow.settings", false,
          [] (SettingsFile& s) { EXPECT_FALSE (isUsableWindowPlace (s.getValue ("listWindowPos"))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto original = hostileFile ("settings_file", c.name);
        const auto file = copy (original);
        const auto aside = file.getSiblingFile ("Test.settings.bad");

        {
            SettingsFile settings (file, -1);
            EXPECT_EQ (settings.getProblem().isNotEmpty(), c.damaged) << settings.getProblem();

            if (c.damaged)
            {
                EXPECT_TRUE (settings.getProblem().contains (aside.getFullPathName()));
                EXPECT_EQ (settings.getAllProperties().size(), 0);
                EXPECT_FALSE (file.exists());
                EXPECT_TRUE (aside.hasIdenticalContentTo (original)) << "the damaged file is kept whole";
            }
            else if (c.check != nullptr)
            {
                c.check (settings);
            }

            settings.setValue ("Width", 900);
            EXPECT_TRUE (settings.saveIfNeeded());
        }

        // What the program writes reads again, and the file kept aside stays.
        SettingsFile again (file, -1);
        EXPECT_TRUE (again.getProblem().isEmpty()) << again.getProblem();
        EXPECT_EQ (again.getIntValue ("Width"), 900);
        EXPECT_EQ (aside.existsAsFile(), c.damaged);

        closeSettingsWarnings();
        file.deleteFile();
        aside.deleteFile();
    }
}

TEST_F (SettingsFolder, FilesOfManyMegabytesAreReadInTimeThatGrowsWithTheirSize)
{
    // Each key was once looked for among all the keys before it, twice: a file of 2.5 MB took
    // almost three minutes to read and the program's window waited for it.
    constexpr int targetBytes = 10 * 1024 * 1024;

    const auto xmlOf = [] (const std::function<juce::String (int)>& keyOf, int& count)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (count = 0; (int) text.getDataSize() < targetBytes; ++count)
            text << "  <VALUE name=\"" << keyOf (count) << "\" val=\"value " << count << "\"/>\n";
        text << "</PROPERTIES>\n";
        return text.getMemoryBlock();
    };

    const auto binaryOf = [] (int& count)
    {
        juce::MemoryOutputStream keysAndValues;
        for (count = 0; (int) keysAndValues.getDataSize() < targetBytes; ++count)
        {
            keysAndValues << "key" << count;
            keysAndValues.writeByte (0);
            keysAndValues << "value " << count;
            keysAndValues.writeByte (0);
        }
        juce::MemoryOutputStream file;
        file << "PROP";
        file.writeInt (count);
        file << keysAndValues.getMemoryBlock();
        return file.getMemoryBlock();
    };

    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock (int& count)> bytes;
        bool keysAreDistinct;
    };

    const Case cases[] = {
        { "XML, every key distinct", [&] (int& count) { return xmlOf ([] (int i) { return "key" + juce::String (i); }, count); }, true },
        { "XML, one key again and again", [&] (int& count) { return xmlOf ([] (int) { return juce::String ("key"); }, count); }, false },
        { "the binary form, every key distinct", binaryOf, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int count = 0;
        const auto bytes = c.bytes (count);
        const auto file = folder.getChildFile ("Large.settings");
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // Read in well under a second here; the deadline only tells a slow machine from a read
        // that grows with the square of the file, which took hours at this size.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        SettingsFile settings (file, -1);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        EXPECT_LT (seconds, 30.0);

        ASSERT_TRUE (settings.getProblem().isEmpty()) << settings.getProblem();
        const auto& values = settings.getAllProperties();
        EXPECT_EQ (values.size(), c.keysAreDistinct ? count : 1);
        EXPECT_EQ (values.getAllKeys()[0], c.keysAreDistinct ? "key0" : "key");
        EXPECT_EQ (values.getAllValues()[values.size() - 1], "value " + juce::String (count - 1)) << "the last value of a key holds";
        if (c.keysAreDistinct)
            EXPECT_EQ (values.getAllKeys()[count - 1], "key" + juce::String (count - 1)) << "the keys keep their order";

        file.deleteFile();
    }
}

TEST_F (SettingsFolder, FilesTheFrameworkWroteOpenAndTheFileWrittenKeepsTheirShape)
{
    const auto file = copy (hostileFile ("settings_file", "app-settings-as-written.settings"));
    SettingsFile settings (file, -1);
    ASSERT_TRUE (settings.getProblem().isEmpty()) << settings.getProblem();

    // Values that are XML come back as one line of text, as the framework gave them.
    const auto device = settings.getXmlValue ("audioDeviceState");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTagName(), "DEVICESETUP");
    EXPECT_EQ (device->getStringAttribute ("audioDeviceBufferSize"), "512");
    EXPECT_FALSE (settings.getValue ("pluginList").containsAnyOf ("\r\n"));

    juce::KnownPluginList list;
    list.recreateFromXml (*settings.getXmlValue ("pluginList"));
    EXPECT_EQ (list.getNumTypes(), 2);
    EXPECT_TRUE (list.getBlacklistedFiles().contains ("/nowhere/Crashing.vst3"));

    EXPECT_EQ (settings.getValue ("recentFilterGraphFiles"), "/home/user/a.filtergraph\n/home/user/b & c.filtergraph");
    EXPECT_EQ (MixTableWindow::readSortMethod (settings), juce::KnownPluginList::sortByManufacturer);
    EXPECT_TRUE (isUsableWindowPlace (settings.getValue ("mainWindowPos")));

    // Written back: the framework's shape, and the framework's own reader (the program's earlier
    // versions) reads the same values.
    settings.setNeedsToBeSaved (true);
    ASSERT_TRUE (settings.save());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("<PROPERTIES>")) << text;
    EXPECT_TRUE (text.contains ("<VALUE name=\"pluginSortMethod\" val=\"3\"/>")) << text;

    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile framework (file, options);
    expectSameValues (settings.getAllProperties(), framework.getAllProperties());

    // And so does the program, to the same values.
    expectSameValues (settings.getAllProperties(), SettingsFile (file, -1).getAllProperties());

    // The framework's binary forms, plain and compressed.
    for (const auto* name : { "binary-as-written.settings", "compressed-binary-as-written.settings" })
    {
        SettingsFile binary (copy (hostileFile ("settings_file", name), name), -1);
        EXPECT_TRUE (binary.getProblem().isEmpty()) << name;
        EXPECT_EQ (binary.getValue ("recentFilterGraphFiles"), juce::CharPointer_UTF8 ("/tmp/\xc3\xa9.filtergraph")) << name;
        EXPECT_EQ (binary.getIntValue ("pluginSortMethod"), 1) << name;
    }
}

TEST_F (SettingsFolder, AnyValueTheProgramStoresReadsBackTheSame)
{
    // Among them what the framework's own writer crashed on or wrote as XML no reader takes.
    juce::XmlElement element ("A");
    element.addTextElement ("t");
    auto* inner = element.createNewChildElement ("B");
    inner->setAttribute ("a", juce::String::repeatedString ("0123456789", 12));
    inner->setAttribute ("control", juce::String::charToString (1) + "\t\r\n\"<&>'");
    element.addTextElement ("after & <text>");

    const juce::String texts[] = {
        "<A>t<B/></A>", "plain", "line\r\nbreaks\rand\ttabs", juce::String::charToString (0x1f) + juce::String::charToString (0xfffe),
        juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"), " spaces around ", "",
    };

    const auto file = folder.getChildFile ("Test.settings");
    {
        SettingsFile settings (file, -1);
        settings.setValue ("element", &element);
        for (int i = 0; i < (int) std::size (texts); ++i)
            settings.setValue ("text" + juce::String (i), texts[i]);
        settings.setValue (juce::CharPointer_UTF8 ("key \"with\" <odd> & \xc3\xa9"), 1);
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    SettingsFile read (file, -1);
    ASSERT_TRUE (read.getProblem().isEmpty()) << read.getProblem();
    ASSERT_NE (read.getXmlValue ("element"), nullptr);
    EXPECT_TRUE (read.getXmlValue ("element")->isEquivalentTo (&element, false));
    for (int i = 0; i < (int) std::size (texts); ++i)
        EXPECT_EQ (read.getValue ("text" + juce::String (i)), texts[i]) << i;
    EXPECT_EQ (read.getIntValue (juce::CharPointer_UTF8 ("key \"with\" <odd> & \xc3\xa9")), 1);

    // Characters no file can hold come back as the replacement character, and the file still reads.
    EXPECT_EQ (SettingsFile::storableText (juce::String::charToString (0x10ffc1) + "a"), juce::CharPointer_UTF8 ("\xef\xbf\xbd" "a"));
}

TEST (SettingsNumbers, AreUsedOnlyWhenWholeAndInRange)
{
    SettingsFile settings ({}, -1);
    auto& values = settings.getAllProperties();

    const std::pair<const char*, int> numbers[] = {
        { "3", 3 }, { " 3 ", 3 }, { "-2", -2 }, { "7", -1 }, { "99", -1 }, { "3x", -1 }, { "", -1 }, { "abc", -1 },
        { "99999999999999999999", -1 }, { "-2147483648", -1 }, { "0x3", -1 },
    };
    for (const auto& [text, expected] : numbers)
    {
        values.set ("n", text);
        EXPECT_EQ (settings.getIntValueWithin ("n", -5, 6, -1), expected) << text;
    }

    values.set ("pluginSortMethod", "5");
    EXPECT_EQ (MixTableWindow::readSortMethod (settings), juce::KnownPluginList::sortByFileSystemLocation);
    values.set ("pluginSortMethod", "-1");
    EXPECT_EQ (MixTableWindow::readSortMethod (settings), juce::KnownPluginList::sortByManufacturer);
}

TEST (WindowPlaces, AreUsedOnlyWhenEveryNumberIsOneAScreenCouldHave)
{
    const std::pair<const char*, bool> places[] = {
        { "60 60 300 400", true }, { "fs 40 60 1200 700", true }, { "-200 -100 800 600 frame 24 0 0 0", true },
        { "2147483000 10 2000 300", false }, { "10 10 2147483647 300", false }, { "10 10 0 300", false },
        { "10 10 300", false }, { "10 10 300 400 500", false }, { "a b c d", false }, { "10 10 300 400 frame 1 2 3", false },
        { "10 10 300 400 frame 1 2 3 99999", false }, { "", false }, { "1e3 10 300 400", false },
    };

    for (const auto& [place, usable] : places)
        EXPECT_EQ (isUsableWindowPlace (place), usable) << place;
}

TEST (DamagedSettings, TheServicesStartWithTheDefaultsAndTheFileKeptAside)
{
    const auto file = ScribtoneApp::getAppSettingsFile();
    file.getParentDirectory().createDirectory();
    hostileFile ("settings_file", "binary-text-invalid-utf8-overread.settings").copyFileTo (file);
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");

    {
        TestApplication app;
        auto& settings = *ScribtoneApp::getAppProperties().getUserSettings();
        EXPECT_TRUE (settings.getProblem().contains (aside.getFullPathName())) << settings.getProblem();
        EXPECT_EQ (settings.getValue ("pluginList"), juce::String());

        // Told to the user once the message loop runs: a warning box, or a line without a display.
        EXPECT_EQ (closeSettingsWarnings(), isDisplayAvailable() ? 1 : 0);
    }

    EXPECT_TRUE (aside.existsAsFile());
    EXPECT_TRUE (SettingsFile (file, -1).getProblem().isEmpty()) << "the settings written at shutdown read again";
    file.deleteFile();
    aside.deleteFile();
}

TEST (DamagedSettings, NeverStopTheProgramFromStarting)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    // Each of the two files that kept the program from starting, as both settings files.
    for (const auto* name : { "processing-instruction-then-text-hang.settings", "value-element-after-text-null-line-break.settings" })
    {
        SCOPED_TRACE (name);
        ProgramSandbox sandbox;
        const auto folder = sandbox.home.getChildFile (".config/Scribtone3");
        folder.createDirectory();
        hostileFile ("settings_file", name).copyFileTo (folder.getChildFile ("Juce Audio Plugin Host.settings"));
        hostileFile ("settings_file", name).copyFileTo (folder.getChildFile ("Scribtone3.settings"));

        ProgramRun run (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environment());
        ASSERT_TRUE (run.started());
        ASSERT_TRUE (waitUntil (30000, [&] {
            return ! sandbox.tmp.findChildFiles (juce::File::findDirectories, true, "instance-*").isEmpty()
                && commandOutput ("xwininfo -root -tree").contains ("\"Scribtone3\"");
        })) << run.standardError();

        run.signal (SIGINT);
        ASSERT_TRUE (run.waitForExit (15000));
        EXPECT_TRUE (run.exitedNormally()) << run.standardError();

        // The settings written on the way out read again.
        for (const auto* file : { "Juce Audio Plugin Host.settings", "Scribtone3.settings" })
            EXPECT_TRUE (SettingsFile (folder.getChildFile (file), -1).getProblem().isEmpty()) << file;
    }
}
