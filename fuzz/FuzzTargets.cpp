/*
 * Ties each corpus name to the function that runs it, so the libFuzzer entry point and the replay
 * driver choose a target by the same string.
 */
#include "FuzzTargets.h"

namespace fuzzing
{
const std::vector<Target>& getTargets()
{
    // Built on the first call and kept until the process ends, so the pointers findTarget() hands
    // out stay valid.
    static const std::vector<Target> targets {
        { "xml_file",          fuzzXmlFile },
        { "project_file",      fuzzProjectFile },
        { "filter_graph",      fuzzFilterGraph },
        { "automata_settings", fuzzAutomataSettings },
        { "gesture",           fuzzGesture },
        { "equation",          fuzzEquation },
        { "sound_file",        fuzzSoundFile },
        { "big_int",           fuzzBigInt },
        { "settings_file",     fuzzSettingsFile },
        { "translations",      fuzzTranslations },
        { "equation_file",     fuzzEquationFile },
        { "automata_open",     fuzzAutomataOpen },
    };
    return targets;
}

const Target* findTarget (const juce::String& name)
{
    for (const auto& target : getTargets())
        if (name == target.name)
            return &target;

    return nullptr;
}
} // namespace fuzzing
