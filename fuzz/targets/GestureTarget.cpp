/*
 * Parses the input as XML, appends it to the hub's document as a gesture, plays it through the
 * sound engine and reads its written tree back. The hub and the player are shared between inputs,
 * so the function ends by stopping the player and emptying the document and its undo history.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/ScribtoneApp.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "document/XmlReader.h"
#include "engine/SoundsPlayer.h"

int fuzzing::fuzzGesture (const uint8_t* data, size_t size)
{
    const auto read = XmlReader::parse (data, size);
    // Input that is no XML ends here, since only a parsed element can become a gesture.
    if (read.document == nullptr)
        return 0;

    // Whatever the element's tag, its content is taken as one gesture's.
    juce::ValueTree tree (IDs::Gesture);
    tree.copyPropertiesAndChildrenFrom (XmlReader::toValueTree (*read.document), nullptr);

    auto& hub = *ScribtoneApp::getAudioMediator();
    auto& player = *ScribtoneApp::getSoundsPlayer();
    hub.getGesturesTree().appendChild (tree, &hub.getUndoManager());
    // Comes before playing, so that the blocks do not depend on whether an analysis has ended.
    waitForAnalyses();

    // It plays finite blocks from its start to its end.
    const auto* gesture = hub.getGestureComponents().getLast();
    check (gesture != nullptr, "an appended gesture tree made no gesture");

    player.setPlayState (SoundsPlayer::playing);
    juce::AudioBuffer<float> block (2, 512);

    // The last place stays just inside the gesture: with a cue time of 2 s and a length of 4 s,
    // playing starts at 2, 4 and 5.996 s.
    for (const auto place : { 0.0, 0.5, 0.999 })
    {
        player.setPlayTimeSeconds (gesture->getCueTime() + place * gesture->getCueLength());

        // Four blocks are 2048 samples, about 43 ms at 48 kHz, so the last round can run past the
        // end of a short gesture.
        for (int i = 0; i < 4; ++i)
        {
            player.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
            check (isFinite (block), "a gesture played a sample that is not finite");
        }
    }

    player.setPlayState (SoundsPlayer::stopped);

    // Its tree, as the framework writes it into a project, reads again.
    const auto written = gesture->getState().toXmlString();
    const auto reread = XmlReader::parse (written.toRawUTF8(), written.getNumBytesAsUTF8());
    if (reread.document == nullptr)
        fail ("a gesture's tree as written does not read again: " + reread.error + "\n" + written);

    // The gesture pointer must not be used from here on. The history is cleared after the removal,
    // so that no undo step keeps the removed tree.
    hub.removeAllGestures();
    hub.getUndoManager().clearUndoHistory();
    pumpMessages();
    return 0;
}
