// The main content's file dialogs and questions: projects opened, saved and saved as, the piece
// exported, automata settings opened and saved, and New Project.
#include "app/MainContentComponent.h"

#include "app/ScribtoneApp.h"
#include "automata/AutomataSettingsFile.h"
#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/WarningBox.h"

namespace
{
    enum ChooserFlags
    {
        openProjectFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,   // 101
        saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting,                                                    // 134
        openSettingsFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::filenameBoxIsReadOnly                                          // 69
    };

    const juce::String projectPattern ("*.zebxml");
    const juce::String automataPattern ("*.azebxml");
    const juce::String audioPatterns ("*.wav;*.aif;*.ogg");

    template <typename ChildType>
    ChildType* findChildOfType (juce::Component& parent, std::function<bool (ChildType&)> matches = nullptr)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ChildType*> (child); found != nullptr && (matches == nullptr || matches (*found)))
                return found;
            if (auto* found = findChildOfType<ChildType> (*child, matches))
                return found;
        }
        return nullptr;
    }

    /** Puts the keyboard where a user of the framework's own file dialog (used where the desktop
        offers none) starts, as a desktop's dialog does: in the name field when saving, so that
        the name is typed at once, in the list when opening, so that it is walked with the arrow
        keys. The dialog opens with no field focused, and its window can take the keyboard only
        once the windowing system shows it, which a busy machine may take long to do: the field
        is given the keyboard when the window comes to the front (shown or raised) and whenever
        the window itself takes the keyboard with none of its fields having it (a window manager
        focusing it). Lives as long as the dialog's window. */
    class FileDialogKeyboard : private juce::ComponentListener,
                               private juce::FocusChangeListener
    {
    public:
        /** For the file dialog that has just entered its modal state, if any. */
        static void attachToTheOpenDialog()
        {
            // A menu that launched the dialog may still be modal above it for a moment.
            for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
                if (auto* dialog = juce::Component::getCurrentlyModalComponent (i))
                    if (auto* browser = findChildOfType<juce::FileBrowserComponent> (*dialog))
                    {
                        new FileDialogKeyboard (*dialog, *browser);
                        return;
                    }
        }

    private:
        FileDialogKeyboard (juce::Component& dialogWindow, juce::FileBrowserComponent& browser)
            : dialog (dialogWindow), target (startingPlace (dialogWindow, browser))
        {
            dialog.addComponentListener (this);
            juce::Desktop::getInstance().addFocusChangeListener (this);
            giveTheKeyboard();
        }

        ~FileDialogKeyboard() override
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);
            dialog.removeComponentListener (this);
        }

        static juce::Component* startingPlace (juce::Component& dialogWindow, juce::FileBrowserComponent& browser)
        {
            if (! browser.isSaveMode())
                return dynamic_cast<juce::Component*> (browser.getDisplayComponent());

            // The name field keeps the Escape key from the dialog's Cancel button, whose shortcut
            // it is: the field passes it on, so that Escape cancels the dialog wherever the focus is.
            auto* cancel = findChildOfType<juce::Button> (dialogWindow, [] (juce::Button& button)
                                                          { return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)); });
            for (auto* child : browser.getChildren())
                if (auto* nameBox = dynamic_cast<juce::TextEditor*> (child))
                {
                    nameBox->onEscapeKey = [safeCancel = juce::Component::SafePointer<juce::Button> (cancel)]
                    {
                        if (safeCancel != nullptr)
                            safeCancel->triggerClick();
                    };
                    return nameBox;
                }
            return nullptr;
        }

        void giveTheKeyboard()
        {
            if (target != nullptr && ! target->hasKeyboardFocus (true))
                target->grabKeyboardFocus();
        }

        void componentBroughtToFront (juce::Component&) override     { giveTheKeyboard(); }
        void globalFocusChanged (juce::Component* focused) override  { if (focused == &dialog) giveTheKeyboard(); }
        void componentBeingDeleted (juce::Component&) override       { delete this; }

        juce::Component& dialog;
        juce::Component::SafePointer<juce::Component> target;
    };

    /** A name the user can see and find again: something before the extension. */
    bool hasUsableName (const juce::File& file)
    {
        // ".zebxml" alone would be a hidden file with no name.
        return file.getFileName().upToLastOccurrenceOf (".", false, false).trim().isNotEmpty();
    }
}

//==============================================================================
// The dialogs, real or the tests' own

void MainContentComponent::warn (const juce::String& title, const juce::String& message)
{
    if (dialogs.warn != nullptr)
        dialogs.warn (title, message);
    else
        showWarningBox (title, message);
}

bool MainContentComponent::isChosenFileThere (const juce::File& chosen, const juce::String& failureTitle)
{
    if (chosen == juce::File())
        return false;

    if (! chosen.existsAsFile())
    {
        warn (failureTitle, TRANS ("There is no such file:") + "\n" + chosen.getFullPathName());
        return false;
    }

    return true;
}

void MainContentComponent::confirm (const juce::String& question, const juce::String& detail, std::function<void (bool)> answer)
{
    if (dialogs.confirm != nullptr)
    {
        dialogs.confirm (question, detail, std::move (answer));
        return;
    }

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, question, detail, {}, {}, nullptr,
                                        juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
}

void MainContentComponent::launchFileChooser (const juce::String& title, const juce::File& startFolder, int flags,
                                              const juce::WildcardFileFilter& filter,
                                              std::function<void (const juce::File&)> resultFunction)
{
    // The filter's patterns are the dialog's: its description is its only other content.
    const auto patterns = filter.getDescription().fromFirstOccurrenceOf ("(", false, false)
                                                 .upToLastOccurrenceOf (")", false, false).trim();

    if (dialogs.chooseFile != nullptr)
    {
        dialogs.chooseFile (title, startFolder, flags, patterns, std::move (resultFunction));
        return;
    }

    // Desktop platforms grant at once; a refusal opens nothing.
    juce::RuntimePermissions::request (juce::RuntimePermissions::readExternalStorage,
        [this, title, startFolder, flags, patterns, resultFunction] (bool granted)
        {
            if (! granted)
                return;

            // A window of its own, like a native dialog: inside the content, the dialog's keys
            // would reach the content's key mappings (Return would rewind the transport instead
            // of choosing the file).
            fileChooser = std::make_unique<juce::FileChooser> (title, startFolder, patterns, true, false, nullptr);
            fileChooser->launchAsync (flags, [this, resultFunction] (const juce::FileChooser& chooser)
            {
                const auto result = chooser.getResult();
                resultFunction (result);
                // The result function may have started another dialog; only this one goes.
                if (fileChooser.get() == &chooser)
                    fileChooser.reset();
            });
            FileDialogKeyboard::attachToTheOpenDialog();
        });
}

void MainContentComponent::showProjectNameInTitle()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        const juce::String appName ("Scribtone3");
        window->setName (currentProjectFile == juce::File() ? appName : appName + " : " + currentProjectFile.getFileName());
    }
}

void MainContentComponent::confirmReplacingThen (const juce::File& chosen, const juce::File& finalFile, std::function<void()> write)
{
    // The dialog warned about the name it returned; a name the program changed is asked about here.
    if (finalFile == chosen || ! finalFile.exists())
    {
        write();
        return;
    }

    confirm (TRANS ("A file with this name already exists. Do you want to replace it?"), finalFile.getFullPathName(),
             [safeThis = juce::Component::SafePointer<MainContentComponent> (this), write] (bool replace)
             {
                 if (safeThis != nullptr && replace)
                     write();
             });
}

//==============================================================================
// Projects

void MainContentComponent::chooseProjectFileToOpen()
{
    askAboutUnsavedChangesThen ([this]
    {
        launchFileChooser (TRANS ("Open Scribtone Project..."), getProjectFilesFolder(), openProjectFlags,
                           juce::WildcardFileFilter (projectPattern, "*", "Project files"),
                           [this] (const juce::File& chosen) { openProjectFile (chosen); });
    });
}

void MainContentComponent::openProjectFile (const juce::File& chosen)
{
    if (! isChosenFileThere (chosen, TRANS ("The project could not be opened")))
        return;

    // The project file reads and checks everything before the document changes: a failure leaves
    // the document, the current file and the title as they were.
    const auto result = mediator.loadProject (chosen);
    if (! result.opened)
    {
        warn (TRANS ("The project could not be opened"), result.error);
        return;
    }

    currentProjectFile = chosen;
    showProjectNameInTitle();
    markDocumentAsSavedOnceChainsAreListed();

    if (! result.skipped.isEmpty())
        warn (TRANS ("Parts of the project could not be opened"), result.skipped.joinIntoString ("\n"));
}

juce::File MainContentComponent::projectFileFor (const juce::File& chosen)
{
    return chosen.withFileExtension ("zebxml");
}

void MainContentComponent::chooseProjectFileToSave (std::function<void()> afterSaving)
{
    launchFileChooser (TRANS ("Save Scribtone Project..."), getProjectFilesFolder(), saveFlags,
                       juce::WildcardFileFilter (projectPattern, "*", "Project files"),
                       [this, afterSaving] (const juce::File& chosen) { saveProjectTo (chosen, afterSaving); });
}

void MainContentComponent::saveProjectTo (const juce::File& chosen, std::function<void()> afterSaving)
{
    if (chosen == juce::File())
        return;

    const auto file = projectFileFor (chosen);
    if (! hasUsableName (file))
    {
        warn (TRANS ("The project could not be saved"), TRANS ("Please give the project a name."));
        return;
    }

    confirmReplacingThen (chosen, file, [this, file, afterSaving]
    {
        if (! writeProject (file))
            return;

        currentProjectFile = file;
        showProjectNameInTitle();
        if (afterSaving != nullptr)
            afterSaving();
    });
}

void MainContentComponent::saveCurrentProject (std::function<void()> afterSaving)
{
    if (currentProjectFile == juce::File() || ! currentProjectFile.existsAsFile())
    {
        chooseProjectFileToSave (std::move (afterSaving));
        return;
    }

    if (writeProject (currentProjectFile) && afterSaving != nullptr)
        afterSaving();
}

bool MainContentComponent::writeProject (const juce::File& file)
{
    if (! mediator.saveProject (file))
    {
        warn (TRANS ("The project could not be saved"),
              TRANS ("This file could not be written. Check that its folder exists and that you may write there:")
                  + "\n" + file.getFullPathName());
        return false;
    }

    markDocumentAsSaved();
    return true;
}

//==============================================================================
// New Project

void MainContentComponent::confirmDeleteAll()
{
    if (hasUnsavedChanges())
    {
        askAboutUnsavedChangesThen ([this] { deleteAll(); });
        return;
    }

    confirm (TRANS ("Are you sure you want to delete all?"), {},
             [safeThis = juce::Component::SafePointer<MainContentComponent> (this)] (bool agreed)
             {
                 if (safeThis != nullptr && agreed)
                     safeThis->deleteAll();
             });
}

void MainContentComponent::deleteAll()
{
    mediator.removeAllGestures();
    mediator.removeAllParamEditors();
    mediator.getTracksTree().removeAllChildren (nullptr);

    if (mixerWindow != nullptr)
    {
        for (int i = mixerWindow->getNumTracks(); --i >= 0;)
            mixerWindow->removeTrack (i);

        mixerWindow->addTrack (0);
        mixerWindow->addTrack (1);
    }

    // The cleared document is a new project: Save must not write it over the file it came from.
    currentProjectFile = juce::File();
    showProjectNameInTitle();
    markDocumentAsSavedOnceChainsAreListed();
}

//==============================================================================
// Export

juce::File MainContentComponent::exportFileFor (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();
    const auto dot = path.lastIndexOfChar ('.');
    const auto extension = dot > path.lastIndexOfChar ('/') ? path.substring (dot).toLowerCase() : juce::String();

    if (extension == ".wav" || extension == ".aif" || extension == ".ogg")
        return chosen;

    return juce::File (path + ".wav");
}

float MainContentComponent::exportStartTime (const juce::Array<int>& gestureLeftEdges, float visibleStart,
                                             float visibleDuration, int layerWidth)
{
    if (gestureLeftEdges.isEmpty() || layerWidth <= 0)
        return 0.0f;

    auto leftmost = gestureLeftEdges.getFirst();
    for (auto x : gestureLeftEdges)
        leftmost = juce::jmin (leftmost, x);

    return juce::jmax (0.0f, visibleStart + visibleDuration * (float) leftmost / (float) layerWidth);
}

void MainContentComponent::chooseExportFile()
{
    player.stopAndRewind (0);

    launchFileChooser (TRANS ("Export Audio..."), getUserSoundsFolder(), saveFlags,
                       juce::WildcardFileFilter (audioPatterns, "*", "Audio files"),
                       [this] (const juce::File& chosen) { exportPieceTo (chosen); });
}

void MainContentComponent::exportPieceTo (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = exportFileFor (chosen);
    if (! hasUsableName (file))
    {
        warn (TRANS ("The piece could not be exported"), TRANS ("Please give the audio file a name."));
        return;
    }

    confirmReplacingThen (chosen, file, [this, file]
    {
        juce::Array<int> leftEdges;
        for (auto* gesture : mediator.getGestureComponents())
            leftEdges.add (gesture->getX());

        auto* layer = canvas != nullptr ? canvas->getDisplayGestures() : nullptr;
        const auto area = canvas != nullptr ? canvas->getVisibleArea() : juce::Rectangle<float>();
        const auto start = exportStartTime (leftEdges, area.getX(), area.getWidth(), layer != nullptr ? layer->getWidth() : 0);

        // The render keeps the message thread busy: a recount still queued would come too late.
        mediator.updatePolyphony();
        const auto result = player.renderToFile (file, start);
        if (result.failed())
            warn (TRANS ("The piece could not be exported"), result.getErrorMessage());
    });
}

//==============================================================================
// Automata settings

void MainContentComponent::chooseAutomataSettingsFileToOpen()
{
    launchFileChooser (TRANS ("Open Automata Settings..."), getProjectFilesFolder(), openSettingsFlags,
                       juce::WildcardFileFilter (automataPattern, "*", "Project files"),
                       [this] (const juce::File& chosen) { loadAutomataSettingsFrom (chosen); });
}

void MainContentComponent::chooseAutomataSettingsFileToSave()
{
    launchFileChooser (TRANS ("Save Automata Settings..."), getProjectFilesFolder(), saveFlags,
                       juce::WildcardFileFilter (automataPattern, "*", "Project files"),
                       [this] (const juce::File& chosen) { saveAutomataSettingsTo (chosen); });
}

void MainContentComponent::loadAutomataSettingsFrom (const juce::File& chosen)
{
    if (! isChosenFileThere (chosen, TRANS ("The automata settings could not be opened")))
        return;

    juce::ValueTree loaded;
    const auto result = loadAutomataSettingsFile (chosen, mediator, loaded);
    if (result.failed())
    {
        warn (TRANS ("The automata settings could not be opened"), result.getErrorMessage());
        return;
    }

    if (automataView != nullptr)
        automataView->loadFromTree (loaded);
}

void MainContentComponent::saveAutomataSettingsTo (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = automataSettingsFileFor (chosen);
    if (! hasUsableName (file))
    {
        warn (TRANS ("The automata settings could not be saved"), TRANS ("Please give the settings file a name."));
        return;
    }

    confirmReplacingThen (chosen, file, [this, chosen]
    {
        const auto result = saveAutomataSettingsFile (automataView->getSettingsTree(), chosen);
        if (result.failed())
            warn (TRANS ("The automata settings could not be saved"), result.getErrorMessage());
    });
}
