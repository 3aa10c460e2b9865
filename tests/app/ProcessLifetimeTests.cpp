// The children the framework starts and no longer waits for: each copy of the framework in the
// program asks `gsettings` about the desktop and gives up on it after 200 ms, leaving a zombie
// behind on a busy machine. The program waits for those, and for no child that has an owner.
#include <gtest/gtest.h>

#include "app/ProcessLifetime.h"
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"

#include <fstream>

namespace
{
/** This process's children that run the program of that name. */
std::vector<pid_t> childrenNamed (const juce::String& name)
{
    std::vector<pid_t> found;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        std::ifstream children (task.getChildFile ("children").getFullPathName().toStdString());
        for (pid_t child; children >> child;)
            if (juce::String (procFile (child, "comm")).trim() == name)
                found.push_back (child);
    }
    return found;
}

/** Starts a program as the framework does, and lets go of it at once, as the framework does once
    `gsettings` has not answered in time; its process id. */
pid_t startAndAbandon (const juce::File& program, const juce::String& seconds)
{
    {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { program.getFullPathName(), seconds }, juce::ChildProcess::wantStdOut))
            return 0;
    }
    // Until it has started the program, the child goes by this runner's name.
    std::vector<pid_t> children;
    waitUntil (20000, [&] { children = childrenNamed (program.getFileName()); return ! children.empty(); });
    return children.empty() ? 0 : children.front();
}
} // namespace

TEST (ProcessLifetime, TheFrameworksAbandonedChildrenAreWaitedForAndNoOthers)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto gsettings = folder.getFile().getChildFile ("gsettings");
    ASSERT_TRUE (juce::File ("/bin/sleep").copyFileTo (gsettings));
    ASSERT_TRUE (gsettings.setExecutePermission (true));

    ProcessLifetime::waitForAbandonedChildren();

    // Another child, whose owner waits for it itself, ends first.
    const auto other = startAndAbandon (juce::File ("/bin/sleep"), "0.1");
    const auto abandoned = startAndAbandon (gsettings, "1");
    ASSERT_GT (other, 0);
    ASSERT_GT (abandoned, 0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return processStateAndParent (abandoned).first == 0; }, 20000))
        << "gsettings is left as a zombie";
    EXPECT_NE (processStateAndParent (other).first, 0) << "another's child was waited for behind its owner's back";

    ProcessLifetime::stopWaitingForAbandonedChildren();
    waitpid (other, nullptr, 0);
    folder.getFile().deleteRecursively();
}
