// The test runner's entry point: JUCE's message manager exists for every test, so change
// messages, timers and async calls can be pumped with juce::MessageManager::runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    SandboxedHome sandbox;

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
