#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <optional>

/** The pieces of the filter-graph file that are not the graph itself: element names, the node
    properties that plug-in windows keep, the decoding of a plug-in's saved state, and which
    plug-ins a file may ask to load.

    A track graph is saved as an element "FILTERGRAPH" followed by a number (the track number in a
    ".filtergraph" file, the strip index inside a project) holding one "FILTER" per plug-in node
    and one "CONNECTION" per connection; AudioTrackGraph writes and reads it.
*/
namespace FilterGraphFormat
{
    /** "FILTERGRAPH" followed by `number` in decimal. */
    juce::String graphTag (int number);

    /** Whether the element is the graph element for `number`, compared without regard to case. */
    bool isGraphElement (const juce::XmlElement& element, int number);

    /** The number of a graph element: "FILTERGRAPH" (in any case) followed by decimal digits.
        None for any other element; a number too large for an int reads as the largest int.
    */
    std::optional<int> graphNumber (const juce::XmlElement& element);

    /** The plug-in window kinds, 0 to 4: "Normal", "Generic", "Programs", "IO", "Debug". */
    constexpr int numWindowKinds = 5;

    /** The kind's name; empty for a value outside 0..4. */
    juce::String windowKindName (int kind);

    /** The node properties "uiopen_", "uiLastX_" and "uiLastY_" followed by the kind's name. */
    juce::Identifier openPropertyName (int kind);
    juce::Identifier lastXPropertyName (int kind);
    juce::Identifier lastYPropertyName (int kind);

    /** An integer attribute, read without the framework's conversion (FileNumbers): `fallback`
        when missing, unreadable or outside [minimum, maximum]. */
    int intAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback = 0,
                      int minimum = std::numeric_limits<int>::min(), int maximum = std::numeric_limits<int>::max());

    /** A real attribute (a node position), read likewise: `fallback` when missing, unreadable, not
        finite or beyond `maximumPosition` either way. */
    double realAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback = 0.0);

    /** Positions beyond this, either way, are damage, not a place on any screen. */
    constexpr double maximumPosition = 1.0e7;

    /** The plug-in description of a "PLUGIN" element (tag compared without regard to case), read
        as `juce::PluginDescription::loadFromXml` reads it, except that the channel counts are
        read here: outside 0 ... 1024 they count as 0 (the framework's integer conversion overflows
        on some texts). False for any other element.
    */
    bool readPluginDescription (const juce::XmlElement& element, juce::PluginDescription& description);

    /** Decodes the text of a "STATE" element (the byte count, ".", then the framework's base-64
        characters). A text whose byte count is not a plain decimal that its characters can
        hold is refused (false), so that a damaged or crafted file cannot ask for a huge block.
    */
    bool decodeState (const juce::String& text, juce::MemoryBlock& state);

    /** The factory folder of the default track plug-ins for this platform:
        <install folder>/CompiledPlugins/LINUX on Linux ("WIN" on Windows). */
    juce::File getPlatformPluginsFolder();

    /** The description a file may load, or none. A file may load a built-in ("Internal")
        plug-in, a plug-in of the known plug-in list, or one in the factory plug-in folder. A
        plug-in that the known list holds under another file (a project from another machine or
        an installation that moved) is loaded from where the list has it. Anything else is refused.
    */
    std::optional<juce::PluginDescription> findLoadablePlugin (const juce::PluginDescription& described,
                                                               const juce::KnownPluginList* knownPlugins);
}
