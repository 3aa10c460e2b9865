#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "automata/AutomataSettingsFile.h"
#include "automata/SuiteGeneration.h"
#include "document/DocumentNames.h"
#include "document/TextBytes.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace
{
/** Generates the suite; whatever the settings, it gives pitch steps 0 ... 11 or refuses with a
    message. */
void generate (const SuiteGenerationSettings& settings)
{
    try
    {
        const auto steps = generateSuite (settings);
        for (auto step : steps)
            fuzzing::check (step >= 0 && step < 12, "a suite step lies outside 0 ... 11");
    }
    catch (const std::exception& e)
    {
        fuzzing::check (std::strlen (e.what()) > 0, "a refused generation gives no message");
    }
}

/** After the marker byte, each of the seven generation settings in turn: a kind byte (modulo 4:
    0 missing, 1 a 64-bit integer, 2 a double, 3 a text) and its bytes (8 for a number, a length
    byte and that many bytes for a text). Values run out as the input does. */
SuiteGenerationSettings rawSettings (const uint8_t* data, size_t size)
{
    static const std::array<juce::Identifier, 7> names { IDs::OperationType, IDs::SuiteType, IDs::Suite, IDs::ValueConstraint,
                                                         IDs::ColumnConstraint, IDs::ChoosenLine, IDs::HowManyElements };
    std::array<juce::var, 7> values;
    size_t at = 0;

    for (auto& value : values)
    {
        if (at >= size)
            break;

        const auto kind = data[at++] % 4;

        if (kind == 1 || kind == 2)
        {
            uint8_t bytes[8] = {};
            std::memcpy (bytes, data + at, std::min<size_t> (8, size - at));
            at = std::min (size, at + 8);

            int64_t integer = 0;
            std::memcpy (&integer, bytes, 8);
            double real = 0.0;
            std::memcpy (&real, bytes, 8);
            value = kind == 1 ? juce::var ((juce::int64) integer) : juce::var (real);
        }
        else if (kind == 3 && at < size)
        {
            // The length byte is taken before what is left is counted (in one expression the
            // order of the two would be the compiler's choice).
            const size_t declared = data[at++];
            const auto length = std::min<size_t> (declared, size - at);
            value = TextBytes::toString (data + at, length);
            at += length;
        }
    }

    return SuiteGenerationSettings::read ([&] (const juce::Identifier& name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return values[i];
        return juce::var();
    });
}
} // namespace

int fuzzing::fuzzAutomataSettings (const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] == 0xff)
    {
        generate (rawSettings (data + 1, size - 1));
        return 0;
    }

    juce::ValueTree settings;
    const auto read = readAutomataSettingsFile (writeInput (data, size, "input.azebxml"), settings);

    if (read.failed())
    {
        check (read.getErrorMessage().isNotEmpty(), "a refused settings file gives no message");
        return 0;
    }

    check (settings.hasType (IDs::AutomataSettings), "the settings read are not of type AutomataSettings");
    generate (SuiteGenerationSettings::read ([&] (const juce::Identifier& name) { return settings.getProperty (name); }));

    // The settings saved read back the same.
    const auto saved = scratchFile ("saved.azebxml");
    check (saveAutomataSettingsFile (settings, saved).wasOk(), "settings read cannot be saved");

    juce::ValueTree readBack;
    const auto reread = readAutomataSettingsFile (saved, readBack);
    if (reread.failed())
        fail ("saved settings do not read again: " + reread.getErrorMessage());

    if (! readBack.isEquivalentTo (settings))
        fail ("saved settings read back differently at " + describeDifference (settings.toXmlString(), readBack.toXmlString()));

    return 0;
}
