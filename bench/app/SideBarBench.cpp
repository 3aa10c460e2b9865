// The side bar's two waits that a user feels: the sounds tab listing a large folder, and the
// preview starting after a click on Play. Targets: under 300 ms and under 50 ms.
#include <benchmark/benchmark.h>

#include "app/ScribtoneApp.h"
#include "app/SideBar.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"

#include <cstdlib>

namespace
{
/** The program's services without a window, with the install and documents folders in a
    temporary folder of their own. */
struct ServicesInSandbox
{
    ServicesInSandbox()
    {
        if (const char* old = std::getenv ("SCRIBTONE_INSTALL_DIR"))
            previousInstall = old;
        previousHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        root.createDirectory();
        setenv ("SCRIBTONE_INSTALL_DIR", root.getChildFile ("install").getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);

        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        app = std::make_unique<ScribtoneApp>();
        app->createServices();
    }

    ~ServicesInSandbox()
    {
        app->destroyServices();
        app.reset();
        root.deleteRecursively();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousInstall.isNotEmpty())
            setenv ("SCRIBTONE_INSTALL_DIR", previousInstall.toRawUTF8(), 1);
        else
            unsetenv ("SCRIBTONE_INSTALL_DIR");
    }

    juce::File root = juce::File::createTempFile ("side-bar-bench");
    juce::String previousInstall, previousHome;
    std::unique_ptr<ScribtoneApp> app;
};

void writeTone (const juce::File& file, double seconds, int channels)
{
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();

    const auto length = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> tone (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            tone.setSample (c, i, 0.3f * std::sin (0.06f * (float) i));
    writer->writeFromAudioSampleBuffer (tone, 0, length);
}

double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }
} // namespace

// From the sounds browser's construction to its tree listing every file of the folder, painted.
static void soundsTabOnALargeFolder (benchmark::State& state)
{
    ServicesInSandbox services;
    const auto count = (int) state.range (0);

    // One real sound, copied: the browser lists names, it reads no audio.
    const auto folder = getDefaultSoundsFolder();
    writeTone (folder.getChildFile ("tone0000.wav"), 0.05, 1);
    for (int i = 1; i < count; ++i)
        folder.getChildFile ("tone0000.wav").copyFileTo (folder.getChildFile ("tone" + juce::String (i).paddedLeft ('0', 4) + ".wav"));

    juce::Image image (juce::Image::ARGB, 320, 900, true);

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        SoundLibsFileTreeView view (ZebAssetManager::factorySounds);
        view.setSize (320, 900);
        while (view.getTree().isScanning() || view.getTree().getNumRowsInTree() < count)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            if (millisecondsSince (start) > 10000.0)
            {
                state.SkipWithError ("the folder was not listed within 10 s");
                return;
            }
        }

        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }

    state.counters["files"] = count;
    state.counters["target_ms"] = 300;
}
BENCHMARK (soundsTabOnALargeFolder)->Arg (500)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

// From a click on Play to the preview playing: the file opened, its reader made, the read-ahead
// filled and the transport started, with the device's player prepared as a running device does.
static void startAPreview (benchmark::State& state)
{
    ServicesInSandbox services;
    writeTone (getRecordedSoundsFolder().getChildFile ("take.wav"), 30.0, 2);

    auto& hub = *ScribtoneApp::getAudioMediator();
    SideBar sideBar (hub);
    sideBar.showMessage = [&] (const juce::String& title, const juce::String&) { state.SkipWithError (title.toRawUTF8()); };
    sideBar.getSourcePlayer().prepareToPlay (48000.0, 512);
    sideBar.getTabs().setCurrentTabIndex (SideBar::recordingsTab);
    hub.setSelectedSound ({ "take.wav", ZebAssetManager::recordedSounds });

    for (auto _ : state)
    {
        sideBar.getPlayButton().setToggleState (true, juce::dontSendNotification);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        sideBar.playSelectedSound();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);

        if (! sideBar.getTransport().isPlaying())
            state.SkipWithError ("the preview did not start");

        sideBar.stopPreview();
        sideBar.getPlayButton().setToggleState (false, juce::dontSendNotification);
    }

    state.counters["target_ms"] = 50;
}
BENCHMARK (startAPreview)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
