#include "plugin_ui/MixTableWindow.h"

#include "app/ScribtoneApp.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/AudioTrackGraph.h"

namespace
{
    const juce::String windowTitle ("Plugin Tracks");

    SoundsPlayer& runningPlayer()
    {
        auto* player = ScribtoneApp::getSoundsPlayer();
        jassert (player != nullptr);   // the mixer is built after the engine
        return *player;
    }
}

MixTableWindow::MixTableWindow (juce::AudioPluginFormatManager& formats, juce::AudioDeviceManager& devices)
    : DocumentWindow (windowTitle, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons, false),
      player (runningPlayer()),
      formatManager (formats),
      deviceManager (devices)
{
    setResizable (true, false);
    setResizeLimits (400, 200, 1400, 700);
    setSize (1200, 400);
    setContentNonOwned (&stripContainer, false);

    addTrack (0);
    addTrack (1);

    if (isDisplayAvailable())
    {
        addToDesktop();
        setVisible (true);
    }
}

MixTableWindow::~MixTableWindow()
{
    for (auto* strip : strips)
        strip->getGraph().removeChangeListener (this);

    clearContentComponent();
    strips.clear();
}

void MixTableWindow::addTrack (int trackNumber)
{
    auto* graph = player.addTrack (trackNumber);

    auto* strip = strips.add (new TrackEditor (deviceManager, player.getKnownPluginList(), *graph, trackNumber));
    strip->setSelected (strips.size() - 1 == selectedTrack);
    graph->addChangeListener (this);

    stripContainer.addAndMakeVisible (strip);
    stripContainer.resized();
}

void MixTableWindow::removeTrack (int index)
{
    auto* strip = strips[index];
    if (strip == nullptr)
        return;

    auto& graph = strip->getGraph();
    graph.removeChangeListener (this);
    strips.removeObject (strip);

    // The engine's track list would otherwise keep every graph a rebuild of the tracks replaced,
    // and gestures would find the old ones by number.
    player.removeTrack (&graph);
}

juce::XmlElement MixTableWindow::getTrackGraphXml (int index) const
{
    if (auto* strip = strips[index])
        return *strip->getGraph().createXml (index);

    return juce::XmlElement ("MixerSettingsForTrack");
}

void MixTableWindow::selectTrack (int index)
{
    selectedTrack = index;

    for (int i = 0; i < strips.size(); ++i)
        strips.getUnchecked (i)->setSelected (i == index);
}

void MixTableWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* strip = strips[selectedTrack];
    if (strip == nullptr || source == nullptr)
        return;

    const auto file = strip->getGraph().getFile();
    const auto hasFile = file != juce::File() && file.existsAsFile();
    setName (hasFile ? file.getFileName() + " - " + windowTitle : windowTitle);
}

void MixTableWindow::StripContainer::resized()
{
    const auto count = getNumChildComponents();
    auto area = getLocalBounds();

    for (int i = 0; i < count; ++i)
        getChildComponent (i)->setBounds (area.removeFromTop (area.getHeight() / (count - i)));
}
