#include "tracks/PluginThreadHold.h"

#include "tracks/MessageThreadCheck.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <sys/utsname.h>
#endif

#include <map>

namespace
{
struct HoldFunctions
{
    void* (*hold)() = nullptr;
    void (*release) (void*) = nullptr;
};

#if JUCE_LINUX || JUCE_BSD
/** The binary in a VST3 bundle, where the framework's hosting looks for it. */
juce::File binaryOf (const juce::File& vst3File)
{
    if (! vst3File.isDirectory())
        return vst3File;

    utsname names {};
    const juce::String machine = uname (&names) == 0 ? names.machine : "";
    return vst3File.getChildFile ("Contents").getChildFile (machine + "-linux")
                   .getChildFile (vst3File.getFileNameWithoutExtension() + ".so");
}

HoldFunctions findHoldFunctions (const juce::File& vst3File)
{
    // Looked for once per binary. A binary opened here stays loaded, as the framework keeps the
    // plug-in binaries it hosts: one that offers no hold is not loaded again for nothing.
    static std::map<juce::String, HoldFunctions> known;

    const auto binary = binaryOf (vst3File);
    const auto found = known.find (binary.getFullPathName());
    if (found != known.end())
        return found->second;

    HoldFunctions functions;

    if (binary.existsAsFile())
    {
        if (auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LOCAL | RTLD_NOW))
        {
            // The names that plugins/QuietMessageThread.h gives them.
            functions.hold = reinterpret_cast<void* (*)()> (dlsym (handle, "scribtoneHoldPluginMessageThread"));
            functions.release = reinterpret_cast<void (*) (void*)> (dlsym (handle, "scribtoneReleasePluginMessageThread"));

            if (functions.hold == nullptr || functions.release == nullptr)
                functions = {};
        }
    }

    known[binary.getFullPathName()] = functions;
    return functions;
}
#else
HoldFunctions findHoldFunctions (const juce::File&)
{
    // Elsewhere the plug-ins run their messages on the host's message thread.
    return {};
}
#endif

bool isVst3 (const juce::PluginDescription& description)
{
    return description.pluginFormatName == juce::VST3PluginFormat::getFormatName();
}
} // namespace

ScopedPluginThreadHold::ScopedPluginThreadHold (const juce::PluginDescription& description)
    : ScopedPluginThreadHold (isVst3 (description) ? juce::File (description.fileOrIdentifier) : juce::File())
{
}

ScopedPluginThreadHold::ScopedPluginThreadHold (const juce::File& vst3File)
{
    if (vst3File == juce::File())
        return;

    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    const auto functions = findHoldFunctions (vst3File);

    if (functions.hold != nullptr)
    {
        hold = functions.hold();
        release = functions.release;
    }
}

ScopedPluginThreadHold::~ScopedPluginThreadHold()
{
    if (hold != nullptr)
        release (hold);
}

bool ScopedPluginThreadHold::canHold (const juce::PluginDescription& description)
{
    return isVst3 (description) && findHoldFunctions (juce::File (description.fileOrIdentifier)).hold != nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> createHeldPluginInstance (juce::AudioPluginFormatManager& formats,
                                                                     const juce::PluginDescription& description,
                                                                     double sampleRate, int blockSize, juce::String& error)
{
    const ScopedPluginThreadHold hold (description);
    return formats.createPluginInstance (description, sampleRate, blockSize, error);
}

void endHeldPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    const ScopedPluginThreadHold hold (instance->getPluginDescription());
    instance.reset();
}

//==============================================================================
RetiredPluginNodes::~RetiredPluginNodes()
{
    while (! nodes.isEmpty())
        end (nodes.removeAndReturn (nodes.size() - 1));
}

void RetiredPluginNodes::add (juce::AudioProcessorGraph::Node::Ptr node)
{
    auto* instance = node != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (node->getProcessor()) : nullptr;

    if (instance == nullptr || ! ScopedPluginThreadHold::canHold (instance->getPluginDescription()))
        return;

    nodes.addIfNotAlreadyThere (node.get());

    // The graph lets go of a node it took out once no render sequence holds it, which takes up to
    // half a second (see AudioProcessorGraph's RenderSequenceExchange).
    startTimer (100);
}

void RetiredPluginNodes::timerCallback()
{
    for (int i = nodes.size(); --i >= 0;)
        if (nodes.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            end (nodes.removeAndReturn (i));

    if (nodes.isEmpty())
        stopTimer();
}

void RetiredPluginNodes::end (juce::AudioProcessorGraph::Node::Ptr node)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (node->getProcessor());
    const ScopedPluginThreadHold hold (instance->getPluginDescription());
    node = nullptr;   // the last reference, when nothing else holds the node any more
}
