/*
 * Exercises how an asset's path and location turn into portable text, an open stream, an audio
 * reader or equation text, and how the program's folders are made and removed. The file lookups
 * run against real files: a test writes small files into the folders that the folder getters
 * return, then asks for them by relative path and location. Tests that write into the install's
 * folders hold a ScopedInstallFolder from their first line on. Files, folders and HOME outlast a
 * single test body, so several tests delete or restore what they changed.
 */
#include <gtest/gtest.h>

#include "document/AssetPath.h"
#include "document/ResourceFolders.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestSignals.h"

#include <sys/stat.h>

namespace
{
// Takes over the stream and closes it on return. A null stream becomes the text "<null>", so a
// failed open shows up as a readable mismatch instead of a crash.
juce::String readAll (std::unique_ptr<juce::FileInputStream> stream)
{
    return stream == nullptr ? juce::String ("<null>") : stream->readEntireStreamAsString();
}
} // namespace

TEST (AssetPath, PortableTextRoundTripsEveryLocation)
{
    // The cast walks the locations by number, 0 to 8, so the enum's numeric values matter here.
    // Location 0 must also produce a leading placeholder.
    for (int location = 0; location <= 8; ++location)
    {
        const AssetPath asset { "Folder/sound one.wav", (ZebAssetManager::Location) location };
        const auto text = AssetPath::toPortableString (asset);
        EXPECT_TRUE (text.startsWith ("%")) << text;
        EXPECT_EQ (AssetPath::fromPortableString (text), asset) << text;
    }

    EXPECT_EQ (AssetPath::toPortableString ({ "a.wav", ZebAssetManager::factorySounds }), "%FactorySounds%/a.wav");
    // 42 lies outside the range walked above: an unknown location still gives text, with "*" as
    // its placeholder.
    EXPECT_EQ (AssetPath::toPortableString ({ "a.wav", (ZebAssetManager::Location) 42 }), "%*%/a.wav");
}

TEST (AssetPath, FromPortableStringCases)
{
    struct Case { const char* text; int location; const char* path; };
    // Only one leading placeholder is taken off: the first row gives location 1 and keeps
    // "%UserSounds%/x.wav" as the path. Text without a recognised placeholder comes back whole
    // with location 0, and backslashes are kept as written.
    const Case cases[] = {
        { "%FactorySounds%/%UserSounds%/x.wav", 1, "%UserSounds%/x.wav" },
        { "%usersounds%/x", 0, "%usersounds%/x" },            // placeholders are case-sensitive
        { "/home/someone/sound.wav", 0, "/home/someone/sound.wav" },
        { "%Synthesis%/Basic\\Saw.txt", 6, "Basic\\Saw.txt" },
        { "%RecordedSounds%/", 3, "" },
        { "%CompiledPlugins%/GainPlugin.vst3", 8, "GainPlugin.vst3" },
        { "", 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto asset = AssetPath::fromPortableString (juce::String::fromUTF8 (c.text));
        EXPECT_EQ ((int) asset.location, c.location) << c.text;
        EXPECT_EQ (asset.path, juce::String::fromUTF8 (c.path)) << c.text;
    }

    // CharPointer_UTF8 is needed because juce::String expects plain ASCII from a bare char
    // pointer. The multi-byte characters after the placeholder must come through unchanged.
    const auto accented = AssetPath::fromPortableString (juce::String (juce::CharPointer_UTF8 ("%UserSounds%/\xc3\xa9t\xc3\xa9.wav")));
    EXPECT_EQ (accented.path, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.wav")));
}

TEST (AssetPath, SearchOrderDiffersBetweenExistenceAndReading)
{
    ScopedInstallFolder install;
    const auto recorded = getRecordedSoundsFolder().getChildFile ("both.txt");
    writeTextFile (getSynthesisFolder().getChildFile ("both.txt"), "synthesis copy");
    writeTextFile (recorded, "recorded copy");

    EXPECT_TRUE (AssetPath::existsAsFile ({ "both.txt", ZebAssetManager::absolutePath }));
    // Both copies match the name, and a true from existsAsFile cannot tell which was found. The
    // content does: reading reaches the recorded folder before the synthesis one.
    EXPECT_EQ (readAll (AssetPath::createInputStream ({ "both.txt", ZebAssetManager::absolutePath })), "recorded copy");
    recorded.deleteFile();

    // a synthesis path that lies only among the factory sounds: found, but never opened
    writeTextFile (getDefaultSoundsFolder().getChildFile ("Basic/Only.txt"), "factory");
    EXPECT_TRUE (AssetPath::existsAsFile ({ "Basic/Only.txt", ZebAssetManager::synthesis }));
    // So a true from existsAsFile does not promise a stream, and callers still have to check for
    // null.
    EXPECT_EQ (AssetPath::createInputStream ({ "Basic/Only.txt", ZebAssetManager::synthesis }), nullptr);

    // either separator reads
    writeTextFile (getSynthesisFolder().getChildFile ("Basic/Saw.txt"), "x/pi");
    EXPECT_TRUE (AssetPath::existsAsFile ({ "Basic\\Saw.txt", ZebAssetManager::synthesis }));
    EXPECT_EQ (readAll (AssetPath::createInputStream ({ "Basic\\Saw.txt", ZebAssetManager::synthesis })), "x/pi");

    // an absolute location-0 path stands for itself
    const auto absolute = getUserSoundsFolder().getChildFile ("abs.txt");
    writeTextFile (absolute, "absolute");
    EXPECT_TRUE (AssetPath::existsAsFile ({ absolute.getFullPathName(), ZebAssetManager::absolutePath }));
    EXPECT_EQ (readAll (AssetPath::createInputStream ({ absolute.getFullPathName(), ZebAssetManager::absolutePath })), "absolute");
}

TEST (AssetPath, ThingsThatAreNeverSoundFiles)
{
    ScopedInstallFolder install;
    getDefaultSoundsFolder().getChildFile ("folder.wav").createDirectory();
    const auto fifo = getUserSoundsFolder().getChildFile ("pipe.wav");
    // mkfifo does not create parent folders, so this has to come first.
    getUserSoundsFolder().createDirectory();
    // An ASSERT, because without the pipe its row below would pass merely as a missing file.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const AssetPath never[] = {
        { "", ZebAssetManager::factorySounds },
        { "folder.wav", ZebAssetManager::factorySounds },
        { "pipe.wav", ZebAssetManager::userSounds },           // opening a pipe would block
        { "missing.wav", ZebAssetManager::absolutePath },
        { "x.wav", ZebAssetManager::projectFiles },
        { "x.wav", ZebAssetManager::documentation },
        { "x.wav", ZebAssetManager::compiledPlugins },
    };

    for (const auto& asset : never)
    {
        EXPECT_FALSE (AssetPath::existsAsFile (asset)) << asset.path;
        // If the pipe were ever opened for reading, the test would hang here, waiting for a
        // writer, rather than fail.
        EXPECT_EQ (AssetPath::createInputStream (asset), nullptr) << asset.path;
    }
    fifo.deleteFile();
}

TEST (AssetPath, UnreadableFactorySoundLetsTheSearchGoOn)
{
    if (getuid() == 0)
        GTEST_SKIP() << "root reads files without permission";

    ScopedInstallFolder install;
    const auto locked = getDefaultSoundsFolder().getChildFile ("s.txt");
    writeTextFile (locked, "factory");
    // This takes away write permission only. The chmod to 0 that follows also removes read
    // permission, leaving a file that exists but cannot be opened.
    locked.setReadOnly (true);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0);
    writeTextFile (getRecordedSoundsFolder().getChildFile ("s.txt"), "recorded");

    EXPECT_EQ (readAll (AssetPath::createInputStream ({ "s.txt", ZebAssetManager::absolutePath })), "recorded");
    getRecordedSoundsFolder().getChildFile ("s.txt").deleteFile();
}

TEST (ZebAssetManager, ReadsAudioAndRefusesOtherFiles)
{
    ScopedInstallFolder install;
    // One second at 44100 Hz gives the 44100 samples expected below.
    ASSERT_TRUE (writeSineWav (getDefaultSoundsFolder().getChildFile ("tone.wav"), 44100.0, 1.0, 440.0));
    // The extension says audio but the content does not, so a null reader shows that the name
    // alone is not enough. A missing file gives the same null, and the caller cannot tell the two
    // apart.
    writeTextFile (getDefaultSoundsFolder().getChildFile ("text.wav"), "this is not audio");

    auto manager = ZebAssetManager::getShared();
    auto reader = manager->createReaderFor (AssetPath { "tone.wav", ZebAssetManager::factorySounds });
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 44100);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    EXPECT_EQ (manager->createReaderFor (AssetPath { "text.wav", ZebAssetManager::factorySounds }), nullptr);
    EXPECT_EQ (manager->createReaderFor (AssetPath { "none.wav", ZebAssetManager::factorySounds }), nullptr);
}

TEST (ZebAssetManager, SharedWhileHeldAndRebuiltAfter)
{
    auto first = ZebAssetManager::getShared();
    EXPECT_EQ (first, ZebAssetManager::getShared());
    EXPECT_GT (first->getNumKnownFormats(), 3);

    std::weak_ptr<ZebAssetManager> weak = first;
    // Drops the last strong reference, as the temporary compared above is already gone. The weak
    // pointer expires only if getShared() keeps no strong reference of its own.
    first.reset();
    EXPECT_TRUE (weak.expired());
    // Asked for after the expiry, so the shared manager has to be usable again, with its formats
    // registered.
    EXPECT_NE (MyAudioFormatManager::getShared()->findFormatForFileExtension ("ogg"), nullptr);
}

TEST (ResourceFolders, UserFoldersAndTemporaryFolder)
{
    EXPECT_TRUE (createUserFolders());
    EXPECT_TRUE (createUserFolders()); // a second start changes nothing

    const auto documents = getDocumentsFolder();
    EXPECT_EQ (documents.getFileName(), "ScribtoneDocuments");
    EXPECT_TRUE (documents.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    for (auto name : { "ProjectFiles", "UserRecordedSounds", "UserSounds", "CustomEquations" })
        EXPECT_TRUE (documents.getChildFile (name).isDirectory()) << name;

    const auto temp = getAppTempFolder();
    ASSERT_TRUE (temp.isDirectory());
    EXPECT_TRUE (temp.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));

    // another instance's folder and a file someone else keeps beside ours survive our shutdown
    const auto productFolder = temp.getParentDirectory();
    // A sibling of our own folder under the same parent, so deleting the whole parent at shutdown
    // would be caught.
    const auto otherInstance = productFolder.getChildFile ("instance-other");
    writeTextFile (otherInstance.getChildFile ("keep.txt"), "keep");
    writeTextFile (temp.getChildFile ("scratch.txt"), "ours");

    deleteTemporaryFolder();
    EXPECT_FALSE (temp.exists());
    EXPECT_TRUE (otherInstance.getChildFile ("keep.txt").existsAsFile());

    // With the sibling gone, a further start and shutdown must take the parent folder away too.
    // Together with the check above: the parent stays while another instance's folder is in it and
    // goes once nothing else is left.
    otherInstance.deleteRecursively();
    createUserFolders();
    deleteTemporaryFolder();
    EXPECT_FALSE (productFolder.exists());
}

TEST (ResourceFolders, DocumentsFolderIsNeverTheFileSystemRoot)
{
    // Copied into a juce::String before the environment changes, since the pointer from getenv may
    // not stay valid after setenv.
    const juce::String home (std::getenv ("HOME"));
    unsetenv ("HOME");
    setenv ("HOME", "", 1);
    const auto documents = getDocumentsFolder();
    // Put back before the checks, so that whatever runs later in this process sees the real home
    // again.
    setenv ("HOME", home.toRawUTF8(), 1);

    // Simply joining an empty HOME with "/ScribtoneDocuments" would land directly under the root.
    EXPECT_NE (documents.getParentDirectory(), juce::File ("/"));
    EXPECT_NE (documents.getFullPathName(), "/ScribtoneDocuments");
}

TEST (AssetPath, AnEquationFileIsReadAgainOnlyOnceItChanged)
{
    ScopedInstallFolder install;
    const auto folder = getSynthesisFolder();
    const auto file = folder.getChildFile ("Basic/Mine.txt");
    const auto read = [&folder] { return AssetPath::readEquationFile (folder, "Basic\\Mine.txt").value_or ("<none>"); };

    EXPECT_EQ (read(), "<none>");
    writeTextFile (file, "sin(x)");
    EXPECT_EQ (read(), "sin(x)");
    EXPECT_EQ (read(), "sin(x)");

    // Rewritten (another text of the same length), grown, removed and made again: each is seen
    // at the next read.
    writeTextFile (file, "cos(x)");
    EXPECT_EQ (read(), "cos(x)");
    writeTextFile (file, "cos(2*x)");
    EXPECT_EQ (read(), "cos(2*x)");
    ASSERT_TRUE (file.deleteFile());
    // Text remembered from an earlier read must not outlive its file.
    EXPECT_EQ (read(), "<none>");
    writeTextFile (file, "x");
    EXPECT_EQ (read(), "x");

    // A folder and a path outside it are still refused, and a folder of its own has its own text.
    writeTextFile (folder.getChildFile ("Other/Basic/Mine.txt"), "tan(x)");
    // Seen from "Other", this path leads to the existing Basic/Mine.txt, which now holds "x". The
    // empty result therefore comes from leaving the folder, not from a missing file.
    EXPECT_FALSE (AssetPath::readEquationFile (folder.getChildFile ("Other"), "../Basic/Mine.txt").has_value());
    // The same relative path was just read from the parent folder as "x", so remembered text has
    // to be kept apart by folder as well as by path.
    EXPECT_EQ (AssetPath::readEquationFile (folder.getChildFile ("Other"), "Basic/Mine.txt").value_or ("<none>"), "tan(x)");
}
