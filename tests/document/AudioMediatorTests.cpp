/*
 * Checks the hub that hands out a document's value tree, its undo manager, the gesture components
 * and the cached sound analyses. The tests edit the tree directly and then look at what the hub
 * made of it. Components follow added and removed children at once, while change messages and the
 * grouping timer need the message loop to run. Each test builds its own hub, so no tree or undo
 * history passes from one to the next.
 */
#include <gtest/gtest.h>

#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "document/ResourceFolders.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestSignals.h"

namespace
{
// The properties are set without an undo manager, so only a later appendChild can enter the undo
// history. The caller picks the UUID, which lets a test give two trees the same identity.
juce::ValueTree gestureTree (const juce::String& uuid)
{
    juce::ValueTree tree (IDs::Gesture);
    tree.setProperty (IDs::UUID, uuid, nullptr);
    tree.setProperty (IDs::CueTime, 1.5, nullptr);
    return tree;
}
} // namespace

TEST (AudioMediator, SettingsTreesAreMadeOnFirstUseWithoutUndo)
{
    AudioMediator hub;
    EXPECT_EQ (hub.getDocumentTree().getType(), IDs::Scribtone);
    EXPECT_EQ (hub.getDocumentTree().getNumChildren(), 0);

    // Asking for one settings tree makes its parent as well. Both settings trees hang under that
    // one ProjectSettings tree, so the document ends up with a single child.
    auto display = hub.getDisplaySettingsTree();
    EXPECT_EQ (display.getType(), IDs::DisplaySettings);
    EXPECT_EQ (display.getParent().getType(), IDs::ProjectSettings);
    EXPECT_EQ (hub.getAutomataSettingsTree().getParent(), display.getParent());
    EXPECT_EQ (hub.getDocumentTree().getNumChildren(), 1);

    // `display` was fetched before this write and still sees it, because a ValueTree is a handle
    // to shared data.
    hub.setDisplaySetting ("pitchStyle", "PitchMidics");
    hub.setAutomataSetting ("ChoosenLine", 3);
    EXPECT_EQ (display.getProperty (IDs::pitchStyle), "PitchMidics");
    EXPECT_EQ ((int) hub.getAutomataSettingsTree().getProperty (IDs::ChoosenLine), 3);
    EXPECT_FALSE (hub.getUndoManager().canUndo());

    // Unlike the settings trees, this one is made through the undo manager: merely fetching it
    // leaves something to undo.
    auto gestures = hub.getGesturesTree();
    EXPECT_EQ (gestures, hub.getGesturesTree());
    EXPECT_TRUE (hub.getUndoManager().canUndo());
}

TEST (AudioMediator, GestureComponentsFollowTheTree)
{
    AudioMediator hub;
    ChangeCounter counter;
    hub.addChangeListener (&counter);
    auto gestures = hub.getGesturesTree();

    const auto uuid = juce::Uuid().toString();
    gestures.appendChild (gestureTree (uuid), &hub.getUndoManager());
    // The component exists as soon as appendChild returns, before any message has run.
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    auto* gesture = hub.getGestureComponents()[0];
    EXPECT_EQ (gesture->getUuidText(), uuid);
    EXPECT_EQ (gesture->getCueTime(), 1.5);
    EXPECT_EQ (hub.getCurrentGesture(), gesture);
    // Change messages are posted and merged, so the count is read only after the loop has run.
    pumpMessages();
    EXPECT_EQ (counter.count, 1);

    // a tree whose gesture already has a component gets no second one
    gestures.appendChild (gestureTree (uuid), nullptr);
    EXPECT_EQ (hub.getGestureComponents().size(), 1);

    // The duplicate sits at index 1 and goes first, so that index 0 still names the first tree.
    gestures.removeChild (1, nullptr);
    gestures.removeChild (0, nullptr);
    EXPECT_EQ (hub.getGestureComponents().size(), 0);
    EXPECT_EQ (hub.getCurrentGesture(), nullptr);

    // undoing the removal brings the gesture back with the same identity
    hub.getUndoManager().beginNewTransaction();
    gestures.appendChild (gestureTree (uuid), &hub.getUndoManager());
    // The removal gets a transaction of its own. In one transaction with the append, undo() would
    // take back both and leave no gesture to check.
    hub.getUndoManager().beginNewTransaction();
    gestures.removeChild (0, &hub.getUndoManager());
    EXPECT_EQ (hub.getGestureComponents().size(), 0);
    hub.getUndoManager().undo();
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_EQ (hub.getGestureComponents()[0]->getUuidText(), uuid);

    hub.removeChangeListener (&counter);
}

TEST (AudioMediator, EditsAreGroupedIntoUndoStepsEveryHalfSecond)
{
    AudioMediator hub;
    auto gestures = hub.getGesturesTree();
    // Both edits fall into one transaction, which is why the second undo() below takes away `a`
    // and `b` together.
    gestures.setProperty ("a", 1, &hub.getUndoManager());
    gestures.setProperty ("b", 2, &hub.getUndoManager());

    // the grouping timer closes the transaction
    ASSERT_TRUE (pumpMessagesUntil ([&hub] { return hub.getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    EXPECT_FALSE (hub.isGroupingEdits()) << "with no edit since, nothing runs";
    gestures.setProperty ("c", 3, &hub.getUndoManager());
    pumpMessages();
    EXPECT_TRUE (hub.isGroupingEdits());

    // Takes back `c` alone, because the timer had closed the earlier transaction before `c` was
    // set.
    hub.getUndoManager().undo();
    EXPECT_FALSE (gestures.hasProperty ("c"));
    EXPECT_TRUE (gestures.hasProperty ("a") && gestures.hasProperty ("b"));

    hub.getUndoManager().undo();
    EXPECT_FALSE (gestures.hasProperty ("a") || gestures.hasProperty ("b"));
}

TEST (AudioMediator, SampleCacheSharesOneAnalysisPerSoundText)
{
    ScopedInstallFolder install;
    const auto file = getDefaultSoundsFolder().getChildFile ("tone.wav");
    ASSERT_TRUE (writeSineWav (file, 22050.0, 0.5, 220.0, 2));

    AudioMediator hub;
    auto first = hub.getAudioMosaic ("%FactorySounds%/tone.wav");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, hub.getAudioMosaic ("%FactorySounds%/tone.wav"));
    EXPECT_NE (first->getAnalysisState(), AudioMosaic::Failed);
    // Half a second at 22050 Hz is 11025 samples: the length is counted at the file's own rate,
    // not at the analysis rate.
    EXPECT_EQ (first->getLengthInSamples(), 11025);
    EXPECT_EQ (first->getFileSampleRate(), 22050.0);
    EXPECT_EQ (first->getNumChannels(), 2);
    // without an audio device the analysis still gets a usable rate
    EXPECT_EQ (first->getSampleRate(), AudioMediator::fallbackAnalysisRate);

    // the key is the exact text: another spelling of the same file is another analysis
    EXPECT_NE (first, hub.getAudioMosaic ("%*%/" + file.getFullPathName()));

    // a missing sound reports failure and is not kept, so it is read again once it exists
    auto missing = hub.getAudioMosaic ("%UserSounds%/later.wav");
    // A missing file still yields an object, so a caller has to look at its state rather than for
    // null.
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->getAnalysisState(), AudioMosaic::Failed);
    ASSERT_TRUE (writeSineWav (getUserSoundsFolder().getChildFile ("later.wav"), 44100.0, 0.1, 440.0));
    EXPECT_NE (hub.getAudioMosaic ("%UserSounds%/later.wav")->getAnalysisState(), AudioMosaic::Failed);
    getUserSoundsFolder().getChildFile ("later.wav").deleteFile();
}

TEST (AudioMediator, SelectedSoundIsKeptAsGiven)
{
    AudioMediator hub;
    EXPECT_EQ (hub.getSelectedSound(), AssetPath());
    hub.setSelectedSound ({ "Basic/Sine.txt", ZebAssetManager::synthesis });
    EXPECT_EQ (hub.getSelectedSound().location, ZebAssetManager::synthesis);
}
