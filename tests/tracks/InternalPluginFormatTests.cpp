/*
 * Checks the format that lists and creates the built-in plug-ins, and the wrapper that presents a
 * processor as a plug-in instance. A type found in the list is created by its name, and the
 * instance must then give back the same name and format. The wrapper tests look at both sides at
 * once: bus layouts are held by the wrapper and do not reach the processor inside, while audio and
 * state do pass through to it.
 */
#include <gtest/gtest.h>

#include "tracks/GainProcessor.h"
#include "tracks/InternalPlugin.h"
#include "tracks/InternalPluginFormat.h"
#include "tracks/NoiseGate.h"
#include "tracks/TrackTestDoubles.h"

using namespace track_doubles;

namespace
{
// The description carries nothing but the name, so the lookup has to succeed or fail on that
// alone. On failure the result is null and the reason is in error.
std::unique_ptr<juce::AudioPluginInstance> create (InternalPluginFormat& format, const juce::String& name, juce::String& error)
{
    juce::PluginDescription description;
    description.name = name;
    return format.createInstanceFromDescription (description, 48000.0, 512, error);
}

/** A gate that counts how often it is asked about a layout. */
struct CountingGate : public NoiseGate
{
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        ++questions;
        return NoiseGate::isBusesLayoutSupported (layouts);
    }

    // Mutable because the layout query that counts is a const method.
    mutable int questions = 0;
};
} // namespace

TEST (InternalPluginFormat, ListsSixTypesWithTheirDescriptions)
{
    InternalPluginFormat format;
    const auto& types = format.getAllTypes();

    const struct { const char* name; const char* category; int uid, inputs, outputs; } expected[] = {
        { "Audio Input",     "I/O devices", 0,            0, 0 },
        { "Gain PlugIn",     "Generator",   2038955796,   0, 0 },  // its own buses stay inactive
        { "Audio Output",    "I/O devices", 0,            0, 0 },
        { "Reverb",          "Effect",      -1850485262,  2, 2 },
        { "NoiseGate",       "Effect",      -1277629723,  4, 2 },
        { "Surround PlugIn", "Effect",      -1451208587,  2, 2 },
    };

    ASSERT_EQ (types.size(), 6);
    EXPECT_EQ (format.getName(), "Internal");

    for (int i = 0; i < 6; ++i)
    {
        const auto& d = types.getReference (i);
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (d.name, e.name);
        EXPECT_EQ (d.pluginFormatName, "Internal");
        EXPECT_EQ (d.category, e.category);
        EXPECT_EQ (d.manufacturerName, "JUCE");

        // The two device entries are checked for name, format, category and manufacturer only; the
        // zeros in their table rows are never compared.
        if (juce::String (e.category) != "I/O devices")
        {
            EXPECT_EQ (d.uniqueId, e.uid);
            EXPECT_EQ (d.deprecatedUid, 0);
            EXPECT_EQ (d.version, "3.5.2");
            EXPECT_EQ (d.fileOrIdentifier, e.name);
            EXPECT_EQ (d.numInputChannels, e.inputs);
            EXPECT_EQ (d.numOutputChannels, e.outputs);
            EXPECT_FALSE (d.isInstrument);
        }
    }
}

TEST (InternalPluginFormat, CreatesByExactNameOnly)
{
    InternalPluginFormat format;

    for (const auto& type : format.getAllTypes())
    {
        juce::String error;
        const auto instance = create (format, type.name, error);
        ASSERT_NE (instance, nullptr) << type.name;
        EXPECT_EQ (instance->getName(), type.name);
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (instance->getPluginDescription().pluginFormatName, "Internal");
    }

    // Near misses: another case at the start, another case inside the word, an empty name and a
    // trailing space. None may be trimmed or matched loosely.
    for (const auto* name : { "reverb", "Gain Plugin", "", "Reverb " })
    {
        juce::String error;
        EXPECT_EQ (create (format, name, error), nullptr) << name;
        EXPECT_EQ (error, "Invalid internal plugin name");
    }
}

TEST (InternalPlugin, KeepsItsOwnLayoutAndExposesNoParameters)
{
    auto inner = std::make_unique<CountingGate>();
    // Taken before the move, since inner is null afterwards. The wrapper then owns the gate, so
    // this reference is valid only as long as the wrapper lives.
    auto& gate = *inner;
    InternalPlugin wrapper (std::move (inner));

    EXPECT_EQ (wrapper.getBusCount (true), 2);
    EXPECT_EQ (wrapper.getBusCount (false), 1);
    // Two stereo input buses, the main one and the side chain, make 2 + 2 = 4 channels.
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 4);
    EXPECT_TRUE (wrapper.getParameters().isEmpty());
    EXPECT_EQ (wrapper.getBypassParameter(), nullptr);
    // The gate does have two parameters, so the empty list above comes from the wrapper and not
    // from a processor without any.
    EXPECT_EQ (gate.getParameters().size(), 2);

    // A layout with another number of buses is refused without asking the gate.
    gate.questions = 0;
    // The count is reset just before this call, so questions asked while the wrapper was being
    // built cannot hide a forwarded one.
    EXPECT_FALSE (acceptsLayout (wrapper, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    EXPECT_EQ (gate.questions, 0);

    // A layout applied to the wrapper does not reach the gate.
    auto mono = wrapper.getBusesLayout();
    // Only the main input and the output become mono. The side chain keeps its set and the number
    // of buses stays the same, which is why this layout gets as far as asking the gate.
    for (auto* set : { &mono.inputBuses.getReference (0), &mono.outputBuses.getReference (0) })
        *set = juce::AudioChannelSet::mono();
    EXPECT_TRUE (wrapper.setBusesLayout (mono));
    EXPECT_GT (gate.questions, 0);
    EXPECT_EQ (wrapper.getMainBusNumInputChannels(), 1);
    EXPECT_EQ (gate.getMainBusNumInputChannels(), 2);
}

TEST (InternalPlugin, WrappedGainProcessesAndStillDescribesItselfAsConstructed)
{
    InternalPluginFormat format;
    juce::String error;
    auto gain = create (format, "Gain PlugIn", error);
    ASSERT_NE (gain, nullptr);

    // The buses start inactive, as the listed 0 inputs and 0 outputs show. They are enabled before
    // the rate is set and playback prepared, which brings the input count to 2.
    gain->enableAllBuses();
    gain->setRateAndBufferSizeDetails (48000.0, 64);
    gain->prepareToPlay (48000.0, 64);
    EXPECT_EQ (gain->getTotalNumInputChannels(), 2);

    juce::AudioBuffer<float> block (2, 64);
    fill (block, 1.0f);
    juce::MidiBuffer midi;
    gain->processBlock (block, midi);
    // Ones times the starting gain of 0.5, read at the last sample of the second channel.
    EXPECT_FLOAT_EQ (block.getSample (1, 63), 0.5f);

    // The wrapper's enabled buses never reach the gain processor.
    const auto description = gain->getPluginDescription();
    EXPECT_EQ (description.category, "Generator");
    // Still 0 although the wrapper itself now reports 2 inputs, because the description is taken
    // from the processor inside.
    EXPECT_EQ (description.numInputChannels, 0);

    juce::MemoryBlock state;
    gain->getStateInformation (state);
    EXPECT_EQ (state.getSize(), 4u);
    EXPECT_TRUE (gain->hasEditor());
}
