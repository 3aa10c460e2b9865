// The test runner's entry point: JUCE's message manager exists for every test, so change
// messages, timers and async calls can be pumped with juce::MessageManager::runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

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
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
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
    return result;
}
