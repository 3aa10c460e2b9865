#include "canvas/DisplayGestures.h"

DisplayGestures::DisplayGestures (AudioMediator& hubToShow) : hub (hubToShow)
{
}

DisplayGestures::~DisplayGestures() = default;

void DisplayGestures::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void DisplayGestures::clearSelection()
{
}
