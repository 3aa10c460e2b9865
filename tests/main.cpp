// The test runner's entry point: JUCE's message manager exists for every test, so change
// messages, timers and async calls can be pumped with juce::MessageManager::runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/ExpectedAssertion.h"
#include "support/PrivateDisplay.h"

namespace
{
/** Points HOME and TMPDIR at a fresh folder for the whole run, so that no test touches the real
    documents, settings or temporary folders of whoever runs the tests.
*/
struct SandboxedHome
{
    SandboxedHome()
    {
        char pattern[] = "/tmp/scribtone-tests-XXXXXX";
        if (const char* made = mkdtemp (pattern))
        {
            root = made;
            const auto home = root + "/home";
            const auto tmp = root + "/tmp";
            juce::File (home).createDirectory();
            juce::File (tmp).createDirectory();
            setenv ("HOME", home.toRawUTF8(), 1);
            setenv ("TMPDIR", tmp.toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
        }
    }

    ~SandboxedHome()
    {
        if (root.isNotEmpty())
            juce::File (root).deleteRecursively();
    }

    juce::String root;
};
/** CTest runs the tests side by side; on one shared X server a window of one test takes the
    keyboard focus from another's, and keys typed in a test reach the wrong process. Under CTest
    every test process gets an X server of its own. Outside CTest (a runner started by hand) the
    display of the environment is used.
*/
std::unique_ptr<PrivateDisplay> ownDisplayWhenAsked()
{
    const auto* asked = std::getenv ("SCRIBTONE_TEST_OWN_DISPLAY");
    if (asked == nullptr || std::string (asked) != "1" || ::testing::GTEST_FLAG (list_tests))
        return {};

    auto display = std::make_unique<PrivateDisplay> (PrivateDisplay::endsWithItsParent);
    if (! display->isRunning())
        return {};

    setenv ("DISPLAY", display->getName().toRawUTF8(), 1);
    return display;
}

/** The assertions of JUCE 7.0.5 that are wrong, each "File.cpp:line" as JUCE reports it, with
    why it may fail. Every other failed jassert fails the run. */
struct KnownJuceFault
{
    const char* where;
    const char* why;
};
const std::vector<KnownJuceFault> knownJuceFaults {
    { "juce_VST3PluginFormat.cpp:998", "a file that is no VST3 plug-in (no factory to find) is asserted against, though "
                                       "a host cannot know it before it loads the file; the scan finds nothing in it" },
    { "juce_VST3PluginFormat.cpp:3801", "the same file, once more when the scan finds no factory" },
};

/** Every failed jassert of JUCE and of the program (JUCE_LOG_ASSERTIONS writes it to the current
    logger as "JUCE Assertion failure in File.cpp:123") becomes a failure at that file and line:
    of the running test when it fails on the test's thread; when it fails on another thread (the
    audio device's, a worker's) it is kept and given to the test that ends next, as GoogleTest
    must not add to a test's result while the main thread may be reading it. One that fails when
    no test runs, or after the last, fails the whole run. Other log lines go to stderr.
*/
class AssertionsFailTests : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        static const juce::String prefix ("JUCE Assertion failure in ");
        if (! message.startsWith (prefix))
        {
            std::cerr << message << std::endl;
            return;
        }

        const auto where = message.substring (prefix.length()).upToFirstOccurrenceOf (" ", false, false);
        if (ScopedExpectedAssertion::isExpected (where))
            return;
        for (const auto& known : knownJuceFaults)
            if (where == known.where)
                return;

        Failure failure { where.upToLastOccurrenceOf (":", false, false).toStdString(),
                          where.fromLastOccurrenceOf (":", false, false).getIntValue(), message.toStdString() };

        if (std::this_thread::get_id() != mainThread)
            failure.message += onAnotherThread();
        else if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        {
            report (failure);
            return;
        }

        const std::lock_guard<std::mutex> hold (lock);
        if (mainHasEnded)
        {
            std::fprintf (stderr, "%s (after the test runner's main)\n", failure.message.c_str());
            std::_Exit (EXIT_FAILURE);
        }
        waiting.push_back (std::move (failure));
    }

    /** Gives the failures kept from other threads to the test that ends: GoogleTest tells this
        to its listeners before its printer (they hear a test's end in reverse order), while the
        test still runs. */
    struct AtTheEndOfEachTest : ::testing::EmptyTestEventListener
    {
        explicit AtTheEndOfEachTest (AssertionsFailTests& a) : assertions (a) {}

        void OnTestEnd (const ::testing::TestInfo&) override
        {
            for (const auto& failure : assertions.takeWaiting())
                report (failure);
        }

        AssertionsFailTests& assertions;
    };

    /** The run's result, failed when an assertion failed outside every test. */
    int endOfMain (int result)
    {
        for (const auto& failure : takeWaiting())
        {
            std::fprintf (stderr, "%s:%d: %s (outside every test)\n", failure.file.c_str(), failure.line, failure.message.c_str());
            result = EXIT_FAILURE;
        }

        const std::lock_guard<std::mutex> hold (lock);
        mainHasEnded = true;
        return result;
    }

private:
    struct Failure
    {
        std::string file;
        int line = 0;
        std::string message;
    };

    static void report (const Failure& failure)
    {
        ADD_FAILURE_AT (failure.file.c_str(), failure.line) << failure.message;
    }

    static std::string onAnotherThread()
    {
        const auto* thread = juce::Thread::getCurrentThread();
        return " (on the thread \"" + (thread != nullptr ? thread->getThreadName().toStdString() : std::string ("not JUCE's"))
               + "\", while this test or one before it ran)";
    }

    std::vector<Failure> takeWaiting()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return std::exchange (waiting, {});
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex lock;
    std::vector<Failure> waiting;
    bool mainHasEnded = false;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Never deleted: static objects may still assert while the process ends.
    auto* assertions = new AssertionsFailTests();
    juce::Logger::setCurrentLogger (assertions);
    ::testing::UnitTest::GetInstance()->listeners().Append (new AssertionsFailTests::AtTheEndOfEachTest (*assertions));

    SandboxedHome sandbox;
    const auto display = ownDisplayWhenAsked();

    // Only when an application factory is set does JUCE install its X error handlers; without
    // them a harmless X error under a bare Xvfb ends the whole runner. Tests that need the
    // application object build it themselves.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return assertions->endOfMain (result);
}
