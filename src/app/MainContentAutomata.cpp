// The automata launch: the settings of the automata window become a new group of gestures.
#include "app/MainContentComponent.h"

#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"

void MainContentComponent::launchAutomata()
{
    // The suite can take up to about a second to compute: it runs beside the message thread, and
    // the gestures are made when it is done. A click while it runs is ignored.
    automataView->generateInBackground ([this] (const AutomataPlan& plan) { makeAutomataGestures (plan); });
}

void MainContentComponent::makeAutomataGestures (const AutomataPlan& plan)
{
    if (! plan.wasOk())
    {
        automataView->showProblem (plan.problem);
        return;
    }

    const auto group = mediator.getFirstFreeGroupNumber();
    const auto sound = mediator.getSelectedSound();
    auto* layer = canvas->getDisplayGestures();

    std::vector<juce::Array<juce::Point<float>>> strokes;
    strokes.reserve (plan.events.size());
    for (const auto& event : plan.events)
        strokes.push_back ({ juce::Point<float> (event.start, event.pitch), juce::Point<float> (event.end, event.pitch) });

    // One undo step, made in one pass: nothing lets the message loop run in between.
    mediator.getUndoManager().beginNewTransaction();
    const auto made = mediator.createGestures (sound, strokes, group);

    for (auto* gesture : made)
    {
        layer->addAndMakeVisible (gesture);
        gesture->updateBounds();
    }

    if (made.empty())
        automataView->showProblem (sound.path.isEmpty() ? TRANS ("No sound is selected: choose a sound in the side bar first, then launch again.")
                                                        : TRANS ("The selected sound cannot be found: choose another sound in the side bar, then launch again."));
}
