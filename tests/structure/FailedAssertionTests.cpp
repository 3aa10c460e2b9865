#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>
#include <thread>

#include "support/ExpectedAssertion.h"
#include "support/ProgramRun.h"

// What a failed jassert does to a test is seen from outside: the runner runs itself on one of
// the cases below (disabled, so that only this run reaches them) and the report it writes is read.

namespace
{
const int lineOnTheTestsThread = __LINE__ + 1;
void failOnTheTestsThread() { jassertfalse; }

const int lineOnAWorker = __LINE__ + 1;
void failOnAWorker() { std::thread worker ([] { jassertfalse; }); worker.join(); }

void failAsExpected()
{
    static const auto here = "FailedAssertionTests.cpp:" + std::to_string (__LINE__ + 2);
    const ScopedExpectedAssertion expected (here.c_str());
    jassertfalse;
}
} // namespace

TEST (FailedAssertionCase, DISABLED_OnTheTestsThread) { failOnTheTestsThread(); }
TEST (FailedAssertionCase, DISABLED_OnAWorker) { failOnAWorker(); }
TEST (FailedAssertionCase, DISABLED_Expected) { failAsExpected(); }

namespace
{
struct CaseRun
{
    int exitCode = -1;
    juce::String report;   // the runner's XML report
};

CaseRun runCase (const juce::String& name)
{
    const auto report = juce::File::createTempFile (".xml");
    const auto runner = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    CaseRun result;
    {
        ProgramRun run (runner,
                        { { "GTEST_FILTER", ("FailedAssertionCase.DISABLED_" + name).toStdString() },
                          { "GTEST_ALSO_RUN_DISABLED_TESTS", "1" },
                          { "GTEST_OUTPUT", "xml:" + report.getFullPathName().toStdString() } },
                        { "SCRIBTONE_TEST_OWN_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS" });
        if (run.waitForExit (60000))
            result.exitCode = run.exitCode();
    }
    result.report = report.loadFileAsString();
    report.deleteFile();
    return result;
}
} // namespace

TEST (FailedAssertion, FailsTheTestAtItsFileAndLineUnlessTheTestExpectsIt)
{
    struct Case
    {
        const char* name;
        int failingLine;   // 0: the case passes
        const char* alsoSays;
    };
    const Case cases[] {
        { "OnTheTestsThread", lineOnTheTestsThread, "JUCE Assertion failure in FailedAssertionTests.cpp" },
        // kept until the test ends, as the thread may end any time
        { "OnAWorker", lineOnAWorker, "on the thread" },
        { "Expected", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runCase (c.name);
        ASSERT_TRUE (run.report.contains ("DISABLED_" + juce::String (c.name))) << run.report;

        if (c.failingLine == 0)
        {
            EXPECT_EQ (run.exitCode, 0);
            EXPECT_FALSE (run.report.contains ("<failure")) << run.report;
            continue;
        }

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.report.contains ("FailedAssertionTests.cpp:" + juce::String (c.failingLine))) << run.report;
        EXPECT_TRUE (run.report.contains (c.alsoSays)) << run.report;
    }
}
