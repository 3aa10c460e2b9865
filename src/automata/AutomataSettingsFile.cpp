#include "automata/AutomataSettingsFile.h"

#include "automata/AutomataSettingsDefaults.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "document/FileReplacement.h"
#include "document/XmlReader.h"

juce::File automataSettingsFileFor (const juce::File& chosenFile)
{
    return chosenFile.withFileExtension ("azebxml");
}

juce::Result saveAutomataSettingsFile (const juce::ValueTree& settings, const juce::File& chosenFile)
{
    if (chosenFile == juce::File())
        return juce::Result::fail (TRANS ("No file was chosen for the automata settings."));

    const auto target = automataSettingsFileFor (chosenFile);
    const auto xml = settings.createXml();

    if (xml == nullptr)
        return juce::Result::fail (TRANS ("There are no automata settings to save."));

    if (target.isDirectory() || ! FileReplacement::writeXml (*xml, target))
        return juce::Result::fail (TRANS ("Couldn't write the automata settings file") + " " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result readAutomataSettingsFile (const juce::File& file, juce::ValueTree& settings)
{
    if (! file.existsAsFile())
        return juce::Result::fail (TRANS ("The automata settings file doesn't exist:") + " " + file.getFullPathName());

    // A pipe or device that calls itself a file is never opened: reading it would block.
    const auto read = XmlReader::readFile (file);
    if (read.document == nullptr)
        return juce::Result::fail (TRANS ("This file cannot be read as automata settings:") + " " + file.getFullPathName()
                                   + "\n" + read.error);

    // Any other XML would turn every setting into 0 or empty text. The tag is compared exactly:
    // the tree takes it as its type, which every later lookup compares exactly.
    if (read.document->getTagName() != IDs::AutomataSettings.toString())
        return juce::Result::fail (TRANS ("This file doesn't hold automata settings:") + " " + file.getFullPathName());

    auto tree = XmlReader::toValueTree (*read.document);

    // Attributes arrive as texts: store the settings with their types, defaults where missing.
    AutomataSettingsDefaults::readFrom (tree).writeTo (tree);
    settings = tree;
    return juce::Result::ok();
}

juce::Result loadAutomataSettingsFile (const juce::File& file, AudioMediator& document, juce::ValueTree& loaded)
{
    juce::ValueTree settings;
    const auto result = readAutomataSettingsFile (file, settings);

    if (result.wasOk())
    {
        for (const auto& name : AutomataSettingsDefaults::propertyNames())
            document.setAutomataSetting (name.toString(), settings[name]);

        loaded = settings;
    }

    return result;
}
