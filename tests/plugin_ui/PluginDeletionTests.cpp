// The deletion of a plug-in as a step of the undo history, where what its undo would bring back
// can no longer be had: the plug-in cannot be made again, or its track is gone.
#include "plugin_ui/PluginUiTestSupport.h"
#include "document/DocumentNames.h"
#include "plugin_ui/PluginDeletion.h"

using namespace plugin_ui_testing;

namespace
{
/** Adds the test plug-in held in this process (no file, nothing a graph may load from a file)
    before the output; its node id. */
int addHeldPlugIn (AudioTrackGraph& graph)
{
    graph.addPluginInstance (std::make_unique<ZooInstance>(), {}, { 0.5, 0.5 });
    return graph.getChainOrder()[graph.getChainOrder().size() - 2];
}
} // namespace

TEST (PluginDeletion, AnUndoThatCannotMakeThePlugInAgainSaysWhyAndOneWithoutItsTrackChangesNothing)
{
    graph_testing::PluginFormats formats;
    auto built = std::make_unique<graph_testing::BuiltGraph> (formats.manager, 0, graph_testing::defaultChainLength());
    ASSERT_TRUE (built->ready);
    auto& graph = built->graph;

    const auto held = addHeldPlugIn (graph);
    juce::ValueTree track (IDs::Track);
    track.appendChild (juce::ValueTree (IDs::PluginBlock).setProperty (IDs::NodeUniqueID, held, nullptr), nullptr);

    PluginDeletion deletion (graph, track, held);
    ASSERT_TRUE (deletion.perform());
    const auto chainWithout = graph_testing::chainOrder (graph);
    EXPECT_EQ (track.getNumChildren(), 0);

    // Nothing a file could load: the undo is refused, says why, and leaves the chain as it was.
    EXPECT_FALSE (deletion.undo());
    EXPECT_EQ (built->warnings.size(), 1) << built->warnings.joinIntoString ("\n");
    EXPECT_EQ (graph_testing::chainOrder (graph), chainWithout);
    EXPECT_EQ (graph_testing::links (graph), graph_testing::chainLinks (chainWithout));
    EXPECT_EQ (track.getNumChildren(), 0) << "its tree stays out too";

    // The track goes (a new project) after a deletion: undoing and redoing it find nothing to do.
    PluginDeletion ofAGoneTrack (graph, track, addHeldPlugIn (graph));
    ASSERT_TRUE (ofAGoneTrack.perform());
    built.reset();
    EXPECT_TRUE (ofAGoneTrack.undo());
    EXPECT_TRUE (ofAGoneTrack.perform());
}
