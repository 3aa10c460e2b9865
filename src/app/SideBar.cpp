#include "app/SideBar.h"

#include "app/ScribtoneApp.h"

SideBar::SideBar (AudioMediator& hubToUse)
    : hub (hubToUse), deviceManager (ScribtoneApp::getDeviceManager()), gestureList (hubToUse)
{
    const auto colour = juce::Colour (0xff282828);
    for (auto* name : { "Sounds", "Synthesis", "Recordings" })
        tabs.addTab (TRANS (name), colour, new juce::Component(), true);
    tabs.addTab (TRANS ("Gestures"), colour, &gestureList, false);
    addAndMakeVisible (tabs);

    transportSource.addChangeListener (this);
    sourcePlayer.setSource (&transportSource);
    deviceManager.addAudioCallback (&sourcePlayer);
}

SideBar::~SideBar()
{
    deviceManager.removeAudioCallback (&sourcePlayer);
    sourcePlayer.setSource (nullptr);
    transportSource.setSource (nullptr);
    transportSource.removeChangeListener (this);
}

void SideBar::resized()
{
    tabs.setBounds (getLocalBounds());
}

void SideBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
}

void SideBar::stopPreview()
{
    transportSource.stop();
    transportSource.setSource (nullptr);
}

void SideBar::updateTabNames()
{
    const char* names[] = { "Sounds", "Synthesis", "Recordings", "Gestures" };
    for (int i = 0; i < 4 && i < tabs.getNumTabs(); ++i)
        tabs.setTabName (i, TRANS (names[i]));
}
