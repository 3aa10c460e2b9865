#pragma once

#include <juce_data_structures/juce_data_structures.h>

class AudioMediator;

// Automata settings files (".azebxml"): XML whose root element "AutomataSettings" holds one
// attribute per setting. Message-thread functions; each returns a failed Result with a message
// for the user instead of throwing.

/** The file a save to `chosenFile` writes: its last extension replaced by "azebxml", or that
    extension added when it has none. A save dialog asks about overwriting for this file.
*/
juce::File automataSettingsFileFor (const juce::File& chosenFile);

/** Writes the settings tree to `automataSettingsFileFor (chosenFile)` as UTF-8 XML with CR LF
    line ends, through a temporary file that replaces the target only once it is complete: on
    failure an existing file keeps its old content.
*/
juce::Result saveAutomataSettingsFile (const juce::ValueTree& settings, const juce::File& chosenFile);

/** Reads a settings file into `settings`: a tree of type "AutomataSettings" with the file's
    attributes, the fifteen settings as numbers or texts, a missing or unreadable one at its
    default. A file that is not XML, or whose root is not "AutomataSettings", is refused and leaves
    `settings` as it was.
*/
juce::Result readAutomataSettingsFile (const juce::File& file, juce::ValueTree& settings);

/** Opens a settings file for the user: reads it and puts each of its fifteen settings into the
    document through `AudioMediator::setAutomataSetting`. `loaded` receives the tree read, which the
    settings view adopts as its own. When the file is refused, nothing changes and the Result says
    why.
*/
juce::Result loadAutomataSettingsFile (const juce::File& file, AudioMediator& document, juce::ValueTree& loaded);
