#include "canvas/DisplayArea.h"

#include "document/AudioMediator.h"

DisplayArea::DisplayArea (AudioMediator& hubToShow, SoundsPlayer& enginePlaying)
    : hub (hubToShow), player (enginePlaying)
{
    gestureLayer = std::make_unique<DisplayGestures> (hub);
    parameterLayer = std::make_unique<DisplayPluginParam> (hub);
    addAndMakeVisible (*gestureLayer);
    addAndMakeVisible (*parameterLayer);
}

DisplayArea::~DisplayArea()
{
    hub.removeChangeListener (this);
    parameterLayer.reset();
    gestureLayer.reset();
}

void DisplayArea::resized()
{
    auto area = getLocalBounds();
    parameterLayer->setBounds (area.removeFromBottom (juce::jmin (250, area.getHeight())));
    gestureLayer->setBounds (area);
}

void DisplayArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
