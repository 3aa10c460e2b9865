/*
 * Names and reads the parts of a saved track graph: element tags, window property names, numeric
 * attributes, plug-in descriptions and state text. The functions share no changing state and
 * report unusable input through a fallback, an empty result or false. For a plug-in node,
 * readPluginDescription yields what the file asks for, and findLoadablePlugin decides which
 * description, if any, may be loaded.
 */
#include "tracks/FilterGraphFormat.h"

#include "document/FileNumbers.h"
#include "document/ResourceFolders.h"
#include "document/XmlReader.h"

#include <limits>

namespace FilterGraphFormat
{
juce::String graphTag (int number)
{
    return "FILTERGRAPH" + juce::String (number);
}

bool isGraphElement (const juce::XmlElement& element, int number)
{
    return element.getTagName().equalsIgnoreCase (graphTag (number));
}

std::optional<int> graphNumber (const juce::XmlElement& element)
{
    const juce::String prefix ("FILTERGRAPH");
    const auto tag = element.getTagName();

    if (! tag.startsWithIgnoreCase (prefix))
        return std::nullopt;

    const auto digits = tag.substring (prefix.length());

    // The emptiness test is needed because containsOnly is true for an empty string, so a bare
    // "FILTERGRAPH" would otherwise count as number 0.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    // Nine digits cannot exceed 999999999, which fits an int; longer text is never converted, so
    // the conversion cannot overflow.
    return digits.length() > 9 ? std::numeric_limits<int>::max() : digits.getIntValue();
}

juce::String windowKindName (int kind)
{
    static const char* const names[] = { "Normal", "Generic", "Programs", "IO", "Debug" };
    return juce::isPositiveAndBelow (kind, numWindowKinds) ? names[kind] : "";
}

juce::Identifier openPropertyName (int kind)   { return "uiopen_" + windowKindName (kind); }
juce::Identifier lastXPropertyName (int kind)  { return "uiLastX_" + windowKindName (kind); }
juce::Identifier lastYPropertyName (int kind)  { return "uiLastY_" + windowKindName (kind); }

int intAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback, int minimum, int maximum)
{
    const auto* value = element.hasAttribute (name) ? &element.getStringAttribute (name) : nullptr;
    return value != nullptr ? FileNumbers::readInt (*value, fallback, minimum, maximum) : fallback;
}

double realAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    return element.hasAttribute (name) ? FileNumbers::readReal (element.getStringAttribute (name), fallback, -maximumPosition, maximumPosition)
                                       : fallback;
}

bool readPluginDescription (const juce::XmlElement& element, juce::PluginDescription& description)
{
    if (! element.hasTagName ("PLUGIN"))
        return false;

    constexpr int maximumChannels = 1024;
    // The channel counts are corrected in a copy because the caller's element is const. A
    // numInputs of "5000" becomes 0 there before loadFromXml sees it, and a missing attribute
    // stays missing.
    juce::XmlElement checked (element);

    for (const auto* name : { "numInputs", "numOutputs" })
        if (checked.hasAttribute (name))
            checked.setAttribute (name, intAttribute (element, name, 0, 0, maximumChannels));

    return description.loadFromXml (checked);
}

bool decodeState (const juce::String& text, juce::MemoryBlock& state)
{
    return XmlReader::decodeMemoryBlock (text, state);
}

juce::File getPlatformPluginsFolder()
{
   #if JUCE_WINDOWS
    return getCompiledPluginsFolder().getChildFile ("WIN");
   #elif JUCE_MAC
    return getCompiledPluginsFolder().getChildFile ("MAC");
   #else
    return getCompiledPluginsFolder().getChildFile ("LINUX");
   #endif
}

std::optional<juce::PluginDescription> findLoadablePlugin (const juce::PluginDescription& described,
                                                           const juce::KnownPluginList* knownPlugins)
{
    if (described.pluginFormatName == "Internal")
        return described;

    const auto path = described.fileOrIdentifier;

    // isAbsolutePath comes first because juce::File expects an absolute path; an identifier of
    // another kind goes on to the list lookup.
    if (juce::File::isAbsolutePath (path) && juce::File (path).isAChildOf (getPlatformPluginsFolder()))
        return described;

    if (knownPlugins == nullptr)
        return {};

    const auto known = knownPlugins->getTypes();

    // A match by file comes first and keeps the description as given. The looser match by name, id
    // and maker runs only when no listed file fits, and returns the list's own entry so that its
    // path is the one used.
    for (const auto& type : known)
        if (type.pluginFormatName == described.pluginFormatName && type.fileOrIdentifier == path)
            return described;

    for (const auto& type : known)
        if (type.pluginFormatName == described.pluginFormatName && type.name == described.name
            && type.uniqueId == described.uniqueId && type.manufacturerName == described.manufacturerName)
            return type;

    return {};
}
} // namespace FilterGraphFormat
