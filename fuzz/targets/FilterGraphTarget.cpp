/*
 * Loads the input into the graph of track 0, then saves, loads and saves again and compares the
 * two files. The graph belongs to the running engine and is reused, so each input loads over what
 * the one before left.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/ScribtoneApp.h"
#include "engine/SoundsPlayer.h"
#include "tracks/AudioTrackGraph.h"

int fuzzing::fuzzFilterGraph (const uint8_t* data, size_t size)
{
    auto* graph = ScribtoneApp::getSoundsPlayer()->getTrackGraph (0);
    check (graph != nullptr && graph->getTrackNumber() == 0, "the engine has no track 0");

    const auto loaded = graph->loadDocument (writeInput (data, size, "input.filtergraph"));
    // Delivered before the result is looked at, so that a refused file leaves no messages waiting
    // for the next input either.
    pumpMessages();

    if (loaded.failed())
    {
        check (loaded.getErrorMessage().isNotEmpty(), "a graph file that does not load gives no message");
        return 0;
    }

    // Saved, loaded and saved again, it is the same file.
    const auto first = scratchFile ("first.filtergraph");
    // The comparison is between two saves, not with the input, which may be written differently
    // and still mean the same graph.
    const auto second = scratchFile ("second.filtergraph");
    check (graph->saveDocument (first).wasOk(), "a loaded graph cannot be saved");

    const auto reloaded = graph->loadDocument (first);
    if (reloaded.failed())
        fail ("a saved graph does not load again: " + reloaded.getErrorMessage() + "\n" + first.loadFileAsString());

    // The messages are delivered as after the first load, so both saves are made at the same
    // stage.
    pumpMessages();
    check (graph->saveDocument (second).wasOk(), "a reloaded graph cannot be saved");

    if (first.loadFileAsString() != second.loadFileAsString())
        fail ("a saved graph loaded and saved again changed at " + describeDifference (first.loadFileAsString(), second.loadFileAsString()));

    return 0;
}
