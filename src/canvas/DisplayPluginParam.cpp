#include "canvas/DisplayPluginParam.h"

DisplayPluginParam::DisplayPluginParam (AudioMediator& hubToShow) : hub (hubToShow)
{
}

DisplayPluginParam::~DisplayPluginParam() = default;

void DisplayPluginParam::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}
