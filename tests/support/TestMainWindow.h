#pragma once

#include "app/MainContentComponent.h"
#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"
#include "support/MessageLoop.h"

#include <deque>
#include <vector>

/** The running application with its whole main window, as the program builds it, for tests under
    a display. The user's side of every dialog is the test's: questions are answered from the
    queues below (or wait in `pending...` for the test to answer), file dialogs return the files
    queued, warnings are recorded, and a quit is counted instead of ending the message loop.
*/
class TestMainWindow
{
public:
    using Answer = MainContentComponent::UnsavedChangesAnswer;

    struct FileRequest
    {
        juce::String title;
        juce::File startFolder;
        int flags = 0;
        juce::String patterns;
    };

    TestMainWindow()
    {
        app.createServices();
        app.createMainWindow();

        MainContentComponent::UserDialogs dialogs;
        dialogs.askAboutUnsavedChanges = [this] (std::function<void (Answer)> answer)
        {
            ++questionsAsked;
            if (unsavedChangesAnswers.empty()) { pendingUnsavedChangesAnswer = std::move (answer); return; }
            const auto next = unsavedChangesAnswers.front();
            unsavedChangesAnswers.pop_front();
            answer (next);
        };
        dialogs.confirm = [this] (const juce::String& question, const juce::String&, std::function<void (bool)> answer)
        {
            confirmations.add (question);
            if (confirmAnswers.empty()) { pendingConfirmation = std::move (answer); return; }
            const auto next = confirmAnswers.front();
            confirmAnswers.pop_front();
            answer (next);
        };
        dialogs.warn = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
        dialogs.chooseFile = [this] (const juce::String& title, const juce::File& folder, int flags, const juce::String& patterns,
                                     std::function<void (const juce::File&)> result)
        {
            fileRequests.push_back ({ title, folder, flags, patterns });
            if (chosenFiles.empty()) { pendingFileChoice = std::move (result); return; }
            const auto next = chosenFiles.front();
            chosenFiles.pop_front();
            result (next);
        };
        content().setUserDialogs (dialogs);

        // Without an audio device the settings window opens in front, and takes the focus when
        // the X server gets round to it. Keys go where the focus is: here the main window, as
        // after a click on it.
        content().settingsWindowClosed();
        focusOn (content());
    }

    /** Gives `component` the keyboard focus, waiting for the X server to agree (a window is
        focusable only once it is mapped). False when it never got it. */
    static bool focusOn (juce::Component& component)
    {
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            component.getTopLevelComponent()->toFront (true);
            component.grabKeyboardFocus();
            pumpMessages (25);
            if (component.hasKeyboardFocus (false))
                return true;
        }
        return false;
    }

    ~TestMainWindow()
    {
        app.destroyMainWindow();
        app.destroyServices();
    }

    ScribtoneApp::MainWindow& window()  { return *ScribtoneApp::getMainWindow(); }
    MainContentComponent& content()     { return *window().getMainContent(); }
    AudioMediator& hub()                { return *ScribtoneApp::getAudioMediator(); }
    SoundsPlayer& player()              { return *ScribtoneApp::getSoundsPlayer(); }

    /** Invokes a command as the menu does. */
    bool invoke (int commandID)
    {
        return ScribtoneApp::getCommandManager().invokeDirectly (commandID, false);
    }

    /** A key press as the window receives it from the keyboard. */
    bool press (const juce::KeyPress& key)
    {
        auto* peer = window().getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    /** A new sine gesture: a change the user made. */
    Gesture* drawGesture (float start = 1.0f)
    {
        const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };
        juce::Array<juce::Point<float>> points;
        for (int i = 0; i < 3; ++i)
            points.add ({ start + (float) i, 60.0f + 2.0f * (float) i });
        return hub().createGesture (sine, points);
    }

    struct App : public ScribtoneApp
    {
        int quits = 0;
        void quitNow() override { ++quits; }
    };

    App app;

    std::deque<Answer> unsavedChangesAnswers;
    std::function<void (Answer)> pendingUnsavedChangesAnswer;
    int questionsAsked = 0;

    std::deque<bool> confirmAnswers;
    std::function<void (bool)> pendingConfirmation;
    juce::StringArray confirmations;

    std::deque<juce::File> chosenFiles;
    std::function<void (const juce::File&)> pendingFileChoice;
    std::vector<FileRequest> fileRequests;

    juce::StringArray warnings;
};
