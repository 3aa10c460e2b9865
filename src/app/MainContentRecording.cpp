// Recording a sound from the audio input: the take, its picture over the canvas, and its storing
// among the user's recordings.
#include "app/MainContentComponent.h"

#include "app/SideBar.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "document/ZebAssetManager.h"
#include "engine/AudioRecorder.h"
#include "engine/RecordingThumbnail.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/WarningBox.h"

#include <algorithm>
#include <vector>

namespace
{
    /** Why the input cannot be recorded now, in words for the user; empty when it can. */
    juce::String recordingInputProblem (juce::AudioDeviceManager& devices)
    {
        auto* device = devices.getCurrentAudioDevice();
        // This test must come first, as the input check below reads the device through the same
        // pointer.
        if (device == nullptr)
            return TRANS ("No audio device is open: choose one in the settings to record a sound.");

        if (device->getActiveInputChannels().isZero())
            return TRANS ("The audio device has no input switched on: switch one on in the settings to record a sound.");

        return {};
    }

    /** True when every sample of the stored take is 0: the input gave nothing but silence. */
    bool holdsOnlySilence (const juce::File& take)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (MyAudioFormatManager::getShared()->createReaderFor (take));
        // A take that cannot be opened is not reported as silent, so finishRecording says nothing
        // about silence then.
        if (reader == nullptr || reader->numChannels <= 0)
            return false;

        std::vector<juce::Range<float>> levels ((size_t) reader->numChannels);
        // Fills one range per channel, from lowest to highest sample, so the vector must hold
        // numChannels entries. A channel running from -0.25 to 0 is not silent; a take without
        // samples gives ranges of 0 to 0 and counts as silent.
        reader->readMaxLevels (0, reader->lengthInSamples, levels.data(), (int) reader->numChannels);

        return std::all_of (levels.begin(), levels.end(), [] (juce::Range<float> r) { return r.getStart() == 0.0f && r.getEnd() == 0.0f; });
    }

    /** Reads the recordings folder again in every file list the side bar shows of it. */
    void refreshRecordingsLists (juce::Component& sideBar)
    {
        const auto folder = getRecordedSoundsFolder();

        // A std::function because a plain lambda cannot call itself by name. It captures itself by
        // reference, which holds as the whole walk ends before this function returns.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
        {
            if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (&component))
                if (tree->directoryContentsList.getDirectory() == folder)
                    tree->directoryContentsList.refresh();

            for (auto* child : component.getChildren())
                visit (*child);
        };

        visit (sideBar);
    }
}

void MainContentComponent::startRecording()
{
    // A non-null recorder means a take is running; the call then does no more than send the change
    // message.
    if (recorder == nullptr)
    {
        if (const auto problem = recordingInputProblem (deviceManager); problem.isNotEmpty())
        {
            showWarningBox (TRANS ("Recording"), problem);
        }
        else if (isDisplayAvailable())
        {
            // The box returns at once and its answer comes later, when this component may already
            // be gone.
            juce::Component::SafePointer<MainContentComponent> safeThis (this);
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                                TRANS ("Do you want to record a sound?"),
                                                TRANS ("(Monophonic and clear sound is recommended)"),
                                                {}, {}, this,
                                                juce::ModalCallbackFunction::create ([safeThis] (int answer)
                                                {
                                                    if (answer == 1 && safeThis != nullptr)
                                                        safeThis->beginRecording();
                                                }));
        }
    }

    sendChangeMessage();
}

void MainContentComponent::beginRecording()
{
    // A take may have begun since the question was asked. Replacing its recorder here would delete
    // an object the device manager still calls through a plain pointer.
    if (recorder != nullptr)
        return;

    // The device may have changed while the question was open.
    if (const auto problem = recordingInputProblem (deviceManager); problem.isNotEmpty())
    {
        showWarningBox (TRANS ("Recording"), problem);
        return;
    }

    // Made before the recorder, which is given a pointer to the thumbnail inside it, and so must
    // be destroyed after it.
    recordingThumbnail = std::make_unique<RecordingThumbnail>();
    addAndMakeVisible (*recordingThumbnail);
    recordingThumbnail->toFront (false);
    resized();

    recorder = std::make_unique<AudioRecorder> (&recordingThumbnail->getThumbnail(), 1);

    const auto folder = getRecordedSoundsFolder();
    folder.createDirectory();
    // Picks a free name without creating the file: "Snd.wav", then "Snd (2).wav" and so on. The
    // sound goes to the raw take file first, and finishRecording passes both files on for storing.
    recordingFile = folder.getNonexistentChildFile ("Snd", ".wav", true);
    recordingThumbnail->setDisplayFullThumbnail (false);

    // Registering tells the recorder the running device's rate.
    deviceManager.addAudioCallback (recorder.get());
    const auto started = recorder->startRecording (rawTakeFileFor (recordingFile));

    if (started.failed())
    {
        // Undone in reverse: the device lets go of the recorder before it is deleted, and the
        // recorder goes before the thumbnail it points to. The null recorder lets a later start
        // try again.
        deviceManager.removeAudioCallback (recorder.get());
        recorder.reset();
        removeChildComponent (recordingThumbnail.get());
        recordingThumbnail.reset();
        showWarningBox (TRANS ("Recording"), started.getErrorMessage());
    }

    sendChangeMessage();
}

void MainContentComponent::stopRecording()
{
    if (recorder != nullptr)
        finishRecording (true);

    sendChangeMessage();
}

// Needs a running take: the recorder is used unchecked. With tellUser false the take is still
// stored and the lists refreshed, but no message appears.
void MainContentComponent::finishRecording (bool tellUser)
{
    recorder->stop();
    deviceManager.removeAudioCallback (recorder.get());
    recordingThumbnail->setDisplayFullThumbnail (false);

    // Both counts live in the recorder, so they are read after it has stopped and before it is
    // reset.
    const auto lost = recorder->getSamplesLost();
    const auto stored = storeRecordedTake (rawTakeFileFor (recordingFile), recordingFile, recorder->getSamplesRecorded());

    recorder.reset();
    removeChildComponent (recordingThumbnail.get());
    recordingThumbnail.reset();

    // Comes after the storing, so that the folder is read with the new take in it.
    if (sideBar != nullptr)
        refreshRecordingsLists (*sideBar);

    if (! tellUser)
        return;

    auto message = stored.message;
    const auto newLine = [&message] { return message.isEmpty() ? "" : "\n"; };

    if (stored.stored && holdsOnlySilence (recordingFile))
        message << newLine() << TRANS ("Nothing but silence was recorded: no sound came from the audio input.") << "\n"
                << TRANS ("The silent take is kept among the recordings as") << " " << recordingFile.getFileName() << ".";

    // Lost samples become seconds: 22050 at a rate of 44100 shows as 0.50 s. The lower bound of
    // 1.0 prevents a division by a rate of 0.
    if (stored.stored && lost > 0)
        message << newLine()
                << TRANS ("Part of the input could not be recorded in time and is missing from the take:") << " "
                << juce::String (static_cast<double> (lost) / juce::jmax (1.0, player.getSampleRate()), 2) << " s.";

    if (message.isNotEmpty())
        showWarningBox (TRANS ("Recording"), message);
}

void MainContentComponent::stopRecordingAndRewind()
{
    stopRecording();

    // The engine rewinds to whole seconds; the next PLAY starts at the marker itself, and the
    // canvas shows the stopped engine's place: both are the marker's time.
    const auto start = canvas->getPlayheadStartTime();
    // The order matters: with the marker at 3.7 s this passes 3, and the next call then sets 3.7.
    player.stopAndRewind (static_cast<int> (start));
    player.setPlayTimeSeconds (start);
}

void MainContentComponent::startPlayback()
{
    stopRecording();
    // Seconds become a sample index, fraction dropped: 2.5 s at 44100 gives 110250. It is set
    // before the state changes, so that playing begins at the marker.
    player.setPlayPosition (static_cast<juce::int64> (canvas->getPlayheadStartTime() * player.getSampleRate()));
    player.setPlayState (SoundsPlayer::playing);
}

void MainContentComponent::updateSideBarTabNames()
{
    if (sideBar != nullptr)
        sideBar->updateTabNames();
}
