#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** The built-in plug-ins as one more plug-in format ("Internal"): the graph's audio input and
    output nodes and the four built-in processors, created by their description's name.

    The types, in this order: "Audio Input", "Gain PlugIn", "Audio Output", "Reverb",
    "NoiseGate", "Surround PlugIn". Track graphs rely on the input and output being at indices 0
    and 2. Nothing is found by scanning files: the types enter plug-in lists through
    getAllTypes().
*/
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    InternalPluginFormat();
    ~InternalPluginFormat() override;

    /** The descriptions of the six types, in factory order. */
    const juce::Array<juce::PluginDescription>& getAllTypes() const noexcept  { return descriptions; }

    //==============================================================================
    juce::String getName() const override                                   { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override      { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override { return fileOrIdentifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override    { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override     { return true; }
    bool canScanForPlugins() const override                                 { return false; }
    bool isTrivialToScan() const override                                   { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override             { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    using Constructor = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

    /** Creates the type whose name equals the description's name exactly; otherwise hands the
        callback no instance and "Invalid internal plugin name". */
    void createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                               int initialBufferSize, PluginCreationCallback callback) override;

    std::vector<Constructor> constructors;
    juce::Array<juce::PluginDescription> descriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginFormat)
};
