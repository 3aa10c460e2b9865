/*
 * Makes gestures from drawn points, from stored trees and from whole documents, and checks that a
 * gesture's members and its tree tell the same story. Drawing goes through the hub's
 * createGesture, while stored trees are appended to "Gestures" and the gesture is then looked up
 * by the identity found in its tree. ValueTree is a shared handle, so a tree kept by a test shows
 * what the gesture wrote into it. The fixture starts with no undo history, which lets tests count
 * undo steps. Tests with samples must settle the analysis before they check anything derived from
 * it.
 */
#include "GestureTestSupport.h"

#include "document/ResourceFolders.h"
#include "support/ScopedInstallFolder.h"

#include <regex>
#include <set>

namespace
{
// Text that is not well-formed gives an invalid tree instead of an error, so a slip in a test's
// XML shows up only in the checks that follow.
juce::ValueTree treeFromXml (const juce::String& xml)
{
    return juce::ValueTree::fromXml (xml);
}
} // namespace

using GestureModel = GestureDocument;

// A drawn point is (seconds, midics). The first and last x give the cue time and length, here 10
// and 12 - 10 = 2, and the y values give the pitch range that the stored curve is scaled to.
TEST_F (GestureModel, DrawnPointsGiveCueRangeAndCurve)
{
    // the same sound named with either separator
    for (const auto* path : { "Basic/Sine.txt", "Basic\\Sine.txt" })
    {
        auto* gesture = draw ({ path, ZebAssetManager::synthesis }, { { 10.0f, 60.0f }, { 10.5f, 61.0f }, { 12.0f, 60.5f } });
        ASSERT_NE (gesture, nullptr) << path;
        const auto tree = gesture->getState();

        EXPECT_EQ ((double) tree[IDs::CueTime], 10.0);
        EXPECT_EQ ((double) tree[IDs::CueLength], 2.0);
        EXPECT_EQ ((double) tree[IDs::MinMidics], 59.0);   // 60..61 widened to 3 semitones
        EXPECT_EQ ((double) tree[IDs::MaxMidics], 62.0);
        // Both axes are scaled to 0..1 within the widened range 59..62: 60 becomes (60 - 59) / 3 =
        // 1/3, 61 becomes 2/3 and 60.5 becomes 0.5. The time 10.5 becomes 0.5 / 2 = 0.25.
        expectPointsNear (storedPoints (tree.getChildWithName (IDs::Pitch)), { { 0.0, 1.0 / 3.0 }, { 0.25, 2.0 / 3.0 }, { 1.0, 0.5 } });
        // Tolerance 0: the curve in memory must hold exactly the numbers that were written.
        expectPointsNear (pointsOf (gesture->getPitchEnvelope()), storedPoints (tree.getChildWithName (IDs::Pitch)), 0.0);

        EXPECT_EQ (tree[IDs::GestureSynthMethod].toString(), "BasicOscillator");
        // The path is stored with the separator it was given, although both spellings find the
        // same equation.
        EXPECT_EQ (tree[IDs::OriginalFile].toString(), path);
        EXPECT_EQ (tree[IDs::OriginalLocation].toString(), "Synth");
        EXPECT_EQ (tree[IDs::SynthExpression].toString(), "sin(x)");
        EXPECT_EQ (gesture->getSynthExpression(), "sin(x)");
        // The stored identity is 32 lowercase hex digits without dashes, the one form accepted
        // when a tree is read back.
        EXPECT_TRUE (std::regex_match (tree[IDs::UUID].toString().toStdString(), std::regex ("[0-9a-f]{32}")));
        EXPECT_EQ (gesture->getUuidText(), tree[IDs::UUID].toString());
        // An equation sound has no sample behind it, so callers must expect null here.
        EXPECT_EQ (gesture->getAudioMosaic(), nullptr);

        // the constant amplitude lives in memory only
        EXPECT_FALSE (tree.getChildWithName (IDs::Amplitude).isValid());
        expectPointsNear (pointsOf (gesture->getAmplitudeEnvelope()), { { 0.0, 1.0 }, { 1.0, 1.0 } }, 0.0);

        EXPECT_NEAR (gesture->getPitchAt (0.0), 60.0, 1e-5);
        // Times are fractions of the cue length. 0.125 lies halfway between the points at 0 and
        // 0.25, so the pitch lies halfway between 60 and 61.
        EXPECT_NEAR (gesture->getPitchAt (0.125), 60.5, 1e-5);
        // The area is (cue time, lowest pitch, length, pitch span), so its y grows upwards in
        // pitch, unlike pixel coordinates.
        EXPECT_EQ (gesture->getArea(), juce::Rectangle<float> (10.0f, 59.0f, 2.0f, 3.0f));
    }

    // named after the sound, uniquely
    EXPECT_EQ (hub.getGestureComponents()[0]->getDisplayName(), "Sine");
    // The second gesture has the same sound, so its name gets a counter to stay unique.
    EXPECT_EQ (hub.getGestureComponents()[1]->getDisplayName(), "Sine-1");
}

TEST_F (GestureModel, AnEquationSoundStoresItsFileOnlyFromInsideItsFolderAndOfEquationSize)
{
    ScopedInstallFolder install;
    writeTextFile (install.get().getChildFile ("Synthesis/Basic/Ramp.txt"), "x/pi");
    writeTextFile (install.get().getChildFile ("Synthesis/Basic/Huge.txt"), juce::String::repeatedString ("x+", 40000));
    // This file exists and holds a usable equation, so an empty result for "../Outside.txt" shows
    // that the path was refused and not that nothing was found.
    writeTextFile (install.get().getChildFile ("Outside.txt"), "x/pi");

    const struct { const char* path; const char* stored; } cases[] = {
        { "Basic/Ramp.txt", "x/pi" },
        { "Basic/Huge.txt", "" },           // 80 KB is no equation
        { "../Outside.txt", "" },           // never outside the folder
    };

    for (const auto& c : cases)
    {
        auto* gesture = draw ({ c.path, ZebAssetManager::synthesis }, { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
        ASSERT_NE (gesture, nullptr) << c.path;
        // A refused file still gives a gesture, just one without an expression. A missing property
        // reads as empty text too, so this check does not tell the two apart.
        EXPECT_EQ (gesture->getState()[IDs::SynthExpression].toString(), c.stored) << c.path;
        EXPECT_EQ (gesture->getSynthExpression(), c.stored) << c.path;
    }
}

// A span under 3 semitones is widened to 3 around its middle: 60..60 becomes 58.5..61.5. A span of
// 3 or more is kept, so the limit itself must not be moved.
TEST_F (GestureModel, OnlyNarrowDrawnRangesAreWidened)
{
    struct Case { float low, high; double expectedMin, expectedMax; };
    const Case cases[] = {
        { 60.0f, 63.0f, 60.0, 63.0 },     // exactly 3 semitones stay as drawn
        { 60.0f, 60.0f, 58.5, 61.5 },     // a flat stroke
        { 48.0f, 72.5f, 48.0, 72.5 },
    };

    for (const auto& c : cases)
    {
        // The highest point is in the middle of the stroke, so the range has to come from a search
        // over the points and not from the two ends. The length still runs from the first x to the
        // last, 4 - 1 = 3.
        auto* gesture = draw (sine(), { { 1.0f, c.low }, { 1.5f, c.high }, { 4.0f, c.low } });
        ASSERT_NE (gesture, nullptr);
        EXPECT_EQ (gesture->getMinMidics(), c.expectedMin) << c.low << ".." << c.high;
        EXPECT_EQ (gesture->getMaxMidics(), c.expectedMax) << c.low << ".." << c.high;
        EXPECT_EQ (gesture->getCueTime(), 1.0);
        EXPECT_EQ (gesture->getCueLength(), 3.0);
    }
}

TEST_F (GestureModel, TreesAreReadWithDefaultsAndOlderNames)
{
    auto* recorded = add (treeFromXml (R"(<Gesture UUID="0123456789abcdef0123456789abcdef" OriginalFile="Snd3.wav"
                                          OriginalLocation="Recorded" GestureSynthMethod="ResynthFromSampleV2"/>)"));
    ASSERT_NE (recorded, nullptr);
    ASSERT_NE (recorded->getAudioMosaic(), nullptr);
    // The location "Recorded" turns into a folder prefix in the sample's name, which keeps the
    // stored file name free of it.
    EXPECT_EQ (recorded->getAudioMosaic()->getName(), "%RecordedSounds%/Snd3.wav");
    EXPECT_EQ (recorded->getGroup(), 0);
    // Appending a tree makes the new gesture the current one, without a call to select it.
    EXPECT_EQ (hub.getCurrentGesture(), recorded);

    auto* older = add (treeFromXml (R"(<Gesture UUID="fedcba9876543210fedcba9876543210" GestureSynthMethod="BasicOscillator"
                                       OriginalFile="Basic\Expr.txt" SynthExpression="x&amp;#94;2" TimeStretch="2"
                                       AssignedTrack="1" Group="4" CueTime="3" CueLength="2">
                                         <DisplayedMidics Start="48" End="72"/>
                                       </Gesture>)"));
    ASSERT_NE (older, nullptr);
    // The XML parser turns "&amp;#94;" into "&#94;", and reading the gesture decodes that once
    // more into "^". Leaving out the second step would break older expressions.
    EXPECT_EQ (older->getSynthExpression(), "x^2");
    EXPECT_EQ (older->getMinMidics(), 48.0);
    EXPECT_EQ (older->getMaxMidics(), 72.0);
    // The older property is removed from the tree once the gesture has been built.
    EXPECT_FALSE (older->getState().hasProperty (IDs::TimeStretch));
    EXPECT_EQ (older->getGroup(), 4);
    EXPECT_EQ (older->getAudioMosaic(), nullptr);
    // an oscillator read without a name is named after its method
    EXPECT_EQ (older->getDisplayName(), "BasicOscillator");
    // without "Pitch" points it gets a flat curve in the middle of its range, in memory only
    EXPECT_EQ (older->getPitchAt (0.3), 60.0);
    // The flat curve at 60 is the middle of 48..72. It is not written, so the tree still shows
    // that no pitch was stored.
    EXPECT_FALSE (older->getState().getChildWithName (IDs::Pitch).isValid());
    EXPECT_EQ (older->getAmplitudeAt (0.3), 1.0);

    auto* another = add (treeFromXml (R"(<Gesture UUID="aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb" GestureSynthMethod="BasicOscillator"/>)"));
    // The method name is already used by the gesture before it, so the fallback name needs a
    // counter as well.
    EXPECT_EQ (another->getDisplayName(), "BasicOscillator-1");
}

// The gesture is built directly on a tree outside the document, so the history holds only what the
// constructor wrote. Identity and name are given, which leaves the method as the missing part.
TEST_F (GestureModel, MissingMethodIsWrittenAsOneUndoableStep)
{
    const auto tree = treeFromXml (R"(<Gesture UUID="0123456789abcdef0123456789abcdef" DisplayName="a" OriginalFile="gone.wav"/>)");
    Gesture gesture (tree);

    EXPECT_EQ (tree[IDs::GestureSynthMethod].toString(), "ResynthFromSampleV2");
    EXPECT_TRUE (gesture.isSampleGesture());
    ASSERT_NE (gesture.getAudioMosaic(), nullptr);
    // The file does not exist, and the state is already Failed with no waiting or message loop in
    // between.
    EXPECT_EQ (gesture.getAudioMosaic()->getAnalysisState(), AudioMosaic::Failed);

    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_FALSE (tree.hasProperty (IDs::GestureSynthMethod));
    // One undo has emptied the history, so filling in the method may not be split over several
    // steps.
    EXPECT_FALSE (undo.canUndo());
}

// A stored identity is kept only if it is 32 lowercase hex digits. The refused cases vary one
// thing at a time: capitals, dashes, one digit too few or too many, and a letter beyond f.
TEST_F (GestureModel, KeepsAStoredIdentityOnlyInTheFormItWritesOne)
{
    const struct { const char* text; bool kept; } cases[] = {
        { "00112233445566778899aabbccddeeff", true },
        { "00112233445566778899AABBCCDDEEFF", false },
        { "00112233-4455-6677-8899-aabbccddeeff", false },
        { "00112233445566778899aabbccddeef", false },
        { "00112233445566778899aabbccddeeff0", false },
        { "00112233445566778899aabbccddeefg", false },
        { "00000000000000000000000000000000", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        auto tree = treeFromXml (R"(<Gesture GestureSynthMethod="BasicOscillator"/>)");
        // Set before the tree is appended, because the identity is judged while the gesture is
        // being built.
        tree.setProperty (IDs::UUID, c.text, nullptr);
        auto* gesture = add (tree);
        ASSERT_NE (gesture, nullptr) << c.text;
        EXPECT_EQ (gesture->getUuidText() == c.text, c.kept) << c.text;
        EXPECT_TRUE (std::regex_match (gesture->getUuidText().toStdString(), std::regex ("[0-9a-f]{32}"))) << c.text;
        // The replacement must reach the tree, as the document looks gestures up by the text
        // stored there. The helper add relies on this to find the gesture it has just made.
        EXPECT_EQ (tree[IDs::UUID].toString(), gesture->getUuidText()) << c.text;
    }
}

// Unusable numbers fall back to 0 one by one, without spoiling their neighbours: with CueTime
// 1e300 the length of 2 survives. A negative cue time of -4 is kept, whereas a negative length
// becomes 0.
TEST_F (GestureModel, DamagedTreesGiveSafeGestures)
{
    struct Case { const char* xml; double cueTime, cueLength, minMidics; };
    const Case cases[] = {
        { R"(<Gesture GestureSynthMethod="BasicOscillator" CueTime="nan" CueLength="inf" MinMidics="-nan"/>)", 0.0, 0.0, 0.0 },
        { R"(<Gesture GestureSynthMethod="BasicOscillator" CueTime="-4" CueLength="-2" MinMidics="40"/>)", -4.0, 0.0, 40.0 },
        { R"(<Gesture GestureSynthMethod="Granular" CueTime="1" CueLength="2" AssignedTrack="99"/>)", 1.0, 2.0, 0.0 },
        { R"(<Gesture UUID="NOT-A-UUID" GestureSynthMethod=""><Pitch><Point time="nan" value="0.5"/><Point value="0.2"/></Pitch></Gesture>)", 0.0, 0.0, 0.0 },
        // numbers the framework's conversions overflow on, and values beyond any use
        { R"(<Gesture GestureSynthMethod="BasicOscillator" CueTime="1e11111111111" CueLength="1e-11111111111" MinMidics="-2147483648" AssignedTrack="-2147483648" Group="99999999999"/>)", 0.0, 0.0, 0.0 },
        { R"(<Gesture GestureSynthMethod="BasicOscillator" CueTime="1e300" CueLength="2" MinMidics="1e5" MaxMidics="70"><Pitch><Point time="0" value="1e300"/><Point time="1" value="0.5"/></Pitch><Amplitude><Point time="0" value="1e30"/></Amplitude></Gesture>)", 0.0, 2.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto tree = treeFromXml (c.xml);
        auto* gesture = add (tree);
        ASSERT_NE (gesture, nullptr) << c.xml;
        EXPECT_EQ (gesture->getCueTime(), c.cueTime) << c.xml;
        EXPECT_EQ (gesture->getCueLength(), c.cueLength) << c.xml;
        EXPECT_EQ (gesture->getMinMidics(), c.minMidics) << c.xml;

        // every gesture gets an identity of its own, written so the document can find it again
        EXPECT_EQ (tree[IDs::UUID].toString(), gesture->getUuidText()) << c.xml;
        // The limits leave open whether a wild value such as 1e300 is dropped or clamped. What
        // counts is that a finite point close to the 0..1 range comes out.
        for (const auto& [t, v] : pointsOf (gesture->getPitchEnvelope()))
            EXPECT_TRUE (std::isfinite (t) && v >= -1.0 && v <= 2.0) << c.xml;
        for (const auto& [t, v] : pointsOf (gesture->getAmplitudeEnvelope()))
            EXPECT_TRUE (std::isfinite (t) && std::abs (v) <= 1000.0) << c.xml;
        // Only one case stores a group, 99999999999, which does not fit an int and must end as 0
        // like a missing one.
        EXPECT_EQ (gesture->getGroup(), 0) << c.xml;
    }

    // a second tree carrying an identity already in use gets a new one
    const auto first = hub.getGestureComponents()[0]->getState().createCopy();
    // The tree has to be a real copy. A plain handle would share its data with the first gesture,
    // and the new identity would be written over the one in use.
    Gesture copy (first);
    EXPECT_NE (copy.getUuidText(), hub.getGestureComponents()[0]->getUuidText());
    EXPECT_EQ (first[IDs::UUID].toString(), copy.getUuidText());
}

TEST_F (GestureModel, SoundsOutsideTheNamedFoldersAreSavedWithoutLocation)
{
    auto sample = hub.getAudioMosaic ("%ProjectFiles%/loop.wav");
    // Built from a sample and points, without being added to the document. The folder prefix of
    // the sample's name is left out of OriginalFile, and this folder has no location to store
    // instead.
    Gesture gesture (sample, juce::Array<juce::Point<float>> (juce::Point<float> (0.0f, 60.0f), juce::Point<float> (1.0f, 62.0f)));
    EXPECT_EQ (gesture.getOriginalFile(), "loop.wav");
    EXPECT_FALSE (gesture.getState().hasProperty (IDs::OriginalLocation));
    EXPECT_EQ (gesture.getDisplayName(), "loop");

    // read back, the path counts as an absolute one
    Gesture readBack (gesture.makeDuplicateTree (-1.0, -1.0));
    EXPECT_EQ (readBack.getAudioMosaic()->getName(), "%*%/loop.wav");
}

// The second argument is the new middle of the pitch range, not its lower end. The width of 4
// stays, so 60..64 centred on 70 becomes 68..72.
TEST_F (GestureModel, DuplicateTreesMoveTimeAndCentreThePitch)
{
    auto* gesture = draw (sine(), { { 2.0f, 60.0f }, { 3.0f, 64.0f } });
    const auto copy = gesture->makeDuplicateTree (-1.0, 70.0);

    // The duplicate belongs to no document yet, so the caller decides where it is inserted. It
    // already has its own identity and a unique name.
    EXPECT_FALSE (copy.getParent().isValid());
    EXPECT_NE (copy[IDs::UUID].toString(), gesture->getUuidText());
    EXPECT_EQ (copy[IDs::DisplayName].toString(), "Sine-1");
    EXPECT_EQ ((double) copy[IDs::CueTime], 2.0);
    EXPECT_EQ ((double) copy[IDs::MinMidics], 68.0);
    EXPECT_EQ ((double) copy[IDs::MaxMidics], 72.0);
    // Curve points are relative to the length and range, so they can be copied without
    // recalculation.
    EXPECT_EQ (copy.getChildWithName (IDs::Pitch).getNumChildren(), 2);

    const auto moved = gesture->makeDuplicateTree (7.5, -1.0);
    EXPECT_EQ ((double) moved[IDs::CueTime], 7.5);
    EXPECT_EQ ((double) moved[IDs::MinMidics], 60.0);

    // a tree without a range is taken as 50..53
    Gesture bare (treeFromXml (R"(<Gesture GestureSynthMethod="BasicOscillator"/>)"));
    const auto centred = bare.makeDuplicateTree (-1.0, 70.0);
    // The assumed width of 3 is laid around 70, giving 68.5..71.5.
    EXPECT_EQ ((double) centred[IDs::MinMidics], 68.5);
    EXPECT_EQ ((double) centred[IDs::MaxMidics], 71.5);
}

// Older drawings hold absolute midics in Y, to which the transposition is added once: 60..64 with
// +2 becomes 62..66. X runs from 0 to 2, which gives the length and scales the times to 0, 0.5 and
// 1.
TEST_F (GestureModel, OlderDrawnPitchIsConverted)
{
    auto* gesture = add (treeFromXml (R"(<Gesture GestureSynthMethod="BasicOscillator" Transposition="2" CueTime="5">
                                          <DrawnPitchValues><P X="0" Y="60"/><P X="1" Y="64"/><P X="2" Y="62"/></DrawnPitchValues>
                                        </Gesture>)"));
    const auto tree = gesture->getState();
    EXPECT_EQ (gesture->getCueLength(), 2.0);
    EXPECT_EQ (gesture->getMinMidics(), 62.0);
    EXPECT_EQ (gesture->getMaxMidics(), 66.0);
    // The cue time comes from its own attribute. The X values of the drawing do not move it.
    EXPECT_EQ (gesture->getCueTime(), 5.0);
    EXPECT_EQ ((double) tree[IDs::CueLength], 2.0);
    EXPECT_EQ ((double) tree[IDs::MinMidics], 62.0);
    expectPointsNear (storedPoints (tree.getChildWithName (IDs::Pitch)), { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.5 } }, 0.0);
    expectPointsNear (pointsOf (gesture->getPitchEnvelope()), { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.5 } }, 0.0);
    EXPECT_FALSE (tree.getChildWithName (IDs::DrawnPitchValues).isValid());
    // The transposition is now part of the range, so it has to go, or it could be added again at
    // the next reading.
    EXPECT_FALSE (tree.hasProperty (IDs::Transposition));

    // A second older drawing goes too: left behind, it was converted again at every open, without
    // the transposition, and moved the pitch range each time.
    auto* twice = add (treeFromXml (R"(<Gesture GestureSynthMethod="BasicOscillator" Transposition="-3">
                                         <DrawnPitchValues><P X="0" Y="60"/><P X="1" Y="62"/></DrawnPitchValues>
                                         <DrawnPitchValues><P X="0" Y="60"/><P X="1" Y="62"/></DrawnPitchValues>
                                       </Gesture>)"));
    // With -3, 60..62 becomes 57..59. That is only 2 wide, so it is widened around 58 to
    // 56.5..59.5, and the second drawing adds nothing to it.
    EXPECT_EQ (twice->getMinMidics(), 56.5);
    EXPECT_EQ (twice->getMaxMidics(), 59.5);
    EXPECT_FALSE (twice->getState().getChildWithName (IDs::DrawnPitchValues).isValid());

    struct Case { const char* drawn; double minMidics, maxMidics, cueLength; size_t points; };
    const Case cases[] = {
        { R"(<P X="0" Y="60"/><P X="3" Y="61"/>)", 59.0, 62.0, 3.0, 2 },
        { "", 0.0, 0.0, 0.0, 0 },                                        // nothing to convert
        { R"(<P X="4" Y="60"/><P X="4" Y="65"/>)", 60.0, 65.0, 0.0, 2 }, // no duration: no division
    };
    for (const auto& c : cases)
    {
        auto* converted = add (treeFromXml (juce::String (R"(<Gesture GestureSynthMethod="BasicOscillator"><DrawnPitchValues>)")
                                            + c.drawn + "</DrawnPitchValues></Gesture>"));
        EXPECT_EQ (converted->getMinMidics(), c.minMidics) << c.drawn;
        EXPECT_EQ (converted->getMaxMidics(), c.maxMidics) << c.drawn;
        EXPECT_EQ (converted->getCueLength(), c.cueLength) << c.drawn;
        // A missing "Pitch" child reads as an invalid tree with no children, so the empty drawing
        // passes with 0 points whether or not the child was made.
        EXPECT_EQ ((size_t) converted->getState().getChildWithName (IDs::Pitch).getNumChildren(), c.points) << c.drawn;
        EXPECT_FALSE (converted->getState().getChildWithName (IDs::DrawnPitchValues).isValid());
        // In the case with X 4 twice, dividing by the length of 0 would put NaN or infinity into
        // the times, and this loop would catch it.
        for (const auto& [t, v] : pointsOf (converted->getPitchEnvelope()))
            EXPECT_TRUE (std::isfinite (t) && std::isfinite (v)) << c.drawn;
    }
}

TEST_F (GestureModel, EmptyCurvesAreCompletedFromTheAnalysis)
{
    // The path begins with "%*%/", four characters that substring (4) removes below, because
    // OriginalFile stores the plain absolute path.
    const auto soundPath = writeSample();
    // Must come before the sample is asked for. Otherwise the analysis could be finished before
    // the gesture is made, and the waiting case would not be tested.
    PoolHold analysisWaits (hub.getThreadPool());
    auto sample = hub.getAudioMosaic (soundPath);
    ASSERT_EQ (sample->getLengthInSamples(), 88200);

    // the sample is still being analysed: amplitude at once, pitch when the analysis ends
    auto* waiting = add (treeFromXml (R"(<Gesture GestureSynthMethod="ResynthFromSampleV2"/>)").setProperty (IDs::OriginalFile, soundPath.substring (4), nullptr));
    // The hub hands out one shared object per path, which is why changing the curve of this sample
    // reaches the gesture.
    ASSERT_EQ (waiting->getAudioMosaic(), sample);
    EXPECT_EQ (waiting->getPitchEnvelope().getNumPoints(), 0);
    EXPECT_EQ (waiting->getAmplitudeAt (0.5), 1.0);

    // The pool has to be released first: finishAnalysis waits for the sample's own analysis to
    // end, which cannot happen while the threads are held.
    analysisWaits.letGo();
    finishAnalysis (*sample, { { 0, 220.0 }, { 11025, -1.0 }, { 22050, 440.0 }, { 44100, 220.0 } });
    // The change message is delivered by the message loop, so the gesture does not see the new
    // curve until the loop has run.
    pumpMessages();

    EXPECT_EQ (waiting->getCueTime(), 0.0);
    EXPECT_EQ (waiting->getCueLength(), 2.0);
    // 220 Hz is MIDI note 57 and 440 Hz, an octave up, is 69. The point with frequency -1 has no
    // pitch and is left out of both the range and the curve.
    EXPECT_NEAR (waiting->getMinMidics(), 57.0, 1e-9);
    EXPECT_NEAR (waiting->getMaxMidics(), 69.0, 1e-9);
    expectPointsNear (pointsOf (waiting->getPitchEnvelope()), { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    const auto tree = waiting->getState();
    EXPECT_EQ ((double) tree[IDs::CueLength], 2.0);
    EXPECT_NEAR ((double) tree[IDs::MaxMidics], 69.0, 1e-9);
    expectPointsNear (storedPoints (tree.getChildWithName (IDs::Pitch)), { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    // Only what came from the analysis is written. The constant amplitude stays in memory, as it
    // does for drawings.
    EXPECT_FALSE (tree.getChildWithName (IDs::Amplitude).isValid());

    // already analysed: completed at once, keeping a range stored before
    auto* ranged = add (treeFromXml (R"(<Gesture GestureSynthMethod="ResynthFromSampleV2" MinMidics="60" MaxMidics="64"/>)")
                            .setProperty (IDs::OriginalFile, soundPath.substring (4), nullptr));
    EXPECT_EQ (ranged->getMinMidics(), 60.0);
    EXPECT_EQ (ranged->getMaxMidics(), 64.0);
    EXPECT_EQ (ranged->getCueLength(), 2.0);
    // The curve and the length are still filled in from the analysis, since only the range was
    // stored.
    EXPECT_EQ (ranged->getPitchEnvelope().getNumPoints(), 3);
}

TEST_F (GestureModel, DegenerateAnalysesNeverWriteNaN)
{
    struct Case
    {
        std::initializer_list<std::pair<int, double>> curve;
        double cueLength, minMidics, maxMidics;
        int storedPoints;
    };
    const Case cases[] = {
        { { { 100, 440.0 } }, 0.0, 0.0, 0.0, 0 },                          // one point: nothing derived, still written
        { { { 0, 220.0 }, { 44100, 220.0 } }, 2.0, 55.5, 58.5, 2 },         // flat: widened like a drawing
        { { { 0, 220.0 }, { 0, 440.0 } }, 0.0, 0.0, 0.0, 0 },               // no span of positions
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // A file for each case, because a shared path would return the same sample object with the
        // previous case's curve.
        const auto soundPath = writeSample ("s" + juce::String ((int) i) + ".wav");
        // Not announced, as no gesture is listening yet. The one added next finds the analysis
        // finished and is completed straight away.
        finishAnalysis (*hub.getAudioMosaic (soundPath), c.curve, false);

        auto* gesture = add (treeFromXml (R"(<Gesture GestureSynthMethod="ResynthFromSampleV2"/>)")
                                 .setProperty (IDs::OriginalFile, soundPath.substring (4), nullptr));
        const auto tree = gesture->getState();
        EXPECT_EQ ((double) tree[IDs::CueLength], c.cueLength) << i;
        // The flat curve at 220 Hz lies at 57 and is widened to 55.5..58.5. Without widening,
        // scaling the pitch would divide by a span of 0.
        EXPECT_NEAR ((double) tree[IDs::MinMidics], c.minMidics, 1e-9) << i;
        EXPECT_NEAR ((double) tree[IDs::MaxMidics], c.maxMidics, 1e-9) << i;
        EXPECT_EQ (tree.getChildWithName (IDs::Pitch).getNumChildren(), c.storedPoints) << i;
        for (const auto& [t, v] : storedPoints (tree.getChildWithName (IDs::Pitch)))
            EXPECT_TRUE (std::isfinite (t) && std::isfinite (v)) << i;
    }
}

// The size leaves 200 by 100 pixels inside a margin of 10. The point (110, 60) is therefore at
// time (110 - 10) / 200 = 0.5 and halfway down, at value 0.5.
TEST_F (GestureModel, CurveEditsAreWrittenAndUndone)
{
    auto* gesture = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 64.0f } });
    gesture->setSize (220, 120);
    // The amplitude editor takes mouse input while its gesture is the current one, so this has to
    // come before the events.
    hub.setCurrentGesture (gesture);
    ASSERT_TRUE (gesture->isEditing());
    ASSERT_FALSE (gesture->getAmplitudeEditor().isPassive());
    // Separates the edit from the creation. Without it the undo below could take the whole gesture
    // away.
    undo.beginNewTransaction();

    // a point inserted on the constant amplitude and dragged down to 0.5
    auto& editor = gesture->getAmplitudeEditor();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::Point<float> p)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, now, { 110.0f, 10.0f }, now, 1, false);
    };
    // The press lands on the line at value 1 and inserts a point there, and the drag then moves
    // it. Both belong to one transaction, so a single undo removes the point.
    editor.mouseDown (event ({ 110.0f, 10.0f }));
    editor.mouseDrag (event ({ 110.0f, 60.0f }));
    editor.mouseUp (event ({ 110.0f, 60.0f }));
    pumpMessages();

    const auto amplitude = gesture->getState().getChildWithName (IDs::Amplitude);
    expectPointsNear (storedPoints (amplitude), { { 0.0, 1.0 }, { 0.5, 0.5 }, { 1.0, 1.0 } });

    undo.undo();
    // Before the edit no amplitude was stored, so undo has to remove the child itself and bring
    // back the constant curve in memory.
    EXPECT_FALSE (gesture->getState().getChildWithName (IDs::Amplitude).isValid());
    expectPointsNear (pointsOf (gesture->getAmplitudeEnvelope()), { { 0.0, 1.0 }, { 1.0, 1.0 } }, 0.0);

    undo.redo();
    expectPointsNear (pointsOf (gesture->getAmplitudeEnvelope()), { { 0.0, 1.0 }, { 0.5, 0.5 }, { 1.0, 1.0 } });
}

// The members follow the tree during setProperty itself, since no messages are pumped between the
// writes and the checks. The three writes share a transaction and are undone together, while the
// drawing before them stays.
TEST_F (GestureModel, TreeChangesReachTheMembers)
{
    auto* gesture = draw (sine(), { { 2.0f, 50.0f }, { 5.0f, 70.0f } });
    auto tree = gesture->getState();
    undo.beginNewTransaction();

    tree.setProperty (IDs::CueTime, 3.0, &undo);
    tree.setProperty (IDs::MinMidics, 54.0, &undo);
    tree.setProperty (IDs::DisplayName, "Lead", &undo);
    EXPECT_EQ (gesture->getCueTime(), 3.0);
    EXPECT_EQ (gesture->getMinMidics(), 54.0);
    EXPECT_EQ (gesture->getDisplayName(), "Lead");

    undo.undo();
    EXPECT_EQ (gesture->getCueTime(), 2.0);
    EXPECT_EQ (gesture->getMinMidics(), 50.0);
    EXPECT_EQ (gesture->getCueLength(), 3.0);

    // A number written later goes through the same kind of check as one read from a file, so NaN
    // becomes 0 here too.
    tree.setProperty (IDs::CueLength, std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_EQ (gesture->getCueLength(), 0.0);
}

TEST_F (GestureModel, BoundsFollowTheLayersView)
{
    auto* gesture = draw (sine(), { { 2.0f, 50.0f }, { 5.0f, 70.0f } });
    // The view is (start, lowest pitch, seconds, semitones), here 100 pixels a second and 10 a
    // semitone. The top is (80 - 70) * 10 = 100, as pitch grows upwards, and the left edge is 2 *
    // 100 = 200. A margin of 10 on each side then gives 190, 90, 320 and 220.
    EXPECT_EQ (gesture->boundsOnLayer ({ 0.0f, 40.0f, 10.0f, 40.0f }, 1000, 400), juce::Rectangle<int> (190, 90, 320, 220));

    auto* other = draw (sine(), { { 5.0f, 60.0f }, { 7.5f, 72.0f } });
    const juce::Rectangle<float> defaultView (0.0f, lowestPitchMidics, 25.0f, highestPitchMidics - lowestPitchMidics);
    // At 1000 / 25 = 40 pixels a second the width is 2.5 * 40 = 100 plus the margins of 20. The 12
    // semitones take 75 of the 95 pixels in height.
    EXPECT_EQ (other->boundsOnLayer (defaultView, 1000, 400), juce::Rectangle<int> (190, 135, 120, 95));

    // an empty view places everything at the margin
    EXPECT_EQ (other->boundsOnLayer ({ 0.0f, 40.0f, 0.0f, 0.0f }, 1000, 400), juce::Rectangle<int> (-10, -10, 20, 20));
}

TEST_F (GestureModel, ADocumentOfManyGesturesOpensAsEachOfItsTreesWouldAlone)
{
    // Enough trees for their numbers to be read on another thread; a well-formed identity, one
    // used twice in the file, a missing one, older names and damage, in turn.
    const juce::String forms[] = {
        R"(<Gesture UUID="%" GestureSynthMethod="BasicOscillator" OriginalFile="Basic/Sine.txt" DisplayName="N%" CueTime="#"
                    CueLength="2" MinMidics="60" MaxMidics="64" AssignedTrack="1"><Pitch><Point time="0" value="0.1"/><Point time="1" value="0.9"/></Pitch></Gesture>)",
        R"(<Gesture UUID="0123456789abcdef0123456789abcdef" GestureSynthMethod="BasicOscillator" CueTime="#" CueLength="1"/>)",
        R"(<Gesture GestureSynthMethod="BasicOscillator" OriginalFile="Basic\Expr.txt" SynthExpression="x&amp;#94;2" TimeStretch="2"
                    CueTime="#" CueLength="inf"><DisplayedMidics Start="48" End="72"/><Amplitude><Point time="0.5" value="1e30"/><Point time="0" value="0.5"/></Amplitude></Gesture>)",
    };

    juce::ValueTree gestures (IDs::Gestures);
    std::vector<juce::ValueTree> originals;
    for (int i = 0; i < 3 * 70; ++i)
    {
        const auto uuid = juce::String::toHexString (0x20000000 + i).paddedLeft ('0', 32);
        auto tree = juce::ValueTree::fromXml (forms[i % 3].replace ("%", uuid).replace ("#", juce::String (i * 0.5)));
        // Copied before loading, because loading writes identities and conversions into the trees.
        // The copies keep what the file said.
        originals.push_back (tree.createCopy());
        gestures.appendChild (tree, nullptr);
    }

    hub.replaceDocument (juce::ValueTree (IDs::ProjectSettings), gestures);
    const auto& made = hub.getGestureComponents();
    // The loop below pairs gestures and originals by index, so the counts must match and the order
    // of the document must be kept.
    ASSERT_EQ (made.size(), (int) originals.size());

    std::set<juce::String> identities;
    for (size_t i = 0; i < originals.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto* gesture = made[(int) i];
        // Read before the next line, whose constructor writes a new identity into this very tree.
        const auto stored = originals[i][IDs::UUID].toString();
        Gesture alone (originals[i]);   // given a new identity: this one is taken

        EXPECT_EQ (gesture->getCueTime(), alone.getCueTime());
        EXPECT_EQ (gesture->getCueLength(), alone.getCueLength());
        EXPECT_EQ (gesture->getMinMidics(), alone.getMinMidics());
        EXPECT_EQ (gesture->getMaxMidics(), alone.getMaxMidics());
        EXPECT_EQ (gesture->getAssignedTrackIndex(), alone.getAssignedTrackIndex());
        EXPECT_EQ (gesture->getSynthExpression(), alone.getSynthExpression());
        // Exact equality: reading many trees at once may not round, sort or limit the points
        // differently from reading a single one.
        EXPECT_EQ (pointsOf (gesture->getPitchEnvelope()), pointsOf (alone.getPitchEnvelope()));
        EXPECT_EQ (pointsOf (gesture->getAmplitudeEnvelope()), pointsOf (alone.getAmplitudeEnvelope()));

        // Identities stay unless missing or used before in the file, and are written.
        EXPECT_EQ (gesture->getUuidText() == stored, i % 3 == 0 || i == 1);
        EXPECT_EQ (gesture->getState()[IDs::UUID].toString(), gesture->getUuidText());
        // insert reports false for a text already in the set, so a repeated identity fails at the
        // gesture that repeats it.
        EXPECT_TRUE (identities.insert (gesture->getUuidText()).second);
        EXPECT_EQ (hub.findGesture (gesture->getUuid()), gesture);
    }
}
