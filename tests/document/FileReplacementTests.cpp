// Files written whole or not at all, through a hidden temporary file beside them: a save cut short
// leaves nothing the user sees, and the next save of the same file removes what it left. Checked
// from outside too: a process saving a project is killed again and again while it writes.
#include "app/SettingsFile.h"
#include "document/FileReplacement.h"
#include "document/GestureTestSupport.h"
#include "document/ProjectFile.h"
#include "document/XmlReader.h"
#include "engine/AudioExportFile.h"
#include "engine/AudioRecorder.h"
#include "support/ProgramRun.h"

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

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

/** What `lstat` says of a path: its permissions, its owner and whether it is a symbolic link. */
struct PathStatus
{
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool isLink = false;
};

PathStatus statusOf (const juce::File& file)
{
    struct stat status {};
    ::lstat (file.getFullPathName().toRawUTF8(), &status);
    return { (mode_t) (status.st_mode & 07777), status.st_uid, status.st_gid, S_ISLNK (status.st_mode) };
}

void makeLink (const juce::File& link, const juce::String& leadsTo)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (leadsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

/** The hidden temporary files in `folder`, of any target. */
juce::Array<juce::File> temporariesIn (const juce::File& folder)
{
    juce::Array<juce::File> found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*_temp*"))
        found.add (file);
    return found;
}

/** The gestures of a whole project file; -1 when it is not one. */
int gesturesOfWholeProject (const juce::File& project)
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

TEST_F (SavedFiles, ASaveThroughALinkReplacesWhatItLeadsToAndTheFileKeepsItsPermissionsAndOwner)
{
    const auto real = folder.getChildFile ("synced/song.zebxml");
    const auto saved = folder.getChildFile ("projects/song.zebxml");

    struct Case
    {
        const char* name;
        std::function<void()> make;   // makes `saved`, leading to `real` when it is a link
        mode_t permissions;            // the file's, before and after
    };

    const Case cases[] = {
        { "an absolute link", [&] { makeLink (saved, real.getFullPathName()); }, 0644 },
        { "a relative link", [&] { makeLink (saved, "../synced/song.zebxml"); }, 0644 },
        { "a chain of links", [&] { makeLink (folder.getChildFile ("projects/middle.zebxml"), "../synced/song.zebxml");
                                     makeLink (saved, "middle.zebxml"); }, 0644 },
        { "a private file", [] {}, 0600 },
        { "a file its group reads", [] {}, 0640 },
        { "a read-only file", [] {}, 0444 },
        { "a private file behind a link", [&] { makeLink (saved, real.getFullPathName()); }, 0600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        real.getParentDirectory().createDirectory();
        saved.getParentDirectory().createDirectory();
        c.make();

        const auto isLink = statusOf (saved).isLink;
        const auto file = isLink ? real : saved;
        ASSERT_TRUE (file.replaceWithText ("old"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), c.permissions), 0);

        // Where the user may give the file away (as root), it stays theirs after a save.
        const auto mayGiveAway = ::geteuid() == 0;
        if (mayGiveAway)
            ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 4321, 4321), 0);
        const auto before = statusOf (file);

        const auto written = FileReplacement::write (saved, [&] (juce::OutputStream& out)
        {
            // Beside the file it replaces, never readable by more than the file is.
            const auto temporaries = temporariesIn (file.getParentDirectory());
            EXPECT_EQ (temporaries.size(), 1);
            for (const auto& temporary : temporaries)
                EXPECT_EQ (statusOf (temporary).permissions & ~(mode_t) c.permissions & 0077, 0u) << std::oct << statusOf (temporary).permissions;
            out << "new";
            return true;
        });
        ASSERT_TRUE (written);

        EXPECT_EQ (statusOf (saved).isLink, isLink);
        EXPECT_EQ (saved.loadFileAsString(), "new");
        EXPECT_EQ (file.loadFileAsString(), "new");
        const auto after = statusOf (file);
        EXPECT_EQ (after.permissions, c.permissions) << std::oct << after.permissions;
        if (mayGiveAway)
            EXPECT_EQ (std::make_pair (after.owner, after.group), std::make_pair (before.owner, before.group));
        EXPECT_TRUE (temporariesIn (real.getParentDirectory()).isEmpty());
        EXPECT_TRUE (temporariesIn (saved.getParentDirectory()).isEmpty());
    }

    // A link that leads nowhere yet: the save makes the file it names, and the link stays.
    folder.deleteRecursively();
    real.getParentDirectory().createDirectory();
    makeLink (saved, "../synced/song.zebxml");
    ASSERT_TRUE (FileReplacement::write (saved, [] (juce::OutputStream& out) { out << "first"; return true; }));
    EXPECT_TRUE (statusOf (saved).isLink);
    EXPECT_EQ (real.loadFileAsString(), "first");

    // A loop of links is no file to replace: the save fails and nothing changes.
    const auto loop = folder.getChildFile ("projects/loop.zebxml");
    makeLink (loop, "loop.zebxml");
    EXPECT_FALSE (FileReplacement::write (loop, [] (juce::OutputStream& out) { out << "never"; return true; }));
    EXPECT_TRUE (statusOf (loop).isLink);
}

TEST_F (GestureDocument, EveryKindOfWriterSavesThroughALinkAndKeepsThePermissions)
{
    /** A second of a tone as a recorded take before it is trimmed. */
    const auto recordRawTake = [] (const juce::File& rawTake)
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (rawTake), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    };

    struct Writer
    {
        const char* name;
        const char* fileName;
        std::function<bool (const juce::File&)> save;
    };

    const Writer writers[] = {
        { "a project", "song.zebxml", [this] (const juce::File& file)
          {
              draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 62.0f } });
              return ProjectFile::save (hub, nullptr, file);
          } },
        { "settings", "Scribtone3.settings", [] (const juce::File& file)
          {
              SettingsFile settings (file, -1);
              settings.setValue ("Width", 900);
              return settings.save();
          } },
        { "an export", "song.wav", [] (const juce::File& file)
          {
              AudioExportFile exported (file, 48000.0);
              juce::AudioBuffer<float> block (2, 512);
              block.clear();
              return exported.write (block, 512) && exported.finish().wasOk();
          } },
        { "a recording", "take.wav", [&recordRawTake] (const juce::File& file)
          {
              const auto rawTake = rawTakeFileFor (file);
              return recordRawTake (rawTake) && storeRecordedTake (rawTake, file, 48000).stored;
          } },
    };

    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        tempFolder.deleteRecursively();
        const auto real = tempFolder.getChildFile ("synced").getChildFile (writer.fileName);
        const auto link = tempFolder.getChildFile ("mine").getChildFile (writer.fileName);
        real.getParentDirectory().createDirectory();
        link.getParentDirectory().createDirectory();
        ASSERT_TRUE (real.create());   // empty, as every writer takes it
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
        makeLink (link, real.getFullPathName());

        ASSERT_TRUE (writer.save (link));
        EXPECT_TRUE (statusOf (link).isLink);
        EXPECT_GT (real.getSize(), 0);
        EXPECT_EQ (statusOf (real).permissions, 0600u) << std::oct << statusOf (real).permissions;
    }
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

    EXPECT_EQ (gesturesOfWholeProject (project), gesturesInProject);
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

        EXPECT_EQ (gesturesOfWholeProject (project), gesturesInProject) << "after kill " << kill;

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
