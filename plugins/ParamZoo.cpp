// The test plug-in with a parameter of every kind, programs and an editor of its own: the mixer's
// windows and parameter editors are tried on it. Built into TestPlugins/, never installed.
#include "ParamZooProcessor.h"
#include "QuietMessageThread.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WithQuietMessageThread<ParamZooProcessor>();
}
