/*
 * Takes the input the way a file opened from the File menu goes: written to the scratch folder,
 * loaded into the hub's document, then shown by a view. Afterwards it compares three things that
 * must agree: the view's choices, the launch settings it gives and the texts the document holds.
 * The hub and the view are shared by every input of the process.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/ScribtoneApp.h"
#include "automata/AutomataSettingsFile.h"
#include "automata/AutomataSettingsView.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"

int fuzzing::fuzzAutomataOpen (const uint8_t* data, size_t size)
{
    // Opened from the File menu: into the document, then the automata window's view.
    auto& hub = *ScribtoneApp::getAudioMediator();
    // Made on the first input rather than at program start, because a component needs the services
    // initialise() sets up.
    static AutomataSettingsView view;
    // A static initialiser runs once, so the callback is attached once although this function runs
    // for each input.
    static const bool wired = [&hub]
    {
        view.onSettingChanged = [&hub] (const juce::String& name, const juce::var& value) { hub.setAutomataSetting (name, value); };
        return true;
    }();
    juce::ignoreUnused (wired);

    juce::ValueTree loaded;
    const auto opened = loadAutomataSettingsFile (writeInput (data, size, "input.azebxml"), hub, loaded);

    if (opened.failed())
    {
        check (opened.getErrorMessage().isNotEmpty(), "a refused automata settings file gives no message");
        return 0;
    }

    view.loadFromTree (loaded);
    // Delivered before the comparisons, so that a change to the document that waits for a message
    // is seen by them.
    pumpMessages();

    // What the window shows is what a launch uses.
    const auto launch = view.getLaunchSettings();
    // Both sides are yes or no: id 2 must go with a subtracting launch, and another id, or no
    // selection (0), with one that does not subtract.
    check (AutomataChoices::subtracts (launch.generation.operationType) == (view.operationChoice.getSelectedId() == 2),
           "the operation shown is not the one the launch uses");
    check (launch.finite == (view.suiteTypeChoice.getSelectedId() == 1), "the suite type shown is not the one the launch uses");
    check (launch.constantTiming == (view.timeDistributionChoice.getSelectedId() == 1),
           "the time distribution shown is not the one the launch uses");

    // The document keeps each choice's text as the file gave it.
    const auto document = hub.getAutomataSettingsTree();
    // Compared as text, so a property the file leaves out equals an empty one.
    for (const auto& name : { IDs::OperationType, IDs::SuiteType, IDs::TimeDistributionType })
        if (document[name].toString() != loaded[name].toString())
            fail ("the document's \"" + name.toString() + "\" became \"" + document[name].toString() + "\", the file has \""
                  + loaded[name].toString() + "\"");

    return 0;
}
