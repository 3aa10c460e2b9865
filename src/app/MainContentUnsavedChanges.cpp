// The main content's unsaved changes: what counts as one, and the question asked before they would be lost.
#include "app/MainContentComponent.h"

#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "plugin_ui/MixTableWindow.h"

juce::String MainContentComponent::documentSnapshot() const
{
    // A block's place in its chain editor's row ("NodeItemID") follows the track's graph, which
    // settles in the row only once the mixer is laid out: the program's doing, not the user's.
    auto document = mediator.getDocumentTree().createCopy();
    for (auto track : document.getChildWithName (IDs::ProjectSettings).getChildWithName (IDs::Tracks))
        for (auto block : track)
            block.removeProperty (IDs::NodeItemID, nullptr);

    return document.toXmlString (juce::XmlElement::TextFormat().singleLine());
}

bool MainContentComponent::hasUnsavedChanges() const
{
    return documentSnapshot() != savedDocument;
}

void MainContentComponent::markDocumentAsSaved()
{
    savedDocument = documentSnapshot();
}

namespace
{
    /** The undo history in brief: any undoable step made, undone or redone changes it. */
    juce::String describeUndoHistory (const juce::UndoManager& undo)
    {
        return juce::String (undo.getUndoDescriptions().size()) + "/" + juce::String (undo.getRedoDescriptions().size())
               + "/" + juce::String (undo.getTimeOfUndoTransaction().toMilliseconds());
    }
}

void MainContentComponent::markDocumentAsSavedOnceChainsAreListed (int attempt)
{
    markDocumentAsSaved();

    // What the regions and the mixer's chains settle into is the program's own doing, not the
    // user's: a change the user makes meanwhile (an undoable step) stops the marking. What the
    // history held before, such as the gestures a New removed, is no such change. A chain that
    // never comes (a plug-in that cannot load) stops it after ten seconds.
    constexpr int pollMs = 50, attempts = 200;
    if (attempt == 0)
        undoHistoryAtMark = describeUndoHistory (mediator.getUndoManager());

    if (attempt >= attempts)
        return;

    juce::Timer::callAfterDelay (attempt == 0 ? 0 : pollMs, [safeThis = juce::Component::SafePointer<MainContentComponent> (this), attempt]
    {
        if (safeThis == nullptr || describeUndoHistory (safeThis->mediator.getUndoManager()) != safeThis->undoHistoryAtMark)
            return;

        if (safeThis->mixerWindow != nullptr && ! safeThis->mixerWindow->areChainsListed())
            safeThis->markDocumentAsSavedOnceChainsAreListed (attempt + 1);
        else
            safeThis->markDocumentAsSaved();
    });
}

void MainContentComponent::askAboutUnsavedChangesThen (std::function<void()> proceed)
{
    if (! hasUnsavedChanges())
    {
        proceed();
        return;
    }

    if (unsavedChangesQuestionOpen)
        return;

    unsavedChangesQuestionOpen = true;

    auto onAnswer = [safeThis = juce::Component::SafePointer<MainContentComponent> (this), proceed] (UnsavedChangesAnswer answer)
    {
        if (safeThis == nullptr)
            return;

        safeThis->unsavedChangesQuestionOpen = false;

        if (answer == UnsavedChangesAnswer::save)
            safeThis->saveCurrentProject (proceed);
        else if (answer == UnsavedChangesAnswer::discard)
            proceed();
    };

    if (dialogs.askAboutUnsavedChanges != nullptr)
    {
        dialogs.askAboutUnsavedChanges (std::move (onAnswer));
        return;
    }

    const auto name = currentProjectFile != juce::File() ? currentProjectFile.getFileName() : TRANS ("The new project");
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (TRANS ("Save the changes?"))
                                      .withMessage (name + "\n" + TRANS ("has changes that are not saved. They are lost unless you save them."))
                                      .withButton (TRANS ("Save"))
                                      .withButton (TRANS ("Discard"))
                                      .withButton (TRANS ("Cancel"))
                                      .withAssociatedComponent (this),
                                  [onAnswer] (int result)
                                  {
                                      // The buttons give 1, 2 and, for the last one and Escape, 0.
                                      onAnswer (result == 1 ? UnsavedChangesAnswer::save
                                              : result == 2 ? UnsavedChangesAnswer::discard
                                                            : UnsavedChangesAnswer::cancel);
                                  });
}
