#include "app/QuorToolbar.h"

QuorToolbar::QuorToolbar (MainContentComponent& ownerToServe) : owner (ownerToServe)
{
}

QuorToolbar::~QuorToolbar() = default;

void QuorToolbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282828));
}
