/*
 * Keeps two parallel lists, factories and the descriptions they yield, so a type's index means the
 * same in both. The constructor fills the second by running each factory once. A later request is
 * matched by name against the descriptions, and the factory at the matching index builds a fresh
 * instance.
 */
#include "tracks/InternalPluginFormat.h"

#include "tracks/GainProcessor.h"
#include "tracks/InternalPlugin.h"
#include "tracks/NoiseGate.h"
#include "tracks/ReverbPlugin.h"
#include "tracks/SurroundProcessor.h"

namespace
{
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

    template <typename Processor>
    std::unique_ptr<juce::AudioPluginInstance> makeInternalPlugin()
    {
        return std::make_unique<InternalPlugin> (std::make_unique<Processor>());
    }

    std::unique_ptr<juce::AudioPluginInstance> makeGraphNode (IOProcessor::IODeviceType type)
    {
        return std::make_unique<IOProcessor> (type);
    }
}

InternalPluginFormat::InternalPluginFormat()
{
    // The order here is the order of getAllTypes(), so moving an entry shifts the indices that
    // callers rely on.
    constructors = {
        [] { return makeGraphNode (IOProcessor::audioInputNode); },
        [] { return makeInternalPlugin<GainProcessor>(); },
        [] { return makeGraphNode (IOProcessor::audioOutputNode); },
        [] { return makeInternalPlugin<ReverbPlugin>(); },
        [] { return makeInternalPlugin<NoiseGate>(); },
        [] { return makeInternalPlugin<SurroundProcessor>(); },
    };

    for (const auto& construct : constructors)
    {
        juce::PluginDescription description;
        // The instance is a temporary, destroyed once its description is filled in.
        construct()->fillInPluginDescription (description);
        descriptions.add (description);
    }
}

InternalPluginFormat::~InternalPluginFormat() = default;

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& description, double, int,
                                                 PluginCreationCallback callback)
{
    for (int i = 0; i < descriptions.size(); ++i)
    {
        if (descriptions.getReference (i).name == description.name)
        {
            // Runs before this function returns; the empty error text goes with success.
            callback (constructors[(size_t) i](), {});
            return;
        }
    }

    callback (nullptr, "Invalid internal plugin name");
}
