// The blocks and arrows of the chain editor's row.
#include "plugin_ui/PluginBlockOrganiser.h"

#include "app/AppServices.h"
#include "app/Translations.h"
#include "app/WindowPlacement.h"
#include "document/DocumentNames.h"
#include "plugin_ui/PluginChainLayout.h"
#include "plugin_ui/PluginWindow.h"
#include "plugin_ui/TouchInput.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/AudioTrackGraphNodes.h"

namespace
{
    using NodeID = juce::AudioProcessorGraph::NodeID;

    using track_graph_nodes::dpiAwareProperty;

    // No item is numbered 0, which is what the menu returns when it is dismissed without a choice.
    enum MenuItems
    {
        deleteItem = 1, bypassItem = 3, showEditorItem = 10, showProgramsItem = 11, showParametersItem = 12,
        dpiAwarenessItem = 13, showDebugItem = 14, stateTestItem = 21
    };

    /** The first child of `parent` of that type whose `property` is `number`. */
    juce::ValueTree childWith (const juce::ValueTree& parent, const juce::Identifier& type, const juce::Identifier& property, int number)
    {
        // The hasProperty() test matters for the number 0: a missing property also converts to 0
        // and would match a child that has no such number. Without a match the result is an
        // invalid tree, which callers test for.
        for (const auto& child : parent)
            if (child.hasType (type) && child.hasProperty (property) && (int) child.getProperty (property) == number)
                return child;
        return {};
    }
}

//==============================================================================
PluginBlockOrganiser::PluginBlock::PluginBlock (PluginBlockOrganiser& owner, juce::uint32 id, int initialPosition, bool canBeDeleted)
    : organiser (owner),
      graph (owner.getGraph()),
      nodeId (id),
      position (initialPosition),
      deletable (canBeDeleted),
      preferredWidth (PluginChainLayout::preferredWidth (canBeDeleted)),
      node (owner.getGraph().getAudioTrack().getNodeForId (NodeID (id)))
{
    // If the graph has no node of this id, the block still gets a size and its listeners, but no
    // document tree and no tooltip.
    if (node != nullptr && node->getProcessor() != nullptr)
    {
        if ((bypassParameter = node->getProcessor()->getBypassParameter()) != nullptr)
            bypassParameter->addListener (this);

        // Comes before the tooltip, because it may set the node's bypass from the document and the
        // tooltip states it.
        buildDocumentTree();
        updateTooltip();
    }

    setSize (preferredWidth, juce::jmax (1, organiser.getHeight()));
    setRepaintsOnMouseActivity (true);
    setAlwaysOnTop (true);
    // From here on valueChanged() carries moves into the document; the starting position is
    // written by buildDocumentTree().
    position.addListener (this);
}

PluginBlockOrganiser::PluginBlock::~PluginBlock()
{
    position.removeListener (this);
    // The animator may still be moving the block along the row; false leaves it where it is rather
    // than jumping to the end position.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);

    if (bypassParameter != nullptr)
        bypassParameter->removeListener (this);
}

juce::AudioProcessorGraph::Node* PluginBlockOrganiser::PluginBlock::getNode() const
{
    auto* current = graph.getAudioTrack().getNodeForId (NodeID (nodeId));
    // The block holds on to its node, which can outlast its place in the graph, and an id may be
    // given to another node. Only when the graph's present node for the id is the very one held is
    // it returned; otherwise the callers get null and do nothing.
    return current != nullptr && current == node.get() ? current : nullptr;
}

bool PluginBlockOrganiser::PluginBlock::isNodeBypassed() const
{
    auto* current = getNode();
    return current != nullptr && current->isBypassed();
}

void PluginBlockOrganiser::PluginBlock::buildDocumentTree()
{
    auto track = organiser.getTrackTree();
    if (! track.isValid())
        return;

    auto* processor = node->getProcessor();
    // The plug-in's untranslated name serves as its type, so the comparison below does not depend
    // on the interface language.
    const auto type = processor->getName();

    // The node's tree from an earlier block or from the project file is taken over, with its
    // curve flags and curves; one for another plug-in under a reused id is stale and replaced.
    // A tree that names no plug-in is taken over too: it holds curves, not a claim to a type.
    auto tree = childWith (track, IDs::PluginBlock, IDs::NodeUniqueID, (int) nodeId);
    if (tree.isValid() && tree.hasProperty (IDs::PluginType) && tree.getProperty (IDs::PluginType).toString() != type)
    {
        track.removeChild (tree, nullptr);
        tree = {};
    }

    const auto isNew = ! tree.isValid();
    if (isNew)
    {
        tree = juce::ValueTree (IDs::PluginBlock);
        // The null undo manager, here and in the other writes, keeps this bookkeeping out of the
        // undo history.
        tree.setProperty (IDs::NodeUniqueID, (int) nodeId, nullptr);
        tree.setProperty (IDs::PluginBypass, false, nullptr);
    }
    else
    {
        // For a tree taken over, the document overrules the node: a bypass stored with the project
        // is applied to the processor's node here. A missing property reads as false.
        node->setBypassed ((bool) tree.getProperty (IDs::PluginBypass));
    }

    // Written for new and old trees alike. A tree that named no plug-in gets its type here, and
    // from then on counts as stale for any other plug-in.
    tree.setProperty (IDs::NodeItemID, (int) position.getValue(), nullptr);
    tree.setProperty (IDs::PluginType, type, nullptr);

    for (auto* parameter : processor->getParameters())
    {
        if (! parameter->isAutomatable())
            continue;

        // Matched by parameter index, not by name. A child found this way keeps its curve flags;
        // only its name, value and interpolation are refreshed further down.
        auto child = childWith (tree, IDs::PluginParameter, IDs::parameterID, parameter->getParameterIndex());
        if (! child.isValid())
        {
            child = juce::ValueTree (IDs::PluginParameter);
            child.setProperty (IDs::parameterID, parameter->getParameterIndex(), nullptr);
            child.setProperty (IDs::PluginParamIsEditableByCurve, 1, nullptr);
            child.setProperty (IDs::PluginParamCurveIsVisible, 1, nullptr);
            // Each new child goes to the front, so parameters 0, 1 and 2 end up in the order 2, 1,
            // 0. Children must therefore be found by their parameterID, not by their place in the
            // tree.
            tree.addChild (child, 0, nullptr);
        }

        child.setProperty (IDs::PluginParamName, parameter->getName (68), nullptr);
        child.setProperty (IDs::PluginParamValue, parameter->getValue(), nullptr);
        child.setProperty (IDs::Interpolation, PluginChainLayout::interpolationFor (*parameter), nullptr);
    }

    // Attached only once it is filled, so that listeners on the track see one finished child
    // rather than a string of property changes.
    if (isNew)
        track.appendChild (tree, nullptr);
}

void PluginBlockOrganiser::PluginBlock::updateTooltip()
{
    // The lighter fill of a bypassed block shows only at its rim: the tooltip line says it too.
    if (node != nullptr)
        setTooltip (Translations::processorName (node->getProcessor()->getName()) + (node->isBypassed() ? " (" + TRANS ("bypassed") + ")" : juce::String()));
}

void PluginBlockOrganiser::PluginBlock::update()
{
    auto* current = getNode();
    auto* processor = current != nullptr ? current->getProcessor() : nullptr;
    if (processor == nullptr)
        return;

    // MIDI counts as one more input: a stereo plug-in that accepts MIDI has 3. Outputs are counted
    // the same way.
    numInputs = processor->getTotalNumInputChannels() + (processor->acceptsMidi() ? 1 : 0);
    numOutputs = processor->getTotalNumOutputChannels() + (processor->producesMidi() ? 1 : 0);

    const auto name = Translations::processorName (processor->getName());
    const auto nameWidth = (int) std::ceil (font.getStringWidthFloat (name));
    const auto width = PluginChainLayout::updatedBlockWidth (preferredWidth, numInputs, numOutputs, nameWidth);
    // A block whose name is wider than 300 pixels is 100 high; others take the row's height, and
    // at least 1 before the row has been laid out.
    const auto height = nameWidth > 300 ? 100 : juce::jmax (1, organiser.getHeight());

    setSize (width, height);
    setName (name);

    // setSize() calls resized() only when the size changes. A new channel count can leave the size
    // as it was, so the layout is then redone by hand.
    if (numInputs != lastNumInputs || numOutputs != lastNumOutputs)
    {
        lastNumInputs = numInputs;
        lastNumOutputs = numOutputs;
        resized();
    }
}

//==============================================================================
int PluginBlockOrganiser::PluginBlock::longestWordWidth (const juce::Font& font, const juce::String& text)
{
    // Words are split at white space and the widest one counts: words of 40.2 and 55.1 pixels give
    // 56. paint() uses this to judge whether the name fits across the block.
    float widest = 0.0f;
    for (const auto& word : juce::StringArray::fromTokens (text, false))
        widest = juce::jmax (widest, font.getStringWidthFloat (word));
    return (int) std::ceil (widest);
}

void PluginBlockOrganiser::PluginBlock::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    auto* current = getNode();

    g.fillAll (AppServices::displayStyleColour (2));

    g.setColour (AppServices::displayStyleColour (7));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 4.0f);

    const auto fill = juce::Colour (0xff555555);
    g.setColour (isNodeBypassed() ? fill.brighter (0.4f) : fill);
    g.fillRoundedRectangle (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f, 4.0f);

    shadow.drawForRectangle (g, { 10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - 20) });

    g.setColour (juce::Colours::black);
    g.setFont (font);
    const auto name = current != nullptr ? Translations::processorName (current->getProcessor()->getName()) : juce::String();
    if (PluginChainLayout::nameRunsAlongTheHeight (w, h, longestWordWidth (font, name)))
    {
        // The audio input's and output's blocks are too narrow for their names across: the
        // names run up the block, as on the spine of a book.
        juce::Graphics::ScopedSaveState state (g);
        // A quarter turn to the left, then a shift down by the height, takes (x, y) to (y, h − x).
        // The text box is thus h wide and w high: in a block 30 wide and 100 high, its corner (0,
        // 0) lands at the bottom left and (100, 30) at the top right.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 0.0f, 0.0f).translated (0.0f, (float) h));
        g.drawFittedText (name, { 0, 0, h, w }, juce::Justification::centred, 1);
    }
    else
    {
        g.drawFittedText (name, getLocalBounds(), juce::Justification::centred, 2);
    }

    // The lighter fill alone shows only at the rim, under the shadow: a bypassed block is veiled
    // as a whole, its name greyed with it.
    if (isNodeBypassed())
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    }

    // Passing true counts the block's children too, so the outline stays while the pointer is over
    // one of them.
    if (isMouseOver (true) || dragging)
    {
        g.setColour (getLookAndFeel().findColour (juce::Toolbar::editingModeOutlineColourId));
        // The thickness shrinks with the block so that opposite sides do not overlap: a width of 3
        // allows 1 pixel.
        g.drawRect (getLocalBounds(), juce::jmin (2, (w - 1) / 2, (h - 1) / 2));
    }
}

bool PluginBlockOrganiser::PluginBlock::hitTest (int x, int y)
{
    for (auto* child : getChildren())
        if (child->getBounds().contains (x, y))
            return true;

    return x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
}

//==============================================================================
void PluginBlockOrganiser::PluginBlock::mouseDown (const juce::MouseEvent& e)
{
    // Kept for timerCallback(), which has no mouse event to take the position from.
    pressPosition = e.getPosition();

    // A finger has no right button: holding it still until the timer fires opens the menu instead.
    if (isTouchInput())
        startTimer (longPressMs);
    else if (e.mods.isRightButtonDown())
        showBlockMenu (e.getScreenPosition());

    dragging = false;
    grabX = e.x;
}

void PluginBlockOrganiser::PluginBlock::mouseDrag (const juce::MouseEvent& e)
{
    // Beyond a small wobble the finger is dragging, not holding, so the menu must not open.
    if (isTouchInput() && e.getDistanceFromDragStart() > longPressSlop)
        stopTimer();

    // A block that cannot be deleted cannot be dragged along the row either.
    if (e.mods.isRightButtonDown() || ! deletable)
        return;

    // Drag events keep coming during one drag; the flag makes only the first of them start the
    // drag and drop. The empty image passed below has JUCE use a snapshot of the block.
    if (e.mouseWasDraggedSinceMouseDown() && ! dragging)
    {
        dragging = true;

        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            container->startDragging (dragDescription, this, juce::ScaledImage(), true, nullptr, &e.source);

        dragStarted = true;
    }
}

void PluginBlockOrganiser::PluginBlock::mouseUp (const juce::MouseEvent& e)
{
    if (isTouchInput())
    {
        // Lifting the finger before the timer fires makes it a tap, which opens no menu.
        stopTimer();
        // The delayed call captures nothing of the block, so it may run after the block has gone.
        juce::Timer::callAfterDelay (menuDismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
    }

    // Taken from the event rather than from the dragging flag, which is cleared on the next line.
    const auto wasDragged = e.mouseWasDraggedSinceMouseDown();
    dragging = dragStarted = false;

    if (wasDragged)
    {
        // The drop: the audio follows the row.
        graph.changed();
        organiser.commitRowOrder();
        return;
    }

    if (e.getNumberOfClicks() >= 2)
        showWindow (PluginWindow::normal);

    organiser.rebuild();
}

void PluginBlockOrganiser::PluginBlock::timerCallback()
{
    // JUCE timers repeat until stopped; without this the menu would open again and again.
    stopTimer();
    showBlockMenu (localPointToGlobal (pressPosition));
}

// The block listens to its bypass parameter alone, so the index and value need no look.
void PluginBlockOrganiser::PluginBlock::parameterValueChanged (int, float)
{
    // Any thread: the repaint waits for the message thread.
    bypassChanged.raise();
}

void PluginBlockOrganiser::PluginBlock::valueChanged (juce::Value&)
{
    auto track = organiser.getTrackTree();
    // Looked up again at every move rather than kept, so a tree that has since been removed from
    // the track is not written to.
    auto tree = childWith (track, IDs::PluginBlock, IDs::NodeUniqueID, (int) nodeId);
    if (tree.isValid())
        tree.setProperty (IDs::NodeItemID, (int) position.getValue(), nullptr);
}

//==============================================================================
void PluginBlockOrganiser::PluginBlock::showBlockMenu (juce::Point<int> screenPosition)
{
    blockMenu = std::make_unique<juce::PopupMenu>();
    blockMenu->addItem (deleteItem, TRANS ("Delete this filter"));
    // The last argument is the tick, read afresh each time the menu opens.
    blockMenu->addItem (bypassItem, TRANS ("Toggle Bypass"), true, isNodeBypassed());

    auto* current = getNode();
    // The window entries, programs and parameters included, appear only for a plug-in with an
    // editor of its own.
    if (current != nullptr && current->getProcessor()->hasEditor())
    {
        blockMenu->addSeparator();
        blockMenu->addItem (showEditorItem, TRANS ("Show plugin GUI"));
        blockMenu->addItem (showProgramsItem, TRANS ("Show all programs"));
        blockMenu->addItem (showParametersItem, TRANS ("Show all parameters"));
        blockMenu->addItem (dpiAwarenessItem, TRANS ("Enable DPI awareness"), true, (bool) current->properties[dpiAwareProperty]);
        blockMenu->addItem (showDebugItem, TRANS ("Show debug log"));
    }

    blockMenu->addSeparator();
    blockMenu->addItem (stateTestItem, TRANS ("Test state save/load"));

    // Beside the pointer: over it, a right button held a moment would choose the item under it,
    // "Delete this filter".
    blockMenu->showMenuAsync (WindowPlacement::menuBesidePointer (screenPosition),
                              [weak = juce::WeakReference<PluginBlock> (this)] (int result)
                              {
                                  // The menu is asynchronous and the block can be deleted while it
                                  // is open; the weak reference is then null and the answer is
                                  // dropped.
                                  if (auto* block = weak.get())
                                      block->handleMenuResult (result);
                              });
}

void PluginBlockOrganiser::PluginBlock::handleMenuResult (int itemId)
{
    auto* current = getNode();

    switch (itemId)
    {
        // The menu offers this item on every block, so whether the block is deletable goes along
        // with the request.
        case deleteItem:
            // Deletes this block: nothing of it may be touched afterwards.
            organiser.deletePlugin (nodeId, deletable);
            return;

        case bypassItem:
            if (current != nullptr)
            {
                current->setBypassed (! current->isBypassed());

                // Kept with the project: the document remembers it for the node.
                auto tree = childWith (organiser.getTrackTree(), IDs::PluginBlock, IDs::NodeUniqueID, (int) nodeId);
                // The node is toggled even without a document tree; the setting is then just not
                // stored.
                if (tree.isValid())
                    tree.setProperty (IDs::PluginBypass, current->isBypassed(), nullptr);
            }
            updateTooltip();
            repaint();
            break;

        case showEditorItem:     showWindow (PluginWindow::normal); break;
        case showProgramsItem:   showWindow (PluginWindow::programs); break;
        case showParametersItem: showWindow (PluginWindow::generic); break;
        case showDebugItem:      showWindow (PluginWindow::debug); break;

        case dpiAwarenessItem:
            // Only the node's property is flipped here; the menu's tick reads the same property.
            if (current != nullptr)
                current->properties.set (dpiAwareProperty, ! (bool) current->properties[dpiAwareProperty]);
            break;

        case stateTestItem:
            stateSaveLoadTest();
            break;

        default:
            break;
    }
}

// Saves the state, loads it straight back and saves it again, then compares the two byte for byte.
// This runs on the live plug-in, not on a copy. A plug-in that writes something different at each
// save, such as a counter, is reported as not keeping its state even if its settings survived.
void PluginBlockOrganiser::PluginBlock::stateSaveLoadTest()
{
    auto* current = getNode();
    if (current == nullptr)
        return;

    auto* processor = current->getProcessor();
    juce::MemoryBlock saved, reloaded;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    processor->getStateInformation (reloaded);

    // The user asked for a test: the answer is shown either way.
    const auto kept = saved == reloaded;
    juce::AlertWindow::showMessageBoxAsync (kept ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
                                            processor->getName(),
                                            kept ? TRANS ("The plug-in took back its own state.")
                                                 : TRANS ("The plug-in did not take back its own state: its settings may not be saved with the project."));
}

void PluginBlockOrganiser::PluginBlock::showWindow (int kind)
{
    // Nothing happens when the node has left the graph or no window could be had for it.
    if (auto* current = getNode())
        if (auto* window = graph.obtainPluginWindow (current, kind))
            WindowPlacement::bringToFront (*window);
}

//==============================================================================
PluginBlockOrganiser::ConnectorComponent::ConnectorComponent (PluginBlockOrganiser& owner,
                                                              const juce::AudioProcessorGraph::Connection& shown)
    : organiser (owner), connection (shown)
{
    setAlwaysOnTop (true);
    setTooltip (TRANS ("Drag to disconnect"));
}

void PluginBlockOrganiser::ConnectorComponent::setEnds (juce::Point<float> source, juce::Point<float> destination)
{
    // The margin of 4 is half the width of the clickable stroke, and it gives a straight vertical
    // arrow some width. For ends at (10, 20) and (50, 80) the area runs from (6, 16) to (54, 84),
    // and the ends become (4, 4) and (44, 64) inside it.
    const auto area = juce::Rectangle<float> (source, destination).expanded (4.0f).getSmallestIntegerContainer();
    sourceEnd = source - area.getPosition().toFloat();
    destinationEnd = destination - area.getPosition().toFloat();

    // The ends can shift or swap within an unchanged area, where setBounds() would not call
    // resized(); the paths are then rebuilt directly.
    if (area == getBounds())
        resized();
    else
        setBounds (area);
}

void PluginBlockOrganiser::ConnectorComponent::resized()
{
    const auto p1 = sourceEnd, p2 = destinationEnd;

    juce::Path curve;
    curve.startNewSubPath (p1);
    // The control points lie straight below the source and straight above the destination when the
    // arrow runs down, so the curve leaves and arrives vertically. From (4, 4) to (44, 64) they
    // are (4, 23.8) and (44, 43.6).
    curve.cubicTo (p1.x, p1.y + 0.33f * (p2.y - p1.y), p2.x, p1.y + 0.66f * (p2.y - p1.y), p2.x, p2.y);

    hitPath.clear();
    // The clickable path is 8 wide against 2.5 for the drawn one, as the thin line would be hard
    // to hit.
    juce::PathStrokeType (8.0f).createStrokedPath (hitPath, curve);

    linePath.clear();
    juce::PathStrokeType (2.5f).createStrokedPath (linePath, curve);

    juce::Path arrow;
    arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    // The triangle is drawn pointing right around the origin. Swapping x and y in atan2 measures
    // the angle from straight down: an arrow running down gives 0, so the head turns by 90° to
    // point down, and one running right gives 90°, so it is not turned. The head sits midway
    // between the ends.
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi - std::atan2 (p2.x - p1.x, p2.y - p1.y))
                              .translated ((p1 + p2) * 0.5f));
    linePath.addPath (arrow);
    // Even-odd filling would leave a hole where the head overlaps the line.
    linePath.setUsingNonZeroWinding (true);
}

void PluginBlockOrganiser::ConnectorComponent::paint (juce::Graphics& g)
{
    const auto midi = juce::AudioProcessorGraph::midiChannelIndex;
    // One MIDI end is enough to draw the arrow red; audio connections are green.
    const auto isMidi = connection.source.channelIndex == midi || connection.destination.channelIndex == midi;
    g.setColour (juce::Colour (isMidi ? 0xffff0000 : 0xff008000));
    g.fillPath (linePath);
}

bool PluginBlockOrganiser::ConnectorComponent::hitTest (int x, int y)
{
    const auto point = juce::Point<int> (x, y).toFloat();
    // The last 7 pixels at either end do not count as the arrow, so a press there reaches whatever
    // lies beneath it.
    return hitPath.contains (point) && point.getDistanceFrom (sourceEnd) > 7.0f && point.getDistanceFrom (destinationEnd) > 7.0f;
}

void PluginBlockOrganiser::ConnectorComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void PluginBlockOrganiser::ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging || ! e.mouseWasDraggedSinceMouseDown())
        return;

    // Set before the removal: the arrow stays until the change message arrives, and further drag
    // events in between must not remove the connection again.
    dragging = true;

    // The graph's change message then has the editor drop this arrow.
    organiser.getGraph().getAudioTrack().removeConnection (connection);
}
