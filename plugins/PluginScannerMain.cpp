// "ScribtonePluginScanner": looks at one plug-in file on behalf of the program, in a process of its
// own, so that a plug-in that crashes while it is looked at cannot take the program down.
// Arguments: the format name, the plug-in file, the result file.
#include "plugin_ui/PluginScanner.h"

int main (int argc, char* argv[])
{
    // Hosting VST3 plug-ins wants the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return runPluginScannerProcess (arguments);
}
