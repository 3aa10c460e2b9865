// Recording from the main content as the user does it: the Record command, the question, the
// take's picture over the canvas, and the take stored among the user's recordings.
#include "app/MainContentComponent.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/AudioRecorder.h"
#include "engine/JackTestSupport.h"
#include "engine/RecordingThumbnail.h"
#include "engine/SoundsPlayer.h"
#include "support/MessageBoxes.h"
#include "support/ProgramRun.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace
{
void pumpFor (int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50)
        pumpMessages (50);
}

/** The main content of a running program, its audio on whatever device the test set up. */
struct Program
{
    Program()
    {
        closeMessageBoxes();
        content = std::make_unique<MainContentComponent> (ScribtoneApp::getDeviceManager(), ScribtoneApp::getAudioMediator());
        content->setBounds (0, 0, 1280, 1000);
    }

    ~Program()
    {
        // Closes any box left open before the content goes.
        closeMessageBoxes();
        content.reset();
    }

    TestApplication app;
    std::unique_ptr<MainContentComponent> content;
};
}

TEST (RecordingFromTheMainContent, RecordsTheInputIntoANewTakeShownOverTheCanvasWhileItRuns)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    PrivateJackServer server;
    if (! PrivateJackServer::isInstalled())
        GTEST_SKIP() << "needs jackd (the jackd2 package) to run a JACK server with the dummy driver";
    ASSERT_TRUE (server.isRunning()) << "the test's own JACK server did not start";

    Program program;
    auto& content = *program.content;
    auto* device = ScribtoneApp::getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getTypeName(), "JACK");

    JackToneClient tone (440.0, 0.5f, 24000);
    ASSERT_TRUE (tone.isOpen());
    ASSERT_TRUE (tone.connectTo ("Scribtone3[^:]*:in_1"));

    // The Record command asks first.
    juce::ApplicationCommandTarget::InvocationInfo record (SoundsPlayer::recordCommand);
    ScribtoneApp::getSoundsPlayer()->perform (record);
    pumpMessages (50);
    ASSERT_NE (messageBoxInFront(), nullptr);
    EXPECT_EQ (messageBoxInFront()->getName(), "Do you want to record a sound?");
    EXPECT_FALSE (content.isRecording());

    answerMessageBox (1);
    ASSERT_TRUE (content.isRecording());
    const auto folder = getRecordedSoundsFolder();
    EXPECT_EQ (content.getRecordingFile(), folder.getChildFile ("Snd.wav"));

    auto* thumbnail = content.getRecordingThumbnail();
    ASSERT_NE (thumbnail, nullptr);
    EXPECT_EQ (thumbnail->getParentComponent(), &content);
    EXPECT_EQ (thumbnail->getBounds(), MainContentComponent::layoutFor (1280, 1000, true).recordingThumbnail);
    EXPECT_EQ (content.getChildComponent (content.getNumChildComponents() - 1), thumbnail) << "in front";

    // Half a second of silence, the tone, half a second of silence, counted in samples of the
    // take: on a busy machine the server may run late.
    const auto recordedAtLeast = [&] (juce::int64 samples)
    {
        for (int waited = 0; waited < 600 && content.getRecorder()->getSamplesRecorded() < samples; ++waited)
            pumpMessages (50);
        return content.getRecorder()->getSamplesRecorded() >= samples;
    };

    ASSERT_TRUE (recordedAtLeast (24000));
    tone.playTone();
    ASSERT_TRUE (waitUntil (30000, [&] { pumpMessages (10); return tone.hasPlayedTone(); }));
    ASSERT_TRUE (recordedAtLeast (content.getRecorder()->getSamplesRecorded() + 24000));
    pumpFor (200);
    EXPECT_GT (thumbnail->getThumbnail().getTotalLength(), 1.0) << "the picture follows the take";

    // Record again while recording: the take ends (the command toggles).
    ScribtoneApp::getSoundsPlayer()->perform (record);
    EXPECT_FALSE (content.isRecording());
    EXPECT_EQ (content.getRecordingThumbnail(), nullptr);
    EXPECT_EQ (messageBoxInFront(), nullptr) << "nothing to tell: the take was stored";

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
        folder.getChildFile ("Snd.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> take (1, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, false);
    EXPECT_NEAR (take.getMagnitude (0, take.getNumSamples()), 0.5f, 0.01f);
    EXPECT_LT (take.getNumSamples(), 24000 + 2000 + 4 * 4800) << "trimmed around the tone";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no raw or temporary file is left";

    // The next take takes the next name; Cancel leaves no recorder, picture or file.
    content.startRecording();
    pumpMessages (50);
    answerMessageBox (0);
    EXPECT_FALSE (content.isRecording());
    EXPECT_EQ (content.getRecordingThumbnail(), nullptr);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);

    content.startRecording();
    pumpMessages (50);
    answerMessageBox (1);
    EXPECT_EQ (content.getRecordingFile(), folder.getChildFile ("Snd(2).wav"));
    ASSERT_TRUE (recordedAtLeast (4800));
    content.stopRecordingAndRewind();
    EXPECT_FALSE (content.isRecording());
    EXPECT_TRUE (folder.getChildFile ("Snd(2).wav").existsAsFile()) << "silence is kept whole";
    ASSERT_TRUE (pumpMessagesUntil ([] { return messageBoxInFront() != nullptr; })) << "and the user is told it is silent";
    EXPECT_EQ (messageBoxInFront()->getDescription(),
               "Recording. Nothing but silence was recorded: no sound came from the audio input.\n"
               "The silent take is kept among the recordings as Snd(2).wav.");
    answerMessageBox (0);

    // Quitting while a take runs stores it.
    content.startRecording();
    pumpMessages (50);
    answerMessageBox (1);
    ASSERT_TRUE (recordedAtLeast (4800));
    program.content.reset();
    EXPECT_TRUE (folder.getChildFile ("Snd(3).wav").existsAsFile());

    folder.deleteRecursively();
}

TEST (RecordingFromTheMainContent, WithoutAnInputTheUserIsToldAndNothingStarts)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    Program program;   // no JACK server is chosen, and there is no sound card: no device
    ASSERT_EQ (ScribtoneApp::getDeviceManager().getCurrentAudioDevice(), nullptr);

    program.content->startRecording();
    pumpMessages (50);
    ASSERT_NE (messageBoxInFront(), nullptr);
    EXPECT_EQ (messageBoxInFront()->getName(), "Recording");
    EXPECT_FALSE (program.content->isRecording());
    EXPECT_EQ (program.content->getRecordingThumbnail(), nullptr);
}
