// The chain editor of a track strip: its row of blocks follows the graph, and adding, deleting,
// reordering and bypassing plug-ins there change what the track plays (the connections and the
// sound are checked, not only the blocks).
#include "plugin_ui/PluginUiTestSupport.h"
#include "document/ProjectFile.h"
#include "canvas/SyntheticMouse.h"
#include "plugin_ui/PluginChainLayout.h"
#include "plugin_ui/PluginWindow.h"
#include "support/ExpectedAssertion.h"

using namespace plugin_ui_testing;
using graph_testing::chainLinks;
using graph_testing::links;

namespace
{
// A mixer whose chain editors have been waited for and laid out, with helpers to add a test
// plug-in, read the signal order and the document's trees, and play mouse events into the blocks.
// Blocks, connections and trees are all found by node id.
struct ChainEditor : MixerFixture
{
    ChainEditor()
    {
        // A constructor cannot use ASSERT, so the outcome is kept and each test asserts it before
        // touching a chain.
        chainsReady = waitForChains();
        layOut();
    }

    /** Adds ParamZoo, held in this process, to a track at the given level. */
    juce::uint32 addZoo (int track, float level = 0.5f)
    {
        auto zoo = std::make_unique<ZooInstance>();
        zoo->parameter ("Level").setValueNotifyingHost (level);
        // Counted before the addition: the row has one block per node, so one more block than this
        // means the new plug-in has arrived.
        const auto before = graph (track).getAudioTrack().getNumNodes();
        graph (track).addPluginInstance (std::move (zoo), {}, { 0.5, 0.5 });
        // EXPECT rather than ASSERT, because the function returns a value.
        EXPECT_TRUE (waitForBlocks (track, before + 1));
        pumpMessages (20);
        // A new plug-in is wired just before the output, so its id is the last but one: index 3 in
        // input, gain, pan, new, output.
        return (juce::uint32) graph (track).getChainOrder()[graph (track).getChainOrder().size() - 2];
    }

    std::vector<int> order (int track) { return graph_testing::chainOrder (graph (track)); }

    // The address is name, track, node and parameter; -1 as the parameter asks for the block's own
    // tree instead of one of its parameters' trees.
    juce::ValueTree blockTree (int track, juce::uint32 nodeId)
    {
        return hub.getParameterTree ({ {}, track, (int) nodeId, -1 });
    }

    // Counts only the children that are plug-in blocks, so that a block tree doubled or left
    // behind shows up as a wrong number.
    int blockTreeCount (int track)
    {
        int count = 0;
        for (const auto& child : hub.getTrackTree (track))
            count += child.hasType (IDs::PluginBlock) ? 1 : 0;
        return count;
    }

    // Both positions are in the component's own coordinates. `dragged` tells a drag from a click,
    // and `clicks` is 2 for a double click.
    static juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> pressedAt,
                                        bool dragged, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, pressedAt, now, clicks, dragged };
    }

    /** Drags a block along its row to `left` (its new left edge) and drops it there. */
    void dragBlock (int track, juce::uint32 nodeId, int left)
    {
        auto& row = chain (track);
        auto* block = row.findBlock (nodeId);
        // Leaves only this helper: the test that called it goes on, and its own checks then fail.
        ASSERT_NE (block, nullptr);

        // The events are made in code, with no mouse button down: the framework's drag container
        // refuses to start a drag of its own and says so; the moves and the drop below stand in
        // for the ones it would deliver.
        const ScopedExpectedAssertion noButtonDown ("juce_DragAndDropContainer.cpp:603"), noDragStarted ("juce_DragAndDropContainer.cpp:429");

        // Where the block is held, 20 pixels from its left edge. The drop below adds the same 20,
        // so that a `left` of 230 puts the pointer at 250 and the block's edge at 230.
        const juce::Point<float> grab (20.0f, 20.0f);
        block->mouseDown (mouseEvent (*block, grab, grab, false, juce::ModifierKeys::leftButtonModifier));
        block->mouseDrag (mouseEvent (*block, grab + juce::Point<float> (30.0f, 0.0f), grab, true, juce::ModifierKeys::leftButtonModifier));

        const juce::DragAndDropTarget::SourceDetails details (PluginBlockOrganiser::dragDescription, block, { left + 20, 20 });
        // The row gets the move before the drop and the block its mouse-up last, in the order of a
        // real drag.
        row.itemDragMove (details);
        row.itemDropped (details);
        block->mouseUp (mouseEvent (*block, grab, grab, true));
        pumpMessages (30);
    }

    bool chainsReady = false;
};
} // namespace

TEST_F (ChainEditor, TheDefaultRowShowsTheChainInSignalOrderWithOneTreePerNode)
{
    // The names, widths and node ids below are those of a default chain with the gain and pan
    // plug-ins.
    SKIP_WITHOUT_FACTORY_PLUGINS();
    ASSERT_TRUE (chainsReady);

    for (int track : { 0, 1 })
    {
        EXPECT_EQ (rowNames (track), juce::StringArray ({ "Audio Input", "GainPlugin", "PanPlugin", "Audio Output" }));
        EXPECT_EQ (chain (track).getRowOrder(), graph (track).getChainOrder());

        std::vector<int> widths;
        for (int i = 0; i < chain (track).getNumBlocks(); ++i)
            widths.push_back (finalBounds (*chain (track).getBlock (i)).getWidth());
        // The input and output are narrow strips of 30 pixels; plug-ins get 200 when there is
        // room.
        EXPECT_EQ (widths, std::vector<int> ({ 30, 200, 200, 30 }));

        EXPECT_EQ (blockTreeCount (track), 4);
        // Node 3 is the gain in the default chain of each track.
        const auto gain = blockTree (track, 3);
        EXPECT_EQ (gain.getProperty (IDs::PluginType).toString(), "GainPlugin");
        EXPECT_FALSE ((bool) gain.getProperty (IDs::PluginBypass));
        // The last number is now a parameter index, so this is the tree of the gain's first
        // parameter.
        auto parameter = hub.getParameterTree ({ {}, track, 3, 0 });
        EXPECT_EQ (parameter.getProperty (IDs::PluginParamName).toString(), "Gain");
        EXPECT_EQ (parameter.getProperty (IDs::Interpolation).toString(), "linear");
        EXPECT_EQ ((int) parameter.getProperty (IDs::PluginParamIsEditableByCurve), 1);
        EXPECT_EQ ((int) parameter.getProperty (IDs::PluginParamCurveIsVisible), 1);
    }

    // Four blocks in a line have three gaps, and each gap carries two connections.
    EXPECT_EQ (chain (0).getNumConnectors(), 6) << "one arrow per connection";
}

TEST_F (ChainEditor, APlugInChosenFromTheMenuIsWiredBeforeTheOutputAndHeard)
{
    ASSERT_TRUE (chainsReady);
    const auto before = order (1);

    // Item 1 is the first built-in plug-in after the input, gain and output: the reverb.
    chain (1).pluginMenuItemChosen (1, { 300, 20 });
    // The block appears some time after the choice, so nothing is read before the row has grown.
    ASSERT_TRUE (waitForBlocks (1, (int) before.size() + 1));

    auto expected = before;
    // With 4 nodes before there are 5 now: the output has moved to index 4 and the reverb took
    // index 3.
    const auto reverbId = (int) graph (1).getChainOrder()[(int) before.size() - 1];
    expected.insert (expected.end() - 1, reverbId);
    EXPECT_EQ (order (1), expected);
    // Compares the real connections with those of a straight chain. A leftover link from the old
    // last plug-in past the reverb to the output would fail here, though the order looks right.
    EXPECT_EQ (links (graph (1)), chainLinks (expected));
    EXPECT_EQ (rowNames (1)[rowNames (1).size() - 2], "Reverb");
    // 300 is the x of the menu choice in pixels, divided here by the row's width.
    EXPECT_NEAR (graph (1).getNodePosition (reverbId).x, 300.0 / chain (1).getWidth(), 1.0e-9) << "kept as a fraction";

    // The sound goes through it.
    const auto zooId = addZoo (1, 0.5f);
    TrackRender render (graph (1).getAudioTrack());
    // The reverb changes the level, so only silence is ruled out.
    EXPECT_GT (render.peaks().first, 0.0f);
    EXPECT_EQ (links (graph (1)), chainLinks (order (1)));
    // Added later, the ParamZoo now stands between the reverb and the output.
    EXPECT_EQ (rowNames (1)[rowNames (1).size() - 2], "ParamZoo");
    EXPECT_NE (chain (1).findBlock (zooId), nullptr);
}

TEST_F (ChainEditor, DeletingAPlugInJoinsItsNeighboursAndKeepsTheSound)
{
    ASSERT_TRUE (chainsReady);
    const auto zoo = addZoo (0, 0.5f);
    TrackRender render (graph (0).getAudioTrack());
    // The track alone peaks at 0.25; a ParamZoo at level 0.5 halves that to 0.125. The other tests
    // here use the same numbers.
    EXPECT_NEAR (render.peaks().first, 0.125f, 1.0e-4f);

    auto expected = order (0);
    // The id was read from this same chain, so the search finds it; erasing at end() would be
    // undefined.
    expected.erase (std::find (expected.begin(), expected.end(), (int) zoo));

    chain (0).findBlock (zoo)->handleMenuResult (1);   // "Delete this filter"
    pumpMessages (30);

    EXPECT_EQ (order (0), expected);
    EXPECT_EQ (links (graph (0)), chainLinks (expected));
    EXPECT_EQ (chain (0).findBlock (zoo), nullptr);
    EXPECT_FALSE (blockTree (0, zoo).isValid()) << "its tree goes with it";
    // The same render is used before and after, so it hears the change in the running graph.
    EXPECT_NEAR (render.peaks().first, 0.25f, 1.0e-4f) << "the track is not silent";
}

TEST_F (ChainEditor, ADeletionIsUndoneWithThePlugInsStatePlaceAndTreeAndRedoneAgain)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    ASSERT_TRUE (chainsReady);
    // Input, gain, pan and output: the copy is the reference for each undo.
    const auto chainBefore = order (0);
    const auto gainId = (juce::uint32) chainBefore[1];   // between the input and the pan
    // Looks the node up by id on every call. Deleting and undoing make a new node with the old id,
    // so a pointer kept from before would dangle.
    const auto node = [this, gainId] { return graph (0).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID (gainId)); };
    ASSERT_EQ (node()->getProcessor()->getName(), "GainPlugin");

    // Its setting as heard, its bypass and a curve drawn for its parameter.
    auto* gain = graph_testing::findParameter (*node()->getProcessor(), "Gain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (0.3f);
    // Read back instead of assuming 0.3, since the restored value is compared exactly. `gain`
    // itself must not be used once the plug-in has been deleted.
    const auto gainValue = gain->getValue();
    TrackRender render (graph (0).getAudioTrack());
    // Taken before the bypass below, to compare with the sound at the very end.
    const auto heard = render.peaks();
    chain (0).findBlock (gainId)->handleMenuResult (3);   // "Toggle Bypass"
    const PluginParamAddress curve { "Gain curve", 0, (int) gainId, gain->getParameterIndex() };
    hub.setParameterCurveState (curve, 0.3f, true, true, 1);
    // The tree's parameter values as a save takes them: a block made again takes them anew.
    mixer->storeParameterValues (hub);
    // The tree as text lets one comparison cover every property and child. The next check makes
    // sure that the curve is in it.
    const auto treeBefore = blockTree (0, gainId).toXmlString();
    ASSERT_TRUE (treeBefore.contains ("PluginParamCurvePoints"));

    // True when the node, its block and its tree are all gone and the pan follows the input
    // directly.
    const auto deleted = [&]
    {
        return node() == nullptr && chain (0).findBlock (gainId) == nullptr && ! blockTree (0, gainId).isValid()
            && order (0) == std::vector<int> ({ chainBefore[0], chainBefore[2], chainBefore[3] });
    };
    // The null checks come first in the condition: while the undo is still under way the node or
    // block may be missing, and the later terms dereference them.
    const auto restored = [&]
    {
        auto* block = chain (0).findBlock (gainId);
        return node() != nullptr && block != nullptr && order (0) == chainBefore && chain (0).getRowOrder() == graph (0).getChainOrder()
            && links (graph (0)) == chainLinks (chainBefore) && block->isNodeBypassed() && blockTree (0, gainId).toXmlString() == treeBefore
            && graph_testing::findParameter (*node()->getProcessor(), "Gain")->getValue() == gainValue;
    };

    chain (0).findBlock (gainId)->handleMenuResult (1);   // "Delete this filter"
    // Checked without pumping messages: the deletion has to be complete when the menu call
    // returns. The undos and redos below may take a while.
    EXPECT_TRUE (deleted());
    ASSERT_TRUE (hub.getUndoManager().canUndo());

    // Undo (Ctrl+Z, Edit > Undo) and redo, twice: each brings the same plug-in back where it was,
    // or takes it away again.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (hub.getUndoManager().undo()) << round;
        EXPECT_TRUE (graph_testing::pumpUntil (restored)) << round << ": " << blockTree (0, gainId).toXmlString();

        ASSERT_TRUE (hub.getUndoManager().redo()) << round;
        EXPECT_TRUE (graph_testing::pumpUntil (deleted)) << round;
    }

    // Back once more and bypassed no longer: the plug-in made again is heard as the old one was.
    ASSERT_TRUE (hub.getUndoManager().undo());
    ASSERT_TRUE (graph_testing::pumpUntil (restored));
    // The plug-in comes back bypassed, as it was when deleted, so this toggle switches it on.
    chain (0).findBlock (gainId)->handleMenuResult (3);
    const auto heardAgain = render.peaks();
    EXPECT_NEAR (heardAgain.first, heard.first, 1.0e-5f);
    EXPECT_NEAR (heardAgain.second, heard.second, 1.0e-5f);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (ChainEditor, TheInputAndOutputCannotBeDeleted)
{
    // The refusal is shown in an alert window, which needs a display.
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    const auto before = links (graph (0));

    // Block 0 is the input. Choosing deletion from its menu has to leave the connections and the
    // row as they were.
    chain (0).getBlock (0)->handleMenuResult (1);
    pumpMessages (30);

    EXPECT_NE (findAlert ("Oops!"), nullptr);
    EXPECT_EQ (links (graph (0)), before);
    EXPECT_EQ (chain (0).getRowOrder(), graph (0).getChainOrder());
    // Closes the alert so that no modal window is left for the next test.
    dismissAlerts();
}

TEST_F (ChainEditor, BypassIsDrawnHeardAndKeptInTheDocument)
{
    ASSERT_TRUE (chainsReady);
    const auto zoo = addZoo (0, 0.5f);
    auto* block = chain (0).findBlock (zoo);
    TrackRender render (graph (0).getAudioTrack());

    // Takes one pixel near the left rim at half height.
    const auto innerPixel = [block]
    {
        return block->createComponentSnapshot ({ 0, 0, block->getWidth(), block->getHeight() }).getPixelAt (3, block->getHeight() / 2);
    };
    // How the block looks as a whole: the mean brightness inside its outline, and its darkest
    // pixel there, which is its name's.
    const auto look = [block]
    {
        // Six pixels are left out on each side to keep the outline from counting.
        const auto image = block->createComponentSnapshot ({ 0, 0, block->getWidth(), block->getHeight() });
        float sum = 0.0f, darkest = 1.0f;
        int count = 0;
        for (int y = 6; y < image.getHeight() - 6; ++y)
            for (int x = 6; x < image.getWidth() - 6; ++x)
            {
                const auto brightness = image.getPixelAt (x, y).getBrightness();
                sum += brightness;
                darkest = juce::jmin (darkest, brightness);
                ++count;
            }
        // An image of 12 pixels or less in either direction has no inner pixels; the divisor of at
        // least 1 then gives a mean of 0.
        return std::pair<float, float> { sum / (float) juce::jmax (1, count), darkest };
    };
    // Both are measured before the bypass and serve as the reference for it and for the way back.
    const auto normalPixel = innerPixel();
    const auto normalLook = look();

    block->handleMenuResult (3);   // "Toggle Bypass"
    EXPECT_TRUE (block->isNodeBypassed());
    EXPECT_GT (innerPixel().getBrightness(), normalPixel.getBrightness() + 0.05f) << "drawn lighter";
    EXPECT_GT (look().first, normalLook.first + 0.05f) << "lighter as a whole, not only at the rim";
    EXPECT_GT (look().second, normalLook.second + 0.3f) << "its name greyed";
    // Back to the 0.25 of the track without the plug-in; silence would mean that the bypass cuts
    // the signal.
    EXPECT_NEAR (render.peaks().first, 0.25f, 1.0e-4f) << "the plug-in is left out";
    EXPECT_TRUE ((bool) blockTree (0, zoo).getProperty (IDs::PluginBypass));
    EXPECT_EQ (block->getTooltip(), "ParamZoo (bypassed)");

    block->handleMenuResult (3);
    EXPECT_FALSE (block->isNodeBypassed());
    // Exact equality is meant: the block must be drawn just as before, and equal images give equal
    // sums.
    EXPECT_EQ (innerPixel(), normalPixel);
    EXPECT_EQ (look(), normalLook);
    EXPECT_NEAR (render.peaks().first, 0.125f, 1.0e-4f);
    EXPECT_FALSE ((bool) blockTree (0, zoo).getProperty (IDs::PluginBypass));
}

TEST (PluginChainLayoutNames, ANameTooWideForANarrowTallBlockRunsUpIt)
{
    // The name turns only when the block is taller than wide and the longest word exceeds the
    // width less 4: at 30 pixels a word of 26 fits and one of 27 does not.
    struct Case { int width, height, longestWord; bool along; };
    const Case cases[] = {
        { 30, 180, 46, true },     // "Output" in the audio output's block
        { 30, 180, 27, true },     // more than the block less 2 pixels at each side
        { 30, 180, 26, false },    // fits across
        { 200, 180, 80, false },   // a plug-in's block
        { 30, 20, 46, false },     // wider than tall: across, cut
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginChainLayout::nameRunsAlongTheHeight (c.width, c.height, c.longestWord), c.along)
            << c.width << "x" << c.height << ", word " << c.longestWord;
}

TEST_F (ChainEditor, DraggingABlockAlongTheRowRewiresTheChain)
{
    ASSERT_TRUE (chainsReady);
    const auto first = addZoo (0, 0.5f);
    const auto second = addZoo (0, 0.5f);
    auto before = order (0);
    // The chain ends with first, second, output, so the first is third from the end.
    ASSERT_EQ (before[before.size() - 3], (int) first);

    // The second dragged to the left edge of the first takes its place.
    dragBlock (0, second, finalBounds (*chain (0).findBlock (first)).getX());

    auto expected = before;
    // Only the two plug-ins change places; the output stays last.
    std::iter_swap (expected.end() - 3, expected.end() - 2);
    EXPECT_EQ (order (0), expected);
    EXPECT_EQ (chain (0).getRowOrder(), graph (0).getChainOrder());
    EXPECT_EQ (links (graph (0)), chainLinks (expected)) << "the audio follows the row";
    // A new order has to be saved, so it marks the graph as changed.
    EXPECT_TRUE (graph (0).hasChangedSinceSaved());

    TrackRender render (graph (0).getAudioTrack());
    // Two levels of 0.5 give 0.25 * 0.5 * 0.5 = 0.0625. A plug-in lost from the path would give
    // 0.125, and a broken link silence.
    EXPECT_NEAR (render.peaks().first, 0.0625f, 1.0e-4f);
}

TEST_F (ChainEditor, TheInputOutputAndGainStayInPlaceWhenDragged)
{
    SKIP_WITHOUT_FACTORY_PLUGINS();
    ASSERT_TRUE (chainsReady);
    // Gives the gain one more plug-in that it could be dragged past.
    addZoo (0);
    const auto before = order (0);

    dragBlock (0, 3, 600);   // the gain
    EXPECT_EQ (order (0), before);

    using PluginChainLayout::RowItem;
    // Each item is a node id and a width: 1 is the input, 2 the output and 3 the gain.
    const std::vector<RowItem> row { { 1, 30 }, { 3, 200 }, { 4, 200 }, { 5, 200 }, { 2, 30 } };
    // Whatever is dragged, the row must keep its number of items.
    for (int id : { 1, 2, 3 })
        EXPECT_EQ (PluginChainLayout::reorderForDrag (row, id, 500, 700, 1200).size(), row.size());
    // The input stays first even when dropped far to the right.
    EXPECT_EQ (PluginChainLayout::reorderForDrag (row, 1, 500, 530, 1200)[0].nodeId, 1);
}

TEST_F (ChainEditor, ABlockDroppedOutsideAnyTargetIsDeletedLikeFromItsMenu)
{
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    // The mixer is shown at a known place because the test moves the real pointer to screen
    // positions.
    mixer->setVisible (true);
    mixer->setTopLeftPosition (0, 0);
    pumpMessages (50);

    const auto zoo = addZoo (0);
    auto* block = chain (0).findBlock (zoo);
    const juce::DragAndDropTarget::SourceDetails details (PluginBlockOrganiser::dragDescription, block, { 10, 10 });

    // Let go over the row: kept.
    juce::Desktop::setMousePosition (chain (0).getScreenBounds().getCentre());
    // Both halves send the exit and then the end of the drag without a drop; the pointer has been
    // put over the row here and away from it below.
    chain (0).dragOperationStarted (details);
    chain (0).itemDragExit (details);
    chain (0).dragOperationEnded (details);
    // The block has to survive this half, as `details` refers to it again in the next.
    EXPECT_NE (chain (0).findBlock (zoo), nullptr);

    // Let go away from any target: deleted, and its neighbours joined.
    juce::Desktop::setMousePosition ({ 1250, 1000 });
    chain (0).dragOperationStarted (details);
    chain (0).itemDragMove (details);
    chain (0).itemDragExit (details);
    chain (0).dragOperationEnded (details);
    // From here on `block` must not be used: only the id is looked up.
    pumpMessages (30);

    EXPECT_EQ (chain (0).findBlock (zoo), nullptr);
    EXPECT_EQ (links (graph (0)), chainLinks (order (0)));
}

TEST_F (ChainEditor, SixteenPlugInsOnOneStripAllStayInReach)
{
    ASSERT_TRUE (chainsReady);
    // All are added without waiting in between; the wait below is for the full count.
    for (int i = 0; i < 16; ++i)
        graph (0).addPluginInstance (std::make_unique<ZooInstance>(), {}, { 0.5, 0.5 });

    const auto count = graph_testing::defaultChainLength() + 16;
    ASSERT_TRUE (waitForBlocks (0, count));
    EXPECT_EQ (links (graph (0)), chainLinks (order (0)));

    // With the default four blocks the full widths would be 2 * 30 + 18 * 200 = 3660 pixels, more
    // than either row, so the blocks must shrink in both.
    for (int width : { 1400, 400 })
    {
        layOut (width, 400);
        auto& row = chain (0);
        // The right edge of the previous block. Each block has to start exactly there, which rules
        // out gaps and overlaps.
        int right = 0;

        for (int i = 0; i < row.getNumBlocks(); ++i)
        {
            auto* block = row.getBlock (i);
            const auto bounds = finalBounds (*block);
            EXPECT_EQ (bounds.getX(), right) << "side by side, in order";
            // However narrow the row, no block may shrink to nothing.
            EXPECT_GE (bounds.getWidth(), 1);
            EXPECT_TRUE (block->isVisible());
            right = bounds.getRight();
        }

        EXPECT_LE (right, row.getWidth()) << "every block in view at width " << width;
    }

    // Index 5 is one of the sixteen: in the default chain they start at index 3.
    EXPECT_EQ (chain (0).getBlock (5)->getTooltip(), "ParamZoo") << "a narrow block names itself in the tooltip line";
}

TEST_F (ChainEditor, AProjectSavedAndOpenedKeepsOneTreePerNodeWithItsBypass)
{
    ASSERT_TRUE (chainsReady);
    chain (1).pluginMenuItemChosen (1, { 300, 20 });   // the reverb
    ASSERT_TRUE (waitForBlocks (1, graph_testing::defaultChainLength() + 1));
    // The id is kept in the file, so the same number finds the reverb after opening.
    const auto reverb = (juce::uint32) graph (1).getChainOrder()[graph (1).getChainOrder().size() - 2];
    chain (1).findBlock (reverb)->handleMenuResult (3);

    // The folder has to exist before the first save.
    tempFolder.createDirectory();
    const auto file = tempFolder.getChildFile ("bypass.szeb");
    ASSERT_TRUE (ProjectFile::save (hub, mixer.get(), file));

    // Opens and saves twice, since a tree added on each opening would pile up from round to round.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (ProjectFile::open (hub, mixer.get(), file).opened);
        // Lets the blocks of the opened project settle before they are saved again.
        pumpMessages (100);
        ASSERT_TRUE (ProjectFile::save (hub, mixer.get(), file));
    }

    EXPECT_EQ (blockTreeCount (1), graph (1).getAudioTrack().getNumNodes()) << "no tree doubled";
    // Looked up after the last opening; a block pointer from before it could be stale.
    auto* block = chain (1).findBlock (reverb);
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (block->isNodeBypassed());
    EXPECT_EQ (links (graph (1)), chainLinks (order (1)));
}

TEST_F (ChainEditor, ARightClickOnTheRowOrABlockOpensItsMenuBesideThePointer)
{
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    mixer->setVisible (true);
    mixer->setTopLeftPosition (0, 0);
    const auto zoo = addZoo (0);
    // Compared at the end to show that neither menu added or deleted anything.
    const auto nodes = graph (0).getAudioTrack().getNumNodes();

    // A right button held for a moment on a menu's item chooses it when it is let go: the menus
    // open beside the pointer, not under it, so that a held press adds or deletes nothing.
    struct Case { const char* menu; juce::Component* pressed; juce::Point<float> at; };
    const Case cases[] = { { "the plug-ins to add", &chain (0), { 1000.0f, 30.0f } },
                           { "the block's", chain (0).findBlock (zoo), { 60.0f, 30.0f } } };
    for (const auto& c : cases)
    {
        const auto pointer = c.pressed->localPointToGlobal (c.at).roundToInt();
        // The real pointer moves too, so that it and the made-up press agree on the place.
        juce::Desktop::setMousePosition (pointer);
        SyntheticMouse mouse (*c.pressed);
        mouse.press (c.at, juce::ModifierKeys::rightButtonModifier);

        // The menu opens on a later message: waited for, however busy the machine.
        ASSERT_TRUE (graph_testing::pumpUntil (plugin_ui_testing::isPopupMenuShowing)) << c.menu;
        // Index 0 is the frontmost modal component, here the menu just opened.
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menu, nullptr) << c.menu;
        // Just beside the pointer, not on it: the framework may shift it sideways to fit the screen.
        EXPECT_FALSE (menu->getScreenBounds().contains (pointer)) << c.menu << " at " << menu->getScreenBounds().toString();
        // With the check above this leaves a narrow band: outside the menu, but at most two pixels
        // from its edge.
        EXPECT_TRUE (menu->getScreenBounds().expanded (2).contains (pointer)) << c.menu << " at " << menu->getScreenBounds().toString();

        mouse.release (c.at);
        // True only if a menu was still open, so letting the button go did not close it or choose
        // an item.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
    }

    EXPECT_EQ (graph (0).getAudioTrack().getNumNodes(), nodes);
}

TEST_F (ChainEditor, ADoubleClickOpensTheNodesOwnWindow)
{
    ASSERT_TRUE (chainsReady);
    const auto zoo = addZoo (0);
    auto* block = chain (0).findBlock (zoo);
    const juce::Point<float> at (20.0f, 20.0f);

    // The mouse-up of the second click, without a drag, is what opens the window; it is there as
    // soon as the call returns.
    block->mouseUp (mouseEvent (*block, at, at, false, {}, 2));

    ASSERT_EQ (graph (0).getNumPluginWindows(), 1);
    EXPECT_EQ (graph (0).getPluginWindow (0)->getKind(), PluginWindow::normal);
}

TEST_F (ChainEditor, OrderAndSettingsAreKeptWithTheProjectAndARefusedStateLosesNothingElse)
{
    // The plug-ins are created from a description here, unlike addZoo's ready-made instance, so
    // that opening the file can create them again.
    SKIP_WITHOUT_TEST_PLUGINS();
    ASSERT_TRUE (chainsReady);
    const auto zoo = paramZooDescription();
    player.getKnownPluginList().addType (zoo);   // a file may load what the list knows

    const auto length = graph_testing::defaultChainLength();
    chain (1).createPlugin (zoo, { 100, 10 });
    // Waiting after each one settles which is first and which is second.
    ASSERT_TRUE (waitForBlocks (1, length + 1));
    chain (1).createPlugin (zoo, { 100, 10 });
    ASSERT_TRUE (waitForBlocks (1, length + 2));

    // With a default length of 4 the chain is input, gain, pan, first, second, output: indexes 3
    // and 4.
    const auto first = (juce::uint32) order (1)[(size_t) length - 1];
    const auto second = (juce::uint32) order (1)[(size_t) length];
    // Finds the parameter anew on each call, because opening the project replaces the processors.
    const auto level = [this] (juce::uint32 id)
    {
        auto* node = graph (1).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID (id));
        return node != nullptr ? graph_testing::findParameter (*node->getProcessor(), "Level") : nullptr;
    };
    // Two different values, neither of them the starting 1.0, show a swap as well as a loss.
    level (first)->setValueNotifyingHost (0.25f);
    level (second)->setValueNotifyingHost (0.75f);

    // The saved order now differs from the order of creation, so rebuilding the chain by age would
    // be noticed.
    dragBlock (1, second, finalBounds (*chain (1).findBlock (first)).getX());
    const auto reordered = order (1);
    ASSERT_EQ (reordered[(size_t) length - 1], (int) second);

    tempFolder.createDirectory();
    const auto file = tempFolder.getChildFile ("kept.szeb");
    ASSERT_TRUE (ProjectFile::save (hub, mixer.get(), file));
    ASSERT_TRUE (ProjectFile::open (hub, mixer.get(), file).opened);
    pumpMessages (100);

    EXPECT_EQ (order (1), reordered) << "the signal order comes back";
    EXPECT_EQ (chain (1).getRowOrder(), graph (1).getChainOrder());
    EXPECT_FLOAT_EQ (level (second)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (level (first)->getValue(), 0.25f);

    // A state the plug-in refuses: it keeps its own values, and the rest of the track loads.
    auto project = juce::parseXML (file);
    // FILTERGRAPH1 belongs to track 1, and each FILTER carries its node id as uid.
    auto* graphElement = project->getChildByName ("FilterGraphs")->getChildByName ("FILTERGRAPH1");
    // Only the first plug-in's state is replaced. The junk is properly encoded, so it is decoded
    // without trouble and refused by the plug-in itself.
    for (auto* filter : graphElement->getChildWithTagNameIterator ("FILTER"))
        if (filter->getIntAttribute ("uid") == (int) first)
            filter->getChildByName ("STATE")->getFirstChildElement()->setText (juce::MemoryBlock ("JUNKJUNK", 8).toBase64Encoding());
    ASSERT_TRUE (project->writeTo (file));

    ASSERT_TRUE (ProjectFile::open (hub, mixer.get(), file).opened);
    pumpMessages (100);
    // Had the refusal stopped the loading, the order or the second plug-in's level would be wrong.
    EXPECT_EQ (order (1), reordered);
    EXPECT_FLOAT_EQ (level (first)->getValue(), 1.0f) << "the refused state leaves the plug-in as it starts";
    EXPECT_FLOAT_EQ (level (second)->getValue(), 0.75f);
}
