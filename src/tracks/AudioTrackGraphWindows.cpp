// The plug-in windows a track graph keeps for its nodes: the one file of tracks/ that knows the
// windows of plugin_ui/, which the graph opens, closes with their nodes and reopens after a load.
#include "tracks/AudioTrackGraph.h"

#include "plugin_ui/PluginWindow.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/AudioTrackGraphNodes.h"
#include "tracks/FilterGraphFormat.h"

using track_graph_nodes::dpiAwareProperty;

struct AudioTrackGraph::PluginWindowList
{
    juce::OwnedArray<PluginWindow> windows;
};

void AudioTrackGraph::PluginWindowListDeleter::operator() (PluginWindowList* list) const
{
    delete list;
}

PluginWindow* AudioTrackGraph::obtainPluginWindow (Node::Ptr node, int kind)
{
    if (node == nullptr)
        return nullptr;

    if (pluginWindows == nullptr)
        pluginWindows.reset (new PluginWindowList());

    auto& windows = pluginWindows->windows;

    for (auto* window : windows)
        if (window->getNode() == node.get() && window->getKind() == kind)
            return window;

    auto* processor = node->getProcessor();
    if (processor == nullptr)
        return nullptr;

    // Some plug-ins draw their windows wrongly when the thread is aware of each monitor's
    // scale; they open unaware unless asked (a no-op off Windows).
    if (! (bool) node->properties[dpiAwareProperty] && ! processor->getName().contains ("Kontakt"))
    {
        const juce::ScopedDPIAwarenessDisabler unaware;
        return windows.add (new PluginWindow (node, kind, getTrackNumber(), windows));
    }

    return windows.add (new PluginWindow (node, kind, getTrackNumber(), windows));
}

int AudioTrackGraph::getNumPluginWindows() const noexcept
{
    return pluginWindows != nullptr ? pluginWindows->windows.size() : 0;
}

PluginWindow* AudioTrackGraph::getPluginWindow (int index) const noexcept
{
    return pluginWindows != nullptr ? pluginWindows->windows[index] : nullptr;
}

void AudioTrackGraph::deletePluginWindows()
{
    if (pluginWindows != nullptr)
        pluginWindows->windows.clear();
}

void AudioTrackGraph::deleteWindowsOfVanishedNodes()
{
    if (pluginWindows == nullptr)
        return;

    auto& windows = pluginWindows->windows;

    // A node replaced by a load under the same id counts as gone: its window shows the old one.
    for (int i = windows.size(); --i >= 0;)
        if (track.getNodeForId (windows.getUnchecked (i)->getNode()->nodeID) != windows.getUnchecked (i)->getNode())
            windows.remove (i);
}

void AudioTrackGraph::reopenMarkedWindows()
{
    // Without a display there is nowhere to show them; the marks stay for the next save.
    if (! isDisplayAvailable())
        return;

    for (auto* node : track.getNodes())
        for (int kind = 0; kind < FilterGraphFormat::numWindowKinds; ++kind)
            if ((bool) node->properties[PluginWindow::openPropertyName (kind)])
                obtainPluginWindow (node, kind);
}
