#include "plugin_ui/PluginBlockOrganiser.h"

#include "app/AppServices.h"
#include "app/WindowPlacement.h"
#include "document/AudioMediator.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/PluginChainLayout.h"
#include "plugin_ui/PluginDeletion.h"
#include "plugin_ui/TouchInput.h"
#include "tracks/AudioTrackGraph.h"

namespace
{
    using NodeID = juce::AudioProcessorGraph::NodeID;
}

PluginBlockOrganiser::PluginBlockOrganiser (AudioTrackGraph& trackGraph, int number)
    : graph (trackGraph), hub (AppServices::audioMediator()), trackNumber (number)
{
    graph.addChangeListener (this);
    setOpaque (true);
    rebuild();
}

PluginBlockOrganiser::~PluginBlockOrganiser()
{
    graph.removeChangeListener (this);
    connectors.clear();
    blocks.clear();
}

juce::ValueTree PluginBlockOrganiser::getTrackTree() const
{
    return hub != nullptr ? hub->getTrackTree (trackNumber) : juce::ValueTree();
}

PluginBlockOrganiser::PluginBlock* PluginBlockOrganiser::findBlock (juce::uint32 nodeId) const noexcept
{
    for (auto* block : blocks)
        if (block->nodeId == nodeId)
            return block;
    return nullptr;
}

juce::Array<int> PluginBlockOrganiser::getRowOrder() const
{
    juce::Array<int> order;
    for (auto* block : blocks)
        order.add ((int) block->nodeId);
    return order;
}

//==============================================================================
void PluginBlockOrganiser::updateTexts()
{
    for (auto* block : blocks)
        block->updateTooltip();
    for (auto* connector : connectors)
        connector->setTooltip (TRANS ("Drag to disconnect"));
}

void PluginBlockOrganiser::rebuild()
{
    auto& track = graph.getAudioTrack();

    // A node replaced under the same id (a load) counts as gone: its block showed the old one.
    for (int i = blocks.size(); --i >= 0;)
        if (blocks.getUnchecked (i)->getNode() == nullptr)
            blocks.remove (i);

    for (int i = connectors.size(); --i >= 0;)
        if (! track.isConnected (connectors.getUnchecked (i)->connection))
            connectors.remove (i);

    for (auto* node : track.getNodes())
    {
        if (findBlock (node->nodeID.uid) != nullptr)
            continue;

        const auto name = node->getProcessor()->getName();
        const auto deletable = name != "Audio Input" && name != "Audio Output";
        addAndMakeVisible (blocks.add (new PluginBlock (*this, node->nodeID.uid, blocks.size(), deletable)));
    }

    sortBlocksByChainOrder();

    // Each block's place is written into the document now, not later from the value's
    // asynchronous notification: a fresh or just opened project must not look changed.
    for (int i = 0; i < blocks.size(); ++i)
    {
        auto* block = blocks.getUnchecked (i);
        if ((int) block->position.getValue() != i)
        {
            block->position = i;
            block->valueChanged (block->position);
        }
    }

    // Sized for their names and channels, then laid out once, with the arrows, in resized().
    for (auto* block : blocks)
    {
        block->update();
        block->toFront (false);
    }

    for (const auto& connection : track.getConnections())
    {
        const auto known = std::any_of (connectors.begin(), connectors.end(),
                                        [&connection] (auto* c) { return c->connection == connection; });
        if (! known)
            addAndMakeVisible (connectors.add (new ConnectorComponent (*this, connection)));
    }

    // The arrows lie over the blocks they join.
    for (auto* connector : connectors)
        connector->toFront (false);

    resized();
}

void PluginBlockOrganiser::sortBlocksByChainOrder()
{
    // While a block is dragged the row is the user's, until the drop hands it to the graph.
    for (auto* block : blocks)
        if (block->dragStarted)
            return;

    // The row shows the signal order; a node outside the chain order stands before the output.
    const auto& chain = graph.getChainOrder();
    const auto placeOf = [&chain] (const PluginBlock* block)
    {
        const auto index = chain.indexOf ((int) block->nodeId);
        if (index >= 0)
            return (double) index;
        return block->deletable ? (double) chain.size() - 1.5 : (double) chain.size();
    };

    std::stable_sort (blocks.begin(), blocks.end(), [&placeOf] (const PluginBlock* a, const PluginBlock* b)
    {
        return placeOf (a) < placeOf (b);
    });

    // Each block's place (its "NodeItemID" in the document) is its place in the row from the
    // start, whether or not the row has a size to be laid out in yet: a place that changed only
    // once the window is first laid out would look like a change of the user's.
    for (int i = 0; i < blocks.size(); ++i)
        blocks.getUnchecked (i)->position = i;
}

void PluginBlockOrganiser::layoutBlocks()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    std::vector<int> preferred;
    for (auto* block : blocks)
    {
        block->repaint();
        block->laidOut = true;
        preferred.push_back (block->preferredWidth);
    }

    const auto widths = PluginChainLayout::blockWidths (preferred, getWidth());
    auto& animator = juce::Desktop::getInstance().getAnimator();
    int x = 0;

    for (int i = 0; i < blocks.size(); ++i)
    {
        auto* block = blocks.getUnchecked (i);
        const auto w = widths[(size_t) i];

        animator.animateComponent (block, { x, 0, w, getHeight() }, 1.0f, 300, false, 3.0, 0.0);
        block->position = i;
        block->setVisible (x <= getWidth() && ! block->dragStarted);
        x += w;
    }

    // The arrows join the blocks where the animation takes them.
    for (auto* connector : connectors)
    {
        auto* source = findBlock (connector->connection.source.nodeID.uid);
        auto* destination = findBlock (connector->connection.destination.nodeID.uid);

        if (source == nullptr || destination == nullptr)
        {
            connector->setVisible (false);
            continue;
        }

        const auto from = animator.getComponentDestination (source);
        const auto to = animator.getComponentDestination (destination);
        const auto y = (float) getHeight() * (0.8f + 0.08f * (float) juce::jlimit (0, 1, connector->connection.source.channelIndex));
        connector->setEnds ({ (float) from.getRight() - juce::jmin (14.0f, from.getWidth() * 0.4f), y },
                            { (float) to.getX() + juce::jmin (14.0f, to.getWidth() * 0.4f), y });
        connector->setVisible (true);
    }
}

void PluginBlockOrganiser::resized()
{
    layoutBlocks();
}

void PluginBlockOrganiser::paint (juce::Graphics& g)
{
    g.fillAll (AppServices::displayStyleColour (2));
}

void PluginBlockOrganiser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

//==============================================================================
void PluginBlockOrganiser::createPlugin (const juce::PluginDescription& description, juce::Point<int> position)
{
    const auto w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    graph.addPluginAt (description, { position.x / (double) w, position.y / (double) h });
}

void PluginBlockOrganiser::showPluginMenu (juce::Point<int> position)
{
    pluginMenu = std::make_unique<juce::PopupMenu>();

    auto* mixer = findParentComponentOfClass<MixTableWindow>();
    if (mixer == nullptr)
        return;

    mixer->fillPluginMenu (*pluginMenu);

    // Beside the pointer, where a right button held a moment chooses no plug-in.
    pluginMenu->showMenuAsync (WindowPlacement::menuBesidePointer (localPointToGlobal (position)),
                               [weak = juce::WeakReference<PluginBlockOrganiser> (this), position] (int result)
                               {
                                   if (auto* organiser = weak.get())
                                       organiser->pluginMenuItemChosen (result, position);
                               });
}

void PluginBlockOrganiser::pluginMenuItemChosen (int menuId, juce::Point<int> position)
{
    if (menuId <= 0)
        return;

    if (auto* mixer = findParentComponentOfClass<MixTableWindow>())
        createPlugin (mixer->getPluginForMenuId (menuId), position);
}

void PluginBlockOrganiser::commitRowOrder()
{
    // A refused order (one that does not hold the chain's nodes) leaves the audio as it was, and
    // the next rebuild puts the row back.
    graph.setChainOrder (getRowOrder());
    rebuild();
}

void PluginBlockOrganiser::deletePlugin (juce::uint32 nodeId, bool deletable)
{
    if (! deletable)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, TRANS ("Oops!"),
                                                TRANS ("This default plugin can not be deleted"));
        return;
    }

    // Like every other edit of the document, it can be undone: a step of its own.
    auto deletion = std::make_unique<PluginDeletion> (graph, getTrackTree(), (int) nodeId);
    if (hub != nullptr)
    {
        auto& history = hub->getUndoManager();
        history.beginNewTransaction();
        history.perform (deletion.release());
        history.beginNewTransaction();
    }
    else
    {
        deletion->perform();
    }

    if (auto* block = findBlock (nodeId))
    {
        removeChildComponent (block);
        blocks.removeObject (block);
    }

    rebuild();
}

//==============================================================================
void PluginBlockOrganiser::mouseDown (const juce::MouseEvent& e)
{
    if (isTouchInput())
    {
        longPressPosition = e.getPosition();
        startTimer (longPressMs);
    }

    if (e.mods.isRightButtonDown())
        showPluginMenu (e.getPosition());
}

void PluginBlockOrganiser::mouseDrag (const juce::MouseEvent& e)
{
    if (isTouchInput() && e.getDistanceFromDragStart() > longPressSlop)
        stopTimer();
}

void PluginBlockOrganiser::mouseUp (const juce::MouseEvent&)
{
    if (! isTouchInput())
        return;

    stopTimer();
    juce::Timer::callAfterDelay (menuDismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

void PluginBlockOrganiser::timerCallback()
{
    stopTimer();
    showPluginMenu (longPressPosition);
}

//==============================================================================
bool PluginBlockOrganiser::isOwnBlock (const SourceDetails& details) const
{
    auto* block = dynamic_cast<PluginBlock*> (details.sourceComponent.get());
    return block != nullptr && &block->organiser == this;
}

bool PluginBlockOrganiser::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == dragDescription;
}

void PluginBlockOrganiser::itemDragEnter (const SourceDetails& details)
{
    if (isOwnBlock (details))
        dragIsOutside = false;
}

void PluginBlockOrganiser::itemDragMove (const SourceDetails& details)
{
    // Blocks of another track's row are not moved between tracks.
    if (! isOwnBlock (details))
        return;

    dragIsOutside = false;
    auto* dragged = static_cast<PluginBlock*> (details.sourceComponent.get());

    std::vector<PluginChainLayout::RowItem> row;
    for (auto* block : blocks)
        row.push_back ({ (int) block->nodeId, block->preferredWidth });

    // Edges as the layout places the blocks, whatever the animation shows at this moment.
    const auto left = details.localPosition.x - dragged->grabX;
    const auto right = left + juce::Desktop::getInstance().getAnimator().getComponentDestination (dragged).getWidth();
    const auto reordered = PluginChainLayout::reorderForDrag (row, (int) dragged->nodeId, left, right, getWidth());

    bool moved = false;
    for (size_t i = 0; i < reordered.size(); ++i)
    {
        if (blocks.getUnchecked ((int) i)->nodeId == (juce::uint32) reordered[i].nodeId)
            continue;

        blocks.move (blocks.indexOf (findBlock ((juce::uint32) reordered[i].nodeId)), (int) i);
        moved = true;
    }

    if (moved)
        layoutBlocks();
}

void PluginBlockOrganiser::itemDragExit (const SourceDetails& details)
{
    if (isOwnBlock (details))
        dragIsOutside = true;
}

void PluginBlockOrganiser::itemDropped (const SourceDetails& details)
{
    // Whichever row takes it, the drop was taken: the block is not deleted.
    if (auto* block = dynamic_cast<PluginBlock*> (details.sourceComponent.get()))
        block->organiser.dropTaken = true;
}

void PluginBlockOrganiser::dragOperationStarted (const SourceDetails&)
{
    dragIsOutside = false;
    dropTaken = false;
}

void PluginBlockOrganiser::dragOperationEnded (const SourceDetails& details)
{
    auto* block = dynamic_cast<PluginBlock*> (details.sourceComponent.get());
    const auto droppedOutside = block != nullptr && &block->organiser == this && dragIsOutside && ! dropTaken
                             && ! getLocalBounds().contains (getMouseXYRelative());

    dragIsOutside = dropTaken = false;

    if (droppedOutside)
        deletePlugin (block->nodeId, block->deletable);
}
