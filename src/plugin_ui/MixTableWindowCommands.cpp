// The mixer window's commands: the selected track's graph file, double-precision rendering and
// the plug-in windows. They answer their keys while the window has the focus.
#include "plugin_ui/MixTableWindow.h"

#include "app/AppServices.h"
#include "tracks/AudioTrackGraph.h"

#include <limits>

namespace
{
    // NEEDS_TRANS only marks the texts, so they are stored untranslated and getCommandInfo passes
    // them through TRANS on each query. A key of 0 stands for no shortcut.
    struct MixerCommandRow
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        int key;
        juce::ModifierKeys modifiers;
    };

    constexpr auto commandKey = juce::ModifierKeys::commandModifier;

    // Both getAllCommands and getCommandInfo read this table, so a command needs a row here as
    // well as a case in perform. The lookup stops at the first matching id, so an id belongs here
    // once.
    const MixerCommandRow mixerCommandTable[] = {
        { MixTableWindow::newGraph, NEEDS_TRANS ("New"), NEEDS_TRANS ("Creates a new filter graph file"), 'n', commandKey },
        { MixTableWindow::openGraph, NEEDS_TRANS ("Open..."), NEEDS_TRANS ("Opens a filter graph file"), 'o', commandKey },
        { MixTableWindow::saveGraph, NEEDS_TRANS ("Save"), NEEDS_TRANS ("Saves the current graph to a file"), 's', commandKey },
        { MixTableWindow::saveGraphAs, NEEDS_TRANS ("Save As..."), NEEDS_TRANS ("Saves a copy of the current graph to a file"), 's',
          juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier) },
        { MixTableWindow::toggleDoublePrecision, NEEDS_TRANS ("Double floating point precision rendering"), "", 0, {} },
        { MixTableWindow::showAbout, NEEDS_TRANS ("About..."), "", 0, {} },
        { MixTableWindow::allWindowsForward, NEEDS_TRANS ("All Windows Forward"), NEEDS_TRANS ("Bring all plug-in windows forward"), 'w', commandKey },
    };
}

bool MixTableWindow::usesDoublePrecision()
{
    auto* settings = AppServices::userSettings();
    // Read as a number of its own: the framework's reading of a number wraps past the int range.
    return settings != nullptr
        && settings->getIntValueWithin ("doublePrecisionProcessing", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0) != 0;
}

// Commands this window does not list are looked for in the nearest parent component that is a
// command target.
juce::ApplicationCommandTarget* MixTableWindow::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MixTableWindow::getAllCommands (juce::Array<juce::CommandID>& commandIds)
{
    for (const auto& row : mixerCommandTable)
        commandIds.add (row.id);
}

void MixTableWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& row : mixerCommandTable)
    {
        if (row.id != commandID)
            continue;

        // The tick is worked out anew at each query, and no other command here can carry one.
        const auto ticked = commandID == toggleDoublePrecision && usesDoublePrecision();
        result.setInfo (TRANS (row.name), TRANS (row.description), "General", ticked ? juce::ApplicationCommandInfo::isTicked : 0);

        if (row.key != 0)
            result.addDefaultKeypress (row.key, row.modifiers);
        return;
    }
}

bool MixTableWindow::perform (const InvocationInfo& info)
{
    // May be null, so the save commands test it; new and open fetch the strip again in their own
    // methods.
    auto* strip = getSelectedStrip();

    switch (info.commandID)
    {
        case newGraph:
            newGraphForSelectedTrack();
            return true;

        case openGraph:
            openGraphForSelectedTrack();
            return true;

        case saveGraph:
            if (strip != nullptr)
                strip->getGraph().saveAsync (true, true, nullptr);
            // Handled even without a strip: false would say that the window does not perform the
            // command at all.
            return true;

        case saveGraphAs:
            // The empty file has the document ask the user for one; the three flags warn before an
            // existing file is overwritten, allow that question and report a failed save.
            if (strip != nullptr)
                strip->getGraph().saveAsAsync ({}, true, true, true, nullptr);
            return true;

        case toggleDoublePrecision:
            if (auto* settings = AppServices::userSettings())
            {
                settings->setValue ("doublePrecisionProcessing", ! usesDoublePrecision());
                // Has to follow setValue: it causes the command to be queried again, and the tick
                // is read from the stored setting.
                commands.commandStatusChanged();
            }
            return true;

        case showAbout:
            return true;

        case allWindowsForward:
        {
            auto& desktop = juce::Desktop::getInstance();
            // Stacks the other desktop windows directly behind this one, so that they come up
            // together while the mixer stays in front.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* component = desktop.getComponent (i); component != nullptr && component != this)
                    component->toBehind (this);
            return true;
        }

        default:
            return false;
    }
}

namespace
{
    /** Runs `then` on the graph once the question about its unsaved changes is answered, unless
        the user cancelled or the graph went meanwhile. */
    void afterUnsavedChangesAnswered (AudioTrackGraph& graph, std::function<void (AudioTrackGraph&)> then)
    {
        juce::WeakReference<AudioTrackGraph> weak (&graph);
        // The call can return before the user answers. The callback therefore owns `then` and
        // holds only a weak reference, which turns null once the graph is deleted.
        graph.saveIfNeededAndUserAgreesAsync ([weak, then = std::move (then)] (juce::FileBasedDocument::SaveResult result)
        {
            if (weak != nullptr && result != juce::FileBasedDocument::userCancelledSave)
                then (*weak);
        });
    }
}

// The graph is fixed when the command runs: selecting another track while the question is open
// does not redirect the action.
void MixTableWindow::newGraphForSelectedTrack()
{
    // The track starts again from the default chain, without a file.
    if (auto* strip = getSelectedStrip())
        afterUnsavedChangesAnswered (strip->getGraph(), [] (AudioTrackGraph& graph) { graph.addDefaultChain(); });
}

void MixTableWindow::openGraphForSelectedTrack()
{
    // A file that fails to load is reported by the graph and changes nothing.
    if (auto* strip = getSelectedStrip())
        afterUnsavedChangesAnswered (strip->getGraph(), [] (AudioTrackGraph& graph) { graph.loadFromUserSpecifiedFileAsync (true, nullptr); });
}
