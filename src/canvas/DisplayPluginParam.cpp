#include "canvas/DisplayPluginParam.h"

#include "canvas/VisibleArea.h"
#include "document/AudioMediator.h"

DisplayPluginParam::DisplayPluginParam (AudioMediator& hubToShow) : hub (hubToShow)
{
    showAllGestures();
}

DisplayPluginParam::~DisplayPluginParam() = default;

void DisplayPluginParam::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void DisplayPluginParam::setVisibleArea (juce::Rectangle<float> area)
{
    visibleArea = VisibleArea::limitedTimeArea (area);
    repaint();
}

void DisplayPluginParam::showAllGestures()
{
    const auto span = VisibleArea::timeSpanOf (hub.getGestureComponents());
    setVisibleArea ({ (float) juce::jmax (0.0, span.getStart()) - 1.0f, 0.0f, (float) juce::jmax (span.getEnd() + 1.0, 25.0), 1.0f });
}

void DisplayPluginParam::panView (juce::Point<float>, juce::Point<float>)
{
}

void DisplayPluginParam::setPlayTime (float seconds)
{
    playTime = seconds;
}
