#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MouseActivityTimer.h"
#include "app/TranslatedTexts.h"
#include "plugin_ui/PluginBlockOrganiser.h"

#include <memory>

class AudioTrackGraph;
class AudioMediator;

/** The translucent cover of a strip: clear over the selected strip, grey over the others. */
class OverlayComp : public juce::Component
{
public:
    void paint (juce::Graphics&) override;

    bool selected = false;
};

/** The track's loudspeaker: on (sound waves) or off (crossed out). */
class ToggleLoudSpeaker : public juce::ToggleButton
{
public:
    void paintButton (juce::Graphics&, bool, bool) override;
};

/** The eye that shows or hides the track's gestures on the canvas. */
class ToggleEye : public juce::ToggleButton
{
public:
    void paintButton (juce::Graphics&, bool, bool) override;
};

/** One strip of the mixer window, the view of one track: its number, its plug-in chain editor,
    a loudspeaker that records the track's on/off setting in the document, an eye that shows or
    hides the track's gestures on the canvas, and a line along the bottom with the tooltip of
    whatever lies under the mouse. Every strip but the selected one is dimmed; pressing a strip's
    chain editor or loudspeaker selects the track. Plug-ins dragged from a plug-in list box are
    added to the chain where they are dropped.

    On a touch device the strip adds a title bar, a panel listing the known plug-ins to drag into
    the chain, and a panel with the audio device settings.

    The track's graph belongs to the sound engine; the strip only shows it. The toggles keep the
    state the user gave them: laying the strip out never changes them. Message thread.
*/
class TrackEditor : public juce::Button::Listener,
                    public juce::Value::Listener,
                    public juce::ValueTree::Listener,
                    public juce::Component,
                    public juce::DragAndDropTarget,
                    public juce::DragAndDropContainer,
                    public juce::ChangeBroadcaster,
                    public juce::ChangeListener,
                    public TranslatedTexts
{
public:
    /** The toggles' tooltips in the current language. */
    void updateTexts() override;

    TrackEditor (juce::AudioDeviceManager& deviceManager, juce::KnownPluginList& knownPlugins,
                 AudioTrackGraph& graph, int trackNumber);
    ~TrackEditor() override;

    AudioTrackGraph& getGraph() const noexcept              { return graph; }
    int getTrackNumber() const noexcept                     { return trackNumber; }
    PluginBlockOrganiser& getChainEditor() const noexcept   { return *chainEditor; }
    ToggleLoudSpeaker& getLoudspeaker() noexcept            { return loudspeaker; }
    ToggleEye& getEye() noexcept                            { return eye; }
    OverlayComp& getOverlay() noexcept                      { return overlay; }

    /** The selection mark, which only the mixer window sets. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept                        { return overlay.selected; }

    /** The height of the tooltip line: room for text as large as the rest of the mixer's. */
    static constexpr int tooltipLineHeight = 16;

    /** Where each part goes for a strip of that size (the title bar only on a touch device). */
    struct Layout
    {
        juce::Rectangle<int> titleBar, tooltipLine, eye, loudspeaker, chainEditor;
    };
    static Layout layoutFor (int width, int height, bool touch);

    /** Shows or hides the gestures on this strip's track as the eye says. */
    void showTrackGestures();

    //==============================================================================
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    class TooltipBar;
    class TitleBarComponent;
    class PluginListBoxModel;

    TooltipBar& getTooltipBar() const noexcept  { return *tooltipBar; }
    juce::SidePanel& getSettingsPanel() noexcept { return settingsPanel; }
    juce::SidePanel& getPluginPanel() noexcept   { return pluginPanel; }
    juce::ListBox& getPluginList() noexcept      { return pluginList; }
    TitleBarComponent* getTitleBar() const noexcept { return titleBar.get(); }

    /** Touch devices: shows a side panel, closing the other when both no longer fit. */
    void openSidePanel (juce::SidePanel& panel);

private:
    void buildContent();
    void followDefaultMidiOutput();
    void fitSidePanels();
    void closeLastSidePanel();

    std::unique_ptr<PluginBlockOrganiser> chainEditor;
    AudioTrackGraph& graph;
    AudioMediator* hub;
    OverlayComp overlay;
    juce::AudioDeviceManager& deviceManager;
    juce::KnownPluginList& knownPlugins;
    juce::MidiOutput* defaultMidiOutput = nullptr;
    std::unique_ptr<TooltipBar> tooltipBar;
    std::unique_ptr<TitleBarComponent> titleBar;
    std::unique_ptr<PluginListBoxModel> pluginListModel;
    juce::ListBox pluginList;
    juce::SidePanel settingsPanel { TRANS ("Settings"), 300, true };
    juce::SidePanel pluginPanel { TRANS ("Plugins"), 250, false };
    juce::SidePanel* lastOpenedPanel = nullptr;
    const int trackNumber;
    juce::Value trackNumberValue, onOff;
    ToggleEye eye;
    ToggleLoudSpeaker loudspeaker;
    juce::Font numberFont { 24.0f, juce::Font::bold };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEditor)
};

//==============================================================================
/** The line along the bottom of a strip: the tooltip of whatever lies under the mouse, looked at
    every 100 ms while the mouse is in use and for a second after. */
class TrackEditor::TooltipBar : public juce::Component, private juce::Timer
{
public:
    TooltipBar();

    void paint (juce::Graphics&) override;
    const juce::String& getText() const noexcept { return text; }

    /** Looks at the component under the mouse; the timer calls it. */
    void timerCallback() override;

private:
    juce::String text;
    MouseActivityTimer whileMouseMoves { *this, 100, 1000 };
};

/** Touch devices: the strip's title "Plugin Host" between a button for the settings panel and
    one for the plug-in panel. */
class TrackEditor::TitleBarComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit TitleBarComponent (TrackEditor& owner);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    TrackEditor& owner;
    juce::Label titleLabel { "titleLabel", TRANS ("Plugin Host") };
    juce::ShapeButton burgerButton, pluginButton;
};

/** Touch devices: the known plug-ins as rows that can be dragged into the chain. */
class TrackEditor::PluginListBoxModel : public juce::ListBoxModel,
                                        public juce::ChangeListener,
                                        public juce::MouseListener
{
public:
    PluginListBoxModel (juce::ListBox& list, juce::KnownPluginList& knownPlugins);
    ~PluginListBoxModel() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::ListBox& list;
    juce::KnownPluginList& knownPlugins;
    bool pressWasOverSelectedRow = false;
};
