// The idle benchmark's anchors: a JUCE application with one empty window, as large as the
// program's main window and with the same kind of title bar, built against the same JUCE. What
// it costs at rest is what any JUCE program costs at rest on this machine.
// Started with SCRIBTONE_ANCHOR_PLUGINS naming a folder, it also hosts what every new project of
// the program hosts, through the framework's VST3 format: two instances each of the folder's
// GainPlugin.vst3 and PanPlugin.vst3, prepared and left at rest. That is what the framework costs
// at rest for the plug-ins of two tracks.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow() : DocumentWindow ("Bare window", juce::Colour (0xffd3d3d3), DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (auto* peer = getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                area = frame->subtractedFrom (area);
        centreWithSize (area.getWidth(), area.getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

/** Two tracks' default plug-ins, hosted and prepared; empty when a bundle cannot be loaded. */
std::vector<std::unique_ptr<juce::AudioPluginInstance>> hostTwoTracksOfPlugins (const juce::File& folder)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    juce::VST3PluginFormat format;

    for (int track = 0; track < 2; ++track)
    {
        for (auto name : { "GainPlugin.vst3", "PanPlugin.vst3" })
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, folder.getChildFile (name).getFullPathName());
            juce::String error;
            if (types.isEmpty())
                return {};
            auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
            if (instance == nullptr)
                return {};
            instance->setPlayConfigDetails (2, 2, 48000.0, 512);
            instance->prepareToPlay (48000.0, 512);
            instances.push_back (std::move (instance));
        }
    }
    return instances;
}

class BareWindowApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Bare window"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<BareWindow>();

        const auto folder = juce::SystemStats::getEnvironmentVariable ("SCRIBTONE_ANCHOR_PLUGINS", {});
        if (folder.isNotEmpty())
        {
            plugins = hostTwoTracksOfPlugins (juce::File (folder));
            if (plugins.empty())
            {
                std::fputs ("the plug-ins could not be hosted\n", stderr);
                setApplicationReturnValue (1);
                quit();
            }
        }
    }

    void shutdown() override
    {
        plugins.clear();
        window.reset();
    }

private:
    std::unique_ptr<BareWindow> window;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
