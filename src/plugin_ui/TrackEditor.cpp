/*
 * Builds one mixer strip and passes its events on. buildContent() makes the parts that a strip
 * always has, the constructor adds a title bar and two side panels on a touch screen, and
 * resized() places what exists by layoutFor(). A press on the chain editor or loudspeaker selects
 * the track, a loudspeaker click goes through onOff to valueChanged(), and a dropped list row
 * becomes a plug-in in the chain editor. Change messages from the device manager make the strip
 * follow the default MIDI output. The mediator may be null, so each use is guarded, and the strip
 * then records nothing.
 */
#include "plugin_ui/TrackEditor.h"

#include "app/AppServices.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/TouchInput.h"
#include "tracks/AudioTrackGraph.h"

TrackEditor::TrackEditor (juce::AudioDeviceManager& devices, juce::KnownPluginList& known,
                          AudioTrackGraph& trackGraph, int number)
    : graph (trackGraph),
      hub (AppServices::audioMediator()),
      deviceManager (devices),
      knownPlugins (known),
      trackNumber (number)
{
    trackNumberValue = trackNumber;
    if (hub != nullptr)
        hub->setTrackSetting (IDs::TrackNumber.toString(), trackNumber);

    buildContent();

    // Makes sure the document has this track's "Track" tree; an existing one is never
    // renumbered, so the plug-ins and curves of a restored track stay with it.
    if (hub != nullptr)
        hub->setTrackNumber (trackNumber);

    if (isTouchInput())
    {
        titleBar = std::make_unique<TitleBarComponent> (*this);
        addAndMakeVisible (*titleBar);

        pluginListModel = std::make_unique<PluginListBoxModel> (pluginList, knownPlugins);
        pluginList.setModel (pluginListModel.get());
        pluginList.setRowHeight (40);
        // The list is a member of the strip, so false keeps the panel from deleting it; the
        // selector below is made here and passes to its panel with true.
        pluginPanel.setContent (&pluginList, false);
        settingsPanel.setContent (new juce::AudioDeviceSelectorComponent (deviceManager, 0, 2, 0, 2, false, false, true, false), true);
        addAndMakeVisible (settingsPanel);
        addAndMakeVisible (pluginPanel);
    }

    deviceManager.addChangeListener (chainEditor.get());
    deviceManager.addChangeListener (this);
}

TrackEditor::~TrackEditor()
{
    if (defaultMidiOutput != nullptr)
        defaultMidiOutput->stopBackgroundThread();

    // This has to come before the chain editor is reset below, or the device manager would keep a
    // pointer to a deleted listener.
    deviceManager.removeChangeListener (chainEditor.get());
    deviceManager.removeChangeListener (this);

    // The list holds a plain pointer to its model, so it lets go first. The model's destructor
    // still needs the list, to remove its mouse listener.
    pluginList.setModel (nullptr);
    pluginListModel.reset();
    pluginPanel.setContent (nullptr);
    chainEditor.reset();
    tooltipBar.reset();
}

void TrackEditor::buildContent()
{
    onOff = true;

    chainEditor = std::make_unique<PluginBlockOrganiser> (graph, trackNumber);
    addAndMakeVisible (*chainEditor);

    tooltipBar = std::make_unique<TooltipBar>();
    addAndMakeVisible (*tooltipBar);

    loudspeaker.setToggleState (true, juce::dontSendNotification);
    loudspeaker.addListener (this);
    addAndMakeVisible (loudspeaker);

    // The cover lies over the whole strip, so it must let presses through to the parts below.
    overlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (overlay);

    eye.setToggleState (true, juce::dontSendNotification);
    eye.onClick = [this] { showTrackGestures(); };
    addAndMakeVisible (eye);
    updateTexts();
}

void TrackEditor::updateTexts()
{
    loudspeaker.setTooltip (TRANS ("Track on or off"));
    eye.setTooltip (TRANS ("Show or hide the track's gestures"));
}

void TrackEditor::setSelected (bool shouldBeSelected)
{
    overlay.selected = shouldBeSelected;
    overlay.repaint();
    repaint();
}

//==============================================================================
TrackEditor::Layout TrackEditor::layoutFor (int width, int height, bool touch)
{
    // Slices are cut from the bottom up, each limited to the height that is left. For 400 by 200
    // without touch, the tooltip line takes y 184 to 200, the eye 154 to 184 and the loudspeaker
    // 124 to 154, both toggles at x 360 to 400; the chain gets x 40 to 360 and y 10 to 184.
    Layout layout;
    juce::Rectangle<int> rest (0, 0, width, height);

    if (touch)
        layout.titleBar = rest.removeFromTop (juce::jmin (40, height));

    layout.tooltipLine = rest.removeFromBottom (juce::jmin (tooltipLineHeight, rest.getHeight()));

    const auto toggleWidth = juce::jmin (40, width);
    layout.eye = rest.removeFromBottom (juce::jmin (30, rest.getHeight())).removeFromRight (toggleWidth);
    layout.loudspeaker = rest.removeFromBottom (juce::jmin (30, rest.getHeight())).removeFromRight (toggleWidth);
    // The chain ends where the tooltip line begins, so that a tooltip never covers the blocks.
    layout.chainEditor = { 40, 10, juce::jmax (0, width - 80), juce::jmax (0, height - 10 - tooltipLineHeight) };
    return layout;
}

void TrackEditor::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight(), isTouchInput());

    overlay.setBounds (getLocalBounds());

    if (titleBar != nullptr)
        titleBar->setBounds (layout.titleBar);

    tooltipBar->setBounds (layout.tooltipLine);
    eye.setBounds (layout.eye);
    loudspeaker.setBounds (layout.loudspeaker);
    chainEditor->setBounds (layout.chainEditor);
    fitSidePanels();
    // Parts added after the cover would otherwise lie above it and stay undimmed. False leaves the
    // keyboard focus where it is.
    overlay.toFront (false);
}

void TrackEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (AppServices::displayStyleColour (3));

    g.setColour (AppServices::displayStyleColour (8));
    // The rectangle is as tall as the strip but starts 4 pixels above its bottom edge, so clipping
    // leaves a narrow band with rounded upper corners.
    g.fillRoundedRectangle (0.0f, (float) h - 4.0f, (float) w, (float) h, 4.0f);

    g.setColour (AppServices::displayStyleColour (9));
    g.setFont (numberFont);
    // Track numbers count from 0 but are shown from 1, in the 40 pixels left of the chain.
    g.drawFittedText (juce::String (trackNumber + 1), 0, 0, juce::jmin (40, w), h, juce::Justification::centred, 2);
}

//==============================================================================
void TrackEditor::mouseDown (const juce::MouseEvent& e)
{
    // The strip hears every press in the mixer window; only its own chain editor's background
    // and loudspeaker select it.
    if (e.eventComponent != chainEditor.get() && e.eventComponent != &loudspeaker)
        return;

    if (auto* mixer = findParentComponentOfClass<MixTableWindow>())
        mixer->selectTrack (trackNumber);

    if (hub != nullptr)
        hub->setTrackSetting (IDs::TrackNumber.toString(), trackNumber);
}

void TrackEditor::buttonClicked (juce::Button* button)
{
    if (button != &loudspeaker)
        return;

    // The eye never arrives here, as it uses onClick instead; valueChanged() recognises onOff by
    // its source.
    onOff = loudspeaker.getToggleState();
    valueChanged (onOff);
}

void TrackEditor::valueChanged (juce::Value& value)
{
    if (hub == nullptr)
        return;

    // The switch belongs to this strip's track, whichever track is selected.
    if (value.refersToSameSourceAs (onOff))
        hub->setTrackSetting (IDs::TrackOnOff.toString(), value.getValue(), trackNumber);

    if (value.refersToSameSourceAs (trackNumberValue))
        hub->setTrackSetting (IDs::TrackNumber.toString(), value.getValue());
}

void TrackEditor::showTrackGestures()
{
    if (hub == nullptr)
        return;

    for (auto* gesture : hub->getGestureComponents())
        if (gesture->getAssignedTrackIndex() == trackNumber)
            gesture->setVisible (eye.getToggleState());
}

//==============================================================================
bool TrackEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // The source is held weakly: if it has been deleted, the cast gets null and the drag is
    // refused.
    return dynamic_cast<juce::ListBox*> (details.sourceComponent.get()) != nullptr
        && details.description.toString().startsWith ("PLUGIN");
}

void TrackEditor::itemDropped (const SourceDetails& details)
{
    // A row let go over the panel it came from counts as a cancelled drag.
    if (pluginPanel.isVisible() && pluginPanel.getBounds().contains (details.localPosition))
        return;

    const auto text = details.description.toString();
    // "PLUGIN: 3" gives index 3, and text without the colon and space gives 0. The number is
    // looked up in the known plug-ins at the moment of the drop; one past their end hands an empty
    // description to the chain editor.
    const auto index = text.contains ("PLUGIN: ") ? text.fromFirstOccurrenceOf ("PLUGIN: ", false, false).getIntValue() : 0;
    const auto types = knownPlugins.getTypes();
    const auto description = juce::isPositiveAndBelow (index, types.size()) ? types.getReference (index) : juce::PluginDescription();

    chainEditor->createPlugin (description, chainEditor->getLocalPoint (this, details.localPosition));
}

void TrackEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followDefaultMidiOutput();
}

void TrackEditor::followDefaultMidiOutput()
{
    auto* output = deviceManager.getDefaultMidiOutput();
    if (output == defaultMidiOutput)
        return;

    // The previous output is not touched here: the device manager owns it and may already have
    // deleted it.
    defaultMidiOutput = output;
    if (defaultMidiOutput != nullptr && ! defaultMidiOutput->isBackgroundThreadRunning())
        defaultMidiOutput->startBackgroundThread();
}

//==============================================================================
void TrackEditor::openSidePanel (juce::SidePanel& panel)
{
    panel.showOrHide (true);
    lastOpenedPanel = &panel;
    fitSidePanels();
}

void TrackEditor::fitSidePanels()
{
    // At their full widths of 300 and 250 pixels, both panels stay open only in a strip of at
    // least 700: at 699, just 149 would be left between them.
    if (settingsPanel.isPanelShowing() && pluginPanel.isPanelShowing()
        && getWidth() - settingsPanel.getWidth() - pluginPanel.getWidth() < 150)
        closeLastSidePanel();
}

void TrackEditor::closeLastSidePanel()
{
    if (lastOpenedPanel != nullptr)
        lastOpenedPanel->showOrHide (false);

    // Whichever panel still shows becomes the one to close next, or null if none does.
    lastOpenedPanel = settingsPanel.isPanelShowing() ? &settingsPanel
                    : pluginPanel.isPanelShowing()   ? &pluginPanel
                                                     : nullptr;
}
