/*
 * Opens the input bytes as a project, saves it, opens that save and saves once more, and demands
 * that both saved files hold the same bytes. An input that is refused must give a message, and an
 * empty one is tried as an emptied document. The mediator and the mixer are fetched, not created
 * here, so an opened project has to replace whatever they held.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "plugin_ui/MixTableWindow.h"

namespace
{
void saveOrFail (AudioMediator& hub, MixTableWindow& mixer, const juce::File& file)
{
    fuzzing::waitForAnalyses();
    fuzzing::check (ProjectFile::save (hub, &mixer, file), "an opened project cannot be saved");
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

int fuzzing::fuzzProjectFile (const uint8_t* data, size_t size)
{
    auto& hub = *ScribtoneApp::getAudioMediator();
    auto& mixer = getMixer();

    if (size == 0)
    {
        // An empty input stands for a new document, as the program starts with.
        hub.removeAllGestures();
        hub.removeAllParamEditors();
        hub.getDocumentTree().removeAllChildren (nullptr);
        hub.getUndoManager().clearUndoHistory();
    }
    else
    {
        const auto opened = ProjectFile::open (hub, &mixer, writeInput (data, size, "input.zebxml"));
        pumpMessages();

        // A refused input is a valid result once it carries a message, so the round trip is left
        // out.
        if (! opened.opened)
        {
            check (opened.error.isNotEmpty(), "a project that does not open gives no message");
            return 0;
        }
    }

    // Saved, opened and saved again, it is the same file.
    const auto first = scratchFile ("first.zebxml");
    const auto second = scratchFile ("second.zebxml");
    saveOrFail (hub, mixer, first);

    const auto reopened = ProjectFile::open (hub, &mixer, first);
    if (! reopened.opened)
        fail ("a saved project does not open again: " + reopened.error + "\n" + first.loadFileAsString());

    pumpMessages();
    saveOrFail (hub, mixer, second);

    // Bytes decide; the text is loaded only to describe the difference.
    if (contentOf (first) != contentOf (second))
        fail ("a saved project opened and saved again changed at " + describeDifference (first.loadFileAsString(), second.loadFileAsString()));

    return 0;
}
