#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"
#include "plugin_ui/AnyThreadSignal.h"

#include <memory>

class AudioTrackGraph;
class AudioMediator;

/** The chain editor of a track strip: a row of blocks, one per node of the track's plug-in graph,
    from the audio input through the plug-ins to the audio output, in signal order, with an arrow
    per connection between them.

    It follows the graph by difference: on every change message of the graph it deletes the blocks
    of vanished nodes, makes blocks for new ones and lays the row out again (300 ms animation). A
    right click (or a long press on a touch screen) on the empty row offers the plug-ins to add; on
    a block, the block's menu: delete, bypass, its windows. Dragging a block along the row moves it
    in the signal order: the graph is rewired to match when the block is dropped. A block dropped
    outside any place that takes it is deleted, as "Delete this filter" deletes it. A row too long
    for the editor is drawn narrower, so that every block stays in reach.

    Every block keeps its node's "PluginBlock" tree under the track's "Track" tree in the document
    (one per node: an existing tree is taken over, never doubled), with a "PluginParameter" child
    per automatable parameter and the node's bypass.

    Message thread; parameter callbacks from other threads only leave a mark.
*/
class PluginBlockOrganiser : public juce::Component,
                             public juce::DragAndDropContainer,
                             public juce::DragAndDropTarget,
                             public juce::ChangeListener,
                             public juce::Timer,
                             public TranslatedTexts
{
public:
    /** The blocks' and arrows' tooltips in the current language. */
    void updateTexts() override;

    class PluginBlock;
    class ConnectorComponent;

    PluginBlockOrganiser (AudioTrackGraph& graph, int trackNumber);
    ~PluginBlockOrganiser() override;

    /** Brings blocks and connectors in line with the graph, then lays the row out. */
    void rebuild();

    /** Places the blocks side by side over the editor's height. */
    void layoutBlocks();

    /** Asks the graph for the plug-in, placed at `position` (editor coordinates, stored as
        fractions of the editor's size). */
    void createPlugin (const juce::PluginDescription& description, juce::Point<int> position);

    /** The plug-ins to add (filled by the mixer window among the parents), shown beside
        `position` (editor coordinates), where the user pressed. */
    void showPluginMenu (juce::Point<int> position);

    /** What choosing item `menuId` of the plug-in menu does: the mixer window's plug-in for it,
        created at `position`. */
    void pluginMenuItemChosen (int menuId, juce::Point<int> position);

    /** The node ids of the row, left to right. */
    juce::Array<int> getRowOrder() const;

    /** Hands the row's order to the graph, which rewires the chain to match (a drop). */
    void commitRowOrder();

    /** Deletes a block's plug-in, its block and its "PluginBlock" tree, as one step of the
        document's undo history that brings them back; the audio input and output only get a
        message. */
    void deletePlugin (juce::uint32 nodeId, bool deletable);

    int getNumBlocks() const noexcept                       { return blocks.size(); }
    PluginBlock* getBlock (int index) const noexcept        { return blocks[index]; }
    PluginBlock* findBlock (juce::uint32 nodeId) const noexcept;
    int getNumConnectors() const noexcept                   { return connectors.size(); }
    ConnectorComponent* getConnector (int index) const noexcept { return connectors[index]; }
    AudioTrackGraph& getGraph() const noexcept              { return graph; }
    int getTrackNumber() const noexcept                     { return trackNumber; }

    /** The track's "Track" tree in the document; invalid without one. */
    juce::ValueTree getTrackTree() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void dragOperationStarted (const SourceDetails&) override;
    void dragOperationEnded (const SourceDetails&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** The text every block drag carries. */
    static constexpr const char* dragDescription = "_toolbarItem_";

private:
    bool isOwnBlock (const SourceDetails&) const;
    void sortBlocksByChainOrder();

    AudioTrackGraph& graph;
    AudioMediator* hub;
    juce::OwnedArray<PluginBlock> blocks;
    juce::OwnedArray<ConnectorComponent> connectors;
    std::unique_ptr<juce::PopupMenu> pluginMenu;
    juce::Point<int> longPressPosition;
    const int trackNumber;

    // The drag of a block: whether it last left the row and whether some target took its drop.
    bool dragIsOutside = false, dropTaken = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginBlockOrganiser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBlockOrganiser)
};

//==============================================================================
/** One block of the row: a node of the graph. */
class PluginBlockOrganiser::PluginBlock : public juce::Component,
                                          public juce::SettableTooltipClient,
                                          public juce::Timer,
                                          public juce::AudioProcessorParameter::Listener,
                                          public juce::Value::Listener
{
public:
    PluginBlock (PluginBlockOrganiser& organiser, juce::uint32 nodeId, int position, bool deletable);
    ~PluginBlock() override;

    /** Takes the processor's channel counts and name again and sizes the block for them. */
    void update();

    /** Opens the block's menu beside `screenPosition`, where the user pressed. */
    void showBlockMenu (juce::Point<int> screenPosition);
    /** The block menu's items: 1 delete, 3 toggle bypass, 10 plug-in window, 11 programs,
        12 parameters, 13 DPI awareness, 14 debug log, 21 state save and load test. */
    void handleMenuResult (int itemId);
    void showWindow (int kind);

    /** The node this block shows, while the graph still holds it. */
    juce::AudioProcessorGraph::Node* getNode() const;
    bool isNodeBypassed() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void valueChanged (juce::Value&) override;

    PluginBlockOrganiser& organiser;
    AudioTrackGraph& graph;
    const juce::uint32 nodeId;
    int numInputs = 0, numOutputs = 0, lastNumInputs = -1, lastNumOutputs = -1;
    juce::Font font { 13.0f, juce::Font::bold };
    juce::DropShadow shadow { juce::Colour (0xffd3d3d3), 20, {} };
    juce::Value position;
    const bool deletable;
    const int preferredWidth;
    int grabX = 0;
    juce::Point<int> pressPosition;
    bool dragging = false, dragStarted = false, laidOut = true;
    std::unique_ptr<juce::PopupMenu> blockMenu;

    void updateTooltip();

private:
    static int longestWordWidth (const juce::Font&, const juce::String&);
    void buildDocumentTree();
    void stateSaveLoadTest();

    // Kept so that its processor outlives the block's listening to it.
    juce::AudioProcessorGraph::Node::Ptr node;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    // Repaints on the message thread when the bypass parameter moved on any thread.
    AnyThreadSignal bypassChanged { [this] { repaint(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginBlock)
    JUCE_DECLARE_NON_COPYABLE (PluginBlock)
};

//==============================================================================
/** The arrow of one connection, from the source block's right side to the destination block's
    left side; dragging it removes the connection. */
class PluginBlockOrganiser::ConnectorComponent : public juce::Component,
                                                 public juce::SettableTooltipClient
{
public:
    ConnectorComponent (PluginBlockOrganiser& organiser, const juce::AudioProcessorGraph::Connection& connection);

    /** Places the arrow's ends (organiser coordinates); the bounds follow them. */
    void setEnds (juce::Point<float> source, juce::Point<float> destination);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    PluginBlockOrganiser& organiser;
    const juce::AudioProcessorGraph::Connection connection;
    juce::Point<float> sourceEnd, destinationEnd;
    juce::Path linePath, hitPath;
    bool dragging = false;
};
