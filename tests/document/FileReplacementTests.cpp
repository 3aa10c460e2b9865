// Files written whole or not at all, through a hidden temporary file beside them: a save cut short
// leaves nothing the user sees, and the next save of the same file removes what it left. Checked
// from outside too: a process saving a project is killed again and again while it writes.
#include "document/FileReplacement.h"
#include "document/GestureTestSupport.h"
#include "document/ProjectFile.h"
#include "document/XmlReader.h"
#include "support/ProgramRun.h"

#include <iostream>

namespace
{
struct SavedFiles : ::testing::Test
{
    SavedFiles() { folder.createDirectory(); }
    ~SavedFiles() override { folder.deleteRecursively(); }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            result.add (file.getFileName());
        result.sort (false);
        return result;
    }

    juce::File folder = juce::File::createTempFile ("replacement");
};

/** Set for the saving process that the kill test starts: the project it saves for ever. */
constexpr const char* saveForeverVariable = "SCRIBTONE_SAVE_FOREVER";

constexpr int gesturesInProject = 600;

/** The gestures of a whole project file; -1 when it is not one. */
int gesturesIn (const juce::File& project)
{
    const auto read = XmlReader::readFile (project);
    const auto* gestures = read.document != nullptr ? read.document->getChildByName ("Gestures") : nullptr;
    return gestures != nullptr && read.document->getChildByName ("FilterGraphs") != nullptr ? gestures->getNumChildElements() : -1;
}
} // namespace

TEST_F (SavedFiles, TheTemporaryFileIsHiddenBesideItsTargetAndWhatEarlierWritesLeftGoes)
{
    const auto target = folder.getChildFile ("song.zebxml");
    target.replaceWithText ("old");

    // Left by writes cut short: these go. The user's files of like names stay.
    const juce::StringArray stale { ".song_temp1a2b3c4d.zebxml", ".song_tempffffffff_2.zebxml" };
    const juce::StringArray kept { "song_temp1a2b.zebxml", ".song_temporary.zebxml", ".song_temp12.txt", ".other_temp12.zebxml",
                                   ".song_temp.zebxml", "song.zebxml.bak" };
    for (const auto& name : stale)
        folder.getChildFile (name).replaceWithText ("cut short");
    for (const auto& name : kept)
        folder.getChildFile (name).replaceWithText ("the user's");

    {
        const auto temporary = FileReplacement::temporaryFor (target);
        const auto& file = temporary->getFile();
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (file.getFileName().startsWith (".song_temp")) << file.getFileName();
        EXPECT_TRUE (FileReplacement::isTemporaryOf (file, target));
        for (const auto& name : stale)
            EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
    }

    // A write that fails keeps the old file and leaves no temporary file.
    EXPECT_FALSE (FileReplacement::write (target, [] (juce::OutputStream& out) { out << "half"; return false; }));
    EXPECT_EQ (target.loadFileAsString(), "old");

    juce::XmlElement xml ("Scribtone");
    ASSERT_TRUE (FileReplacement::writeXml (xml, target));
    EXPECT_TRUE (target.loadFileAsString().contains ("<Scribtone/>"));

    auto expected = kept;
    expected.add ("song.zebxml");
    expected.sort (false);
    EXPECT_EQ (names(), expected);

    // The names of another target's temporary files are not this one's.
    for (const auto* name : { ".song_temp12.zebxml", ".song_temp12_3.zebxml" })
        EXPECT_FALSE (FileReplacement::isTemporaryOf (folder.getChildFile (name), folder.getChildFile ("song2.zebxml"))) << name;
    EXPECT_FALSE (FileReplacement::isTemporaryOf (folder.getChildFile ("sub/.song_temp12.zebxml"), target));
}

/** Saves a project of many gestures: three times, then checks the folder; with the variable set
    (by SavedFiles.KilledSavesLeaveTheWholeProjectAndAtMostOneHiddenFile), for ever, until it is killed. */
TEST_F (GestureDocument, ProjectSavesLeaveOnlyTheProjectBesideTheUsersFiles)
{
    const auto* forever = std::getenv (saveForeverVariable);
    const auto project = forever != nullptr ? juce::File (juce::CharPointer_UTF8 (forever)) : tempFolder.getChildFile ("song.zebxml");
    project.getParentDirectory().createDirectory();

    for (int i = 0; i < gesturesInProject; ++i)
    {
        juce::Array<juce::Point<float>> points;
        for (int p = 0; p < 40; ++p)
            points.add ({ (float) i + 0.025f * (float) p, 40.0f + (float) ((i + p) % 60) });
        ASSERT_NE (hub.createGesture (sine(), points), nullptr);
    }

    if (forever != nullptr)
    {
        // Where the killing process finds this run's own folders, which a kill leaves behind.
        std::cerr << "home: " << std::getenv ("HOME") << std::endl;
        for (;;)
            ProjectFile::save (hub, nullptr, project);
    }

    project.getSiblingFile (".song_temp0123abcd.zebxml").replaceWithText ("a save cut short");
    project.getSiblingFile ("notes.txt").replaceWithText ("the user's");

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (ProjectFile::save (hub, nullptr, project));

    EXPECT_EQ (gesturesIn (project), gesturesInProject);
    juce::StringArray names;
    for (const auto& file : tempFolder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "notes.txt", "song.zebxml" }));
}

TEST_F (SavedFiles, KilledSavesLeaveTheWholeProjectAndAtMostOneHiddenFile)
{
    const auto project = folder.getChildFile ("song.zebxml");
    const auto runner = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto hiddenTemporary = [&]
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (FileReplacement::isTemporaryOf (file, project))
                return true;
        return false;
    };

    int killedWhileWriting = 0;

    for (int kill = 0; kill < 6; ++kill)
    {
        // The test runner itself, running the test above in its saving mode, without a display.
        ProgramRun saver (runner, { { "GTEST_FILTER", "GestureDocument.ProjectSavesLeaveOnlyTheProjectBesideTheUsersFiles" },
                                    { saveForeverVariable, project.getFullPathName().toStdString() },
                                    { "SCRIBTONE_TEST_OWN_DISPLAY", "0" } });
        ASSERT_TRUE (saver.started());

        // Once this run has saved (which removed what the last kill left), killed while the next
        // save writes its file: a save takes a few milliseconds, so the folder is looked at often.
        const auto lastSaved = project.getLastModificationTime();
        ASSERT_TRUE (waitUntil (60000, [&] { return project.getLastModificationTime() != lastSaved; })) << saver.standardError();

        bool writing = false;
        for (const auto end = juce::Time::getMillisecondCounter() + 10000; ! writing && juce::Time::getMillisecondCounter() < end;)
            if (! (writing = hiddenTemporary()))
                juce::Thread::sleep (1);

        saver.signal (SIGKILL);
        ASSERT_TRUE (saver.waitForExit (10000));
        killedWhileWriting += writing && hiddenTemporary() ? 1 : 0;

        // A kill leaves the runner's own home behind.
        for (const auto& line : juce::StringArray::fromLines (saver.standardError()))
            if (line.startsWith ("home: /tmp/scribtone-tests-"))
                juce::File (line.fromFirstOccurrenceOf ("home: ", false, false)).getParentDirectory().deleteRecursively();

        EXPECT_EQ (gesturesIn (project), gesturesInProject) << "after kill " << kill;

        // Nothing but the project and the hidden file of the save that was cut short.
        juce::StringArray strays;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (file != project && ! FileReplacement::isTemporaryOf (file, project))
                strays.add (file.getFileName());
        EXPECT_TRUE (strays.isEmpty()) << strays.joinIntoString (", ");
        EXPECT_LE (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << names().joinIntoString (", ");
    }

    EXPECT_GT (killedWhileWriting, 0) << "no kill landed while a save was writing";
}
