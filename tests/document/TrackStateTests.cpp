/*
 * Checks how the hub keeps per-track state in a "Tracks" value tree and binds plug-in parameters
 * to curves. The first two tests start from a bare hub; the others use the fixture, which hangs a
 * ready tree under the project settings and shares the hub, that tree and a change counter.
 * Bindings run from an address, through the parameter's tree, to an editor whose curve tree is
 * stored under that parameter. Change messages are counted after pumping the message loop, and
 * several tests end by checking that nothing became undoable.
 */
#include <gtest/gtest.h>

#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"

namespace
{
/** A hub whose "Tracks" tree holds what the mixer would write: track 0 with a plug-in node 5
    that has parameters 1 and 2.
*/
struct TrackDocument : ::testing::Test
{
    TrackDocument()
    {
        // Properties read from XML are held as strings, so the tests cast them to int before
        // comparing.
        tracks = juce::ValueTree::fromXml (R"(<Tracks SelectedTrack="0">
              <Track TrackNumber="0" TrackOnOff="1">
                <PluginBlock NodeUniqueID="5" PluginType="Gain">
                  <PluginParameter parameterID="1" PluginParamName="Gain" PluginParamIsEditableByCurve="1" PluginParamCurveIsVisible="1"/>
                  <PluginParameter parameterID="2" PluginParamName="Pan" PluginParamIsEditableByCurve="1" PluginParamCurveIsVisible="1"/>
                </PluginBlock>
              </Track>
              <Track TrackNumber="1" TrackOnOff="1"/>
            </Tracks>)");
        // A ValueTree is a reference to shared data, so "tracks" still names the tree inside the
        // hub after this and the tests can read the hub's writes through it.
        hub.getProjectSettingsTree().appendChild (tracks, nullptr);
        hub.addChangeListener (&changes);
    }

    // Members are destroyed in reverse order, "changes" before "hub", so the hub would be left
    // with a pointer to a dead listener without this.
    ~TrackDocument() override { hub.removeChangeListener (&changes); }

    // Delivers what is pending, then returns the count and zeroes it, so each call covers only the
    // time since the previous one. A test that skips a call carries its messages over into the
    // next count.
    int changeMessages()
    {
        pumpMessages();
        return std::exchange (changes.count, 0);
    }

    AudioMediator hub;
    juce::ValueTree tracks;
    ChangeCounter changes;
    // Track 0, node 5, parameter 1, as in the XML above; the leading text plays no part when
    // addresses are compared.
    const PluginParamAddress gain { "Track0_PluginGain_Param1", 0, 5, 1 };
};
} // namespace

TEST (TrackState, TrackLookupsTakeTheFirstMatch)
{
    AudioMediator hub;
    auto tracks = hub.getTracksTree();
    EXPECT_EQ (tracks.getParent().getType(), IDs::ProjectSettings);
    EXPECT_FALSE (hub.getUndoManager().canUndo());

    // The order makes child index and track number disagree: track 1 is child 0 and track 0 is
    // child 1. A lookup by index, or one taking the last match, would fail below.
    for (int number : { 1, 0, 1 })
    {
        juce::ValueTree track (IDs::Track);
        track.setProperty (IDs::TrackNumber, number, nullptr);
        tracks.appendChild (track, nullptr);
    }
    EXPECT_EQ (hub.getTrackTree (1), tracks.getChild (0));
    EXPECT_EQ (hub.getTrackTree (0), tracks.getChild (1));
    EXPECT_FALSE (hub.getTrackTree (2).isValid());

    // a "Track" without a number is nobody's track 0
    tracks.removeAllChildren (nullptr);
    // A missing property converts to the integer 0, so the lookup has to tell an absent number
    // from a zero.
    tracks.appendChild (juce::ValueTree (IDs::Track), nullptr);
    EXPECT_FALSE (hub.getTrackTree (0).isValid());
}

TEST (TrackState, EveryTrackNumberHasExactlyOneTreeThatKeepsItsData)
{
    AudioMediator hub;
    // Number 0 is asked for twice, so four calls must leave three trees.
    for (int number : { 0, 1, 0, 2 })
        hub.setTrackNumber (number);

    auto tracks = hub.getTracksTree();
    ASSERT_EQ (tracks.getNumChildren(), 3);
    // The added block marks this tree: if adding track 3 rebuilt the existing ones, the block
    // would be gone.
    hub.getTrackTree (0).appendChild (juce::ValueTree (IDs::PluginBlock), nullptr);

    hub.setTrackNumber (3);
    EXPECT_EQ (hub.getTrackTree (0).getNumChildren(), 1);
    for (int number = 0; number <= 3; ++number)
        EXPECT_EQ ((int) tracks.getChild (number)[IDs::TrackNumber], number);
    EXPECT_FALSE (hub.getUndoManager().canUndo());
}

TEST_F (TrackDocument, TrackSettingsGoToTheirTrack)
{
    // The selected track is kept on the "Tracks" tree itself, and the next call, which names no
    // track, goes to it.
    hub.setTrackSetting ("TrackNumber", 1);
    EXPECT_EQ ((int) tracks[IDs::SelectedTrack], 1);

    hub.setTrackSetting ("TrackOnOff", 0);
    EXPECT_EQ ((int) hub.getTrackTree (1)[IDs::TrackOnOff], 0);
    EXPECT_EQ ((int) hub.getTrackTree (0)[IDs::TrackOnOff], 1);

    // the switch of track 0 reaches track 0 whichever track is selected
    hub.setTrackSetting ("TrackOnOff", 0, 0);
    EXPECT_EQ ((int) hub.getTrackTree (0)[IDs::TrackOnOff], 0);

    // An unknown setting name leaves no property on the tracks tree, and track 7, which has no
    // tree, can be named without creating an undo step.
    hub.setTrackSetting ("Volume", 3);
    hub.setTrackSetting ("TrackOnOff", 1, 7);
    EXPECT_FALSE (tracks.hasProperty ("Volume"));
    EXPECT_FALSE (hub.getUndoManager().canUndo());
}

TEST_F (TrackDocument, ParameterTreesByAddress)
{
    // A -1 for the node or parameter ends the descent there and gives the tree reached so far. A
    // level that is named but not found gives an invalid tree, whose type is the empty identifier,
    // not the enclosing tree. Node 5 is not found through track 1, because it belongs to track 0.
    struct Case { PluginParamAddress address; juce::Identifier type; };
    const Case cases[] = {
        { { "", 0, -1, -1 }, IDs::Track },
        { { "", 0, 5, -1 }, IDs::PluginBlock },
        { { "", 0, 5, 2 }, IDs::PluginParameter },
        { { "", -1, 5, 2 }, {} },
        { { "", 3, 5, 2 }, {} },
        { { "", 0, 6, 2 }, {} },
        { { "", 0, 5, 9 }, {} },
        { { "", 1, 5, -1 }, {} },
    };

    for (const auto& c : cases)
    {
        const auto tree = hub.getParameterTree (c.address);
        EXPECT_EQ (tree.getType(), c.type) << c.address.trackNumber << "/" << c.address.nodeId << "/" << c.address.parameterIndex;
    }
    // The type alone cannot tell parameter 2 from its sibling, so the id is checked as well.
    EXPECT_EQ ((int) hub.getParameterTree ({ "", 0, 5, 2 })[IDs::parameterID], 2);
}

TEST_F (TrackDocument, BindingAParameterToACurve)
{
    auto parameter = hub.getParameterTree (gain);

    hub.setParameterCurveState (gain, 0.25f, true, true, 1);
    ASSERT_EQ (hub.getParamEditors().size(), 1);
    auto* editor = hub.getParamEditors()[0];
    // The new curve is flat at the given value from 0 to 3600, held by two points.
    EXPECT_EQ (editor->getValueAt (0.0), 0.25);
    EXPECT_EQ (editor->getValueAt (1800.0), 0.25);
    EXPECT_EQ (editor->getEnvelope().getLastTime(), 3600.0);
    EXPECT_FALSE (editor->getPointEditor()->isPassive());
    // Both flags are stored as 2 for on and 1 for off, not as 1 and 0.
    EXPECT_EQ ((int) parameter[IDs::PluginParamIsEditableByCurve], 2);
    EXPECT_EQ ((int) parameter[IDs::PluginParamCurveIsVisible], 2);
    EXPECT_EQ (changeMessages(), 1);

    // the curve is in the document at once, first under its parameter
    const auto stored = parameter.getChild (0);
    EXPECT_EQ (stored.getType(), IDs::PluginParamCurvePoints);
    EXPECT_EQ (stored.getChildWithName (IDs::Pitch).getNumChildren(), 2);

    // the same request again changes nothing
    hub.setParameterCurveState (gain, 0.9f, true, true, 1);
    EXPECT_EQ (hub.getParamEditors().size(), 1);
    EXPECT_EQ (changeMessages(), 0);

    // Hiding keeps the curve bound, so the editor fetched above is still the one to ask.
    hub.setParameterCurveState (gain, 0.9f, true, false, 1);
    EXPECT_FALSE (editor->isVisible());
    EXPECT_EQ ((int) parameter[IDs::PluginParamCurveIsVisible], 1);
    EXPECT_EQ (changeMessages(), 1);

    // Unbinding takes the editor out of the hub's list, so the pointer is not used after this.
    hub.setParameterCurveState (gain, 0.9f, false, false, 1);
    EXPECT_EQ (hub.getParamEditors().size(), 0);
    EXPECT_EQ ((int) parameter[IDs::PluginParamIsEditableByCurve], 1);
    EXPECT_EQ (changeMessages(), 1);

    // bound again: a new flat curve at the value given now, replacing the old stored one
    hub.setParameterCurveState (gain, 0.6f, true, false, 0);
    ASSERT_EQ (hub.getParamEditors().size(), 1);
    // 0.6f widened to double differs from the literal 0.6, and the comparison is exact, hence the
    // cast.
    EXPECT_EQ (hub.getParamEditors()[0]->getValueAt (100.0), (double) 0.6f);
    EXPECT_TRUE (hub.getParamEditors()[0]->isVisible());
    EXPECT_EQ (parameter.getNumChildren(), 1);
    EXPECT_EQ (parameter.getChild (0), hub.getParamEditors()[0]->getCurveTree());

    // not bound and no curve: only the visibility flag
    const PluginParamAddress pan { "pan", 0, 5, 2 };
    hub.setParameterCurveState (pan, 0.5f, false, true, 1);
    EXPECT_EQ ((int) hub.getParameterTree (pan)[IDs::PluginParamCurveIsVisible], 2);
    EXPECT_EQ (hub.indexOfParamEditor (pan), -1);
    EXPECT_EQ (changeMessages(), 1);   // the bind above; the flag alone sends nothing
    EXPECT_FALSE (hub.getUndoManager().canUndo());
}

TEST_F (TrackDocument, SeveralCurvesStayEditable)
{
    hub.setParameterCurveState (gain, 0.25f, true, true, 1);
    hub.setParameterCurveState ({ "pan", 0, 5, 2 }, 0.5f, true, true, 1);
    ASSERT_EQ (hub.getParamEditors().size(), 2);
    for (auto* editor : hub.getParamEditors())
        EXPECT_FALSE (editor->getPointEditor()->isPassive());

    // addresses compare by their numbers only
    EXPECT_EQ (hub.indexOfParamEditor ({ "another name", 0, 5, 2 }), 1);

    // Removing the first curve moves the other from index 1 to 0, so an index holds only until the
    // next removal.
    hub.removeParamEditor (gain);
    EXPECT_EQ (hub.indexOfParamEditor ({ "pan", 0, 5, 2 }), 0);
    hub.removeAllParamEditors();
    EXPECT_EQ (hub.getParamEditors().size(), 0);
}

TEST_F (TrackDocument, CurvesAreStoredOnlyUnderExistingParameters)
{
    ParamEnvelopeEditor curve (gain, 0.5f, 1);

    // Three requests that must store nothing: a wrong type name, a track that does not exist, and
    // an address that stops at the plug-in block. The curve's tree having no parent shows that
    // none of them attached it.
    hub.storeParameterCurve ("Other", curve.getCurveTree(), gain);
    hub.storeParameterCurve ("PluginParamCurvePoints", curve.getCurveTree(), { "", 4, 5, 1 });
    hub.storeParameterCurve ("PluginParamCurvePoints", curve.getCurveTree(), { "", 0, 5, -1 });
    EXPECT_FALSE (curve.getCurveTree().getParent().isValid());

    hub.storeParameterCurve ("PluginParamCurvePoints", curve.getCurveTree(), gain);
    auto parameter = hub.getParameterTree (gain);
    EXPECT_EQ (parameter.getChild (0), curve.getCurveTree());
    hub.storeParameterCurve ("PluginParamCurvePoints", curve.getCurveTree(), gain);
    EXPECT_EQ (parameter.getNumChildren(), 1);

    // a stored curve is read back as it was kept
    auto* restored = hub.addParamEditor (gain, curve.getCurveTree());
    EXPECT_EQ (restored->getValueAt (10.0), 0.5);
    // Comparing two ValueTrees with == asks whether they are the same tree, not whether their
    // contents match, so a copy would fail here.
    EXPECT_EQ (restored->getCurveTree(), curve.getCurveTree());
}
