// The real program, started as a user would start it, in a throw-away home and temporary folder.
#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

namespace
{
juce::File programFile()
{
    return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3");
}

using Sandbox = ProgramSandbox;

bool hasTopLevelWindowNamed (const juce::String& name)
{
    return commandOutput ("xwininfo -root -tree").contains ("\"" + name + "\"");
}
} // namespace

TEST (StartAndQuit, WithoutADisplayTheProgramSaysSoAndFails)
{
    Sandbox sandbox;
    ProgramRun run (programFile(), sandbox.environment(), { "DISPLAY", "WAYLAND_DISPLAY" });
    ASSERT_TRUE (run.started());
    ASSERT_TRUE (run.waitForExit (15000));

    EXPECT_TRUE (run.exitedNormally()) << "it must not crash";
    EXPECT_NE (run.exitCode(), 0);

    const auto lines = juce::StringArray::fromLines (run.standardError().trim());
    const auto mentions = [&] { for (auto& l : lines) if (l.contains ("no display")) return true; return false; }();
    EXPECT_TRUE (mentions) << run.standardError();
}

TEST (StartAndQuit, StartsIntoItsWindowAndQuitsCleanlyOnInterrupt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    Sandbox sandbox;
    ProgramRun run (programFile(), sandbox.environment());
    ASSERT_TRUE (run.started());

    const auto documents = sandbox.home.getChildFile ("Documents/ScribtoneDocuments");
    const auto tempRoot = sandbox.tmp;

    // Several instances may run at once; the window of this one is found by its title and the
    // folder this instance made in the temporary folder.
    ASSERT_TRUE (waitUntil (20000, [&] {
        return hasTopLevelWindowNamed ("Scribtone3")
            && tempRoot.findChildFiles (juce::File::findDirectories, true, "instance-*").size() == 1;
    })) << run.standardError();

    for (auto name : { "ProjectFiles", "UserRecordedSounds", "UserSounds", "CustomEquations" })
        EXPECT_TRUE (documents.getChildFile (name).isDirectory()) << name;

    run.signal (SIGINT);
    ASSERT_TRUE (run.waitForExit (15000));
    EXPECT_TRUE (run.exitedNormally());
    EXPECT_EQ (run.exitCode(), 0);

    EXPECT_TRUE (sandbox.home.getChildFile (".config/Scribtone3/Juce Audio Plugin Host.settings").existsAsFile());
    EXPECT_EQ (tempRoot.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the temporary folder must be gone";
}
