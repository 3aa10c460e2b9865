#include "FuzzEnvironment.h"

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzing
{
namespace
{
/** A failed jassert (JUCE's or the program's) is a broken promise like any other. */
struct FailingLogger : juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            fail (message);

        std::fprintf (stderr, "%s\n", message.toRawUTF8());
    }
};

struct Environment
{
    Environment()
    {
        // Never deleted: the framework may still log while the process ends.
        juce::Logger::setCurrentLogger (new FailingLogger());

        char pattern[] = "/tmp/scribtone-fuzz-XXXXXX";
        if (const char* made = mkdtemp (pattern))
            root = juce::File (juce::CharPointer_UTF8 (made));

        // Nothing a target does may reach the real documents, settings or temporary folders.
        for (const auto* name : { "home", "tmp", "scratch" })
            root.getChildFile (name).createDirectory();
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        unsetenv ("XDG_CONFIG_HOME");

        // No display: the framework would take ":0" for an empty DISPLAY, and a target must
        // behave the same wherever it runs, never depending on an X server someone else owns.
        setenv ("DISPLAY", "unix:65535", 1);

        // JUCE installs its X error handlers only when an application factory is set.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        app = std::make_unique<ScribtoneApp>();
        app->createServices();
        mixer = new MixTableWindow (app->getPluginFormatManager(), app->getDeviceManager());
        ScribtoneApp::getSoundsPlayer()->prepareToPlay (512, 48000.0);
        pumpMessages();
    }

    ~Environment()
    {
        mixer = nullptr;
        app->destroyServices();
        app.reset();
        juce.reset();
        root.deleteRecursively();
    }

    juce::File root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<ScribtoneApp> app;
    MixTableWindow::Ptr mixer;
};

std::unique_ptr<Environment> environment;

void tearDown()
{
    environment.reset();
}
} // namespace

void initialise()
{
    if (environment != nullptr)
        return;

    environment = std::make_unique<Environment>();
    std::atexit (tearDown);
}

MixTableWindow& getMixer()
{
    return *environment->mixer;
}

juce::File scratchFile (const juce::String& name)
{
    return environment->root.getChildFile ("scratch").getChildFile (name);
}

juce::File writeInput (const uint8_t* data, size_t size, const juce::String& name)
{
    auto file = scratchFile (name);

    // The framework deletes a file it is asked to replace with nothing: an empty input is an empty file.
    const auto written = size > 0 ? file.replaceWithData (data, size) : file.deleteFile() && file.create().wasOk();
    check (written, "the input could not be written to a scratch file");
    return file;
}

void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void waitForAnalyses()
{
    auto& pool = ScribtoneApp::getAudioMediator()->getThreadPool();

    while (pool.getNumJobs() > 0)
        juce::Thread::sleep (1);

    pumpMessages();
}

void fail (const juce::String& what)
{
    std::fprintf (stderr, "\n==== broken promise: %s\n", what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

juce::String describeDifference (const juce::String& expected, const juce::String& actual)
{
    const auto a = juce::StringArray::fromLines (expected), b = juce::StringArray::fromLines (actual);
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;

    const auto excerpt = [line] (const juce::StringArray& lines)
    {
        juce::String text;
        for (int i = juce::jmax (0, line - 3); i < juce::jmin (lines.size(), line + 4); ++i)
            text << (i == line ? "> " : "  ") << lines[i] << "\n";
        return text;
    };

    return "line " + juce::String (line + 1) + ", first:\n" + excerpt (a) + "then:\n" + excerpt (b);
}

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

} // namespace fuzzing
