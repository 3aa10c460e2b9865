/*
 * Draws strokes into a gesture document and checks what the hub then holds: gestures, groups,
 * copies, names and the polyphony passed to the sounds player. A stroke enters through draw or
 * createGestures as points of time and MIDI pitch, and becomes a component in the hub's array plus
 * a child of its gestures tree. Undo and redo work on the document, and the components must
 * follow, so the tests compare text snapshots of the document as well as component counts. Where
 * one undo must take back one edit, a new transaction is begun between the setup and that edit.
 */
#include "GestureTestSupport.h"

#include "engine/SoundsPlayer.h"

using GestureCollection = GestureDocument;

namespace
{
// Collects the UUIDs in array order. Identity is compared by UUID because undoing a removal may
// leave a different object at another address.
juce::StringArray uuidsOf (const juce::OwnedArray<Gesture>& gestures)
{
    juce::StringArray uuids;
    for (auto* g : gestures)
        uuids.add (g->getUuidText());
    return uuids;
}
} // namespace

TEST_F (GestureCollection, StrokesThatCannotMakeAGestureChangeNothing)
{
    // The snapshot, the undo history and the component array are all checked at the end, so a
    // refused stroke may not leave a half-made gesture or an empty undo step.
    const auto before = documentText();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Refused in turn: a sound whose file is missing, no points, a single point, two points at the
    // same time, an end before the start, and points that each have a NaN coordinate, which leaves
    // nothing usable.
    EXPECT_EQ (draw ({ "Basic/Missing.txt", ZebAssetManager::synthesis }, { { 0.0f, 60.0f }, { 1.0f, 62.0f } }), nullptr);
    EXPECT_EQ (draw (sine(), {}), nullptr);
    EXPECT_EQ (draw (sine(), { { 3.0f, 60.0f } }), nullptr);
    EXPECT_EQ (draw (sine(), { { 3.0f, 60.0f }, { 3.0f, 66.0f } }), nullptr);
    EXPECT_EQ (draw (sine(), { { 3.0f, 60.0f }, { 2.0f, 66.0f } }), nullptr);
    EXPECT_EQ (draw (sine(), { { nan, 60.0f }, { 2.0f, nan } }), nullptr);

    EXPECT_EQ (documentText(), before);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (hub.getGestureComponents().size(), 0);

    // unusable points are left out of a stroke that still has a duration
    auto* gesture = draw (sine(), { { 1.0f, 60.0f }, { nan, 61.0f }, { 2.0f, 62.0f } });
    ASSERT_NE (gesture, nullptr);
    // The NaN time drops the middle point, and the outer two still span 1.0 to 2.0.
    EXPECT_EQ (gesture->getPitchEnvelope().getNumPoints(), 2);
}

TEST_F (GestureCollection, SamplesAreSharedAndOscillatorsNeedNone)
{
    const auto soundPath = writeSample();
    const auto sound = AssetPath::fromPortableString (soundPath);

    auto* first = draw (sound, { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* second = draw (sound, { { 2.0f, 60.0f }, { 3.0f, 62.0f } });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getSynthMethod(), "ResynthFromSampleV2");
    // The same pointer is expected, not merely equal content: two gestures on one sound share one
    // loaded mosaic.
    EXPECT_EQ (first->getAudioMosaic(), second->getAudioMosaic());
    EXPECT_EQ (first->getAudioMosaic()->getName(), soundPath);
    EXPECT_EQ (first->getDisplayName(), "tone");
    EXPECT_EQ (second->getDisplayName(), "tone-1");

    auto* oscillator = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    EXPECT_EQ (oscillator->getSynthMethod(), "BasicOscillator");
    EXPECT_EQ (oscillator->getAudioMosaic(), nullptr);

    // components and trees in the same order; a new gesture does not become current
    EXPECT_EQ (hub.getGesturesTree().getNumChildren(), 3);
    // Comparing ValueTrees tests whether both refer to the same underlying node, so this proves
    // the component works on the document's own child and not on a copy.
    EXPECT_EQ (hub.getGesturesTree().getChild (2), oscillator->getState());
    EXPECT_EQ (hub.getCurrentGesture(), nullptr);
}

TEST_F (GestureCollection, UndoAndRedoGiveBackTheSameDocumentAndGestures)
{
    const auto empty = documentText();

    auto* gesture = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 64.0f } });
    const auto uuid = gesture->getUuidText();
    const auto drawn = documentText();
    undo.beginNewTransaction();

    // The pointer returned by draw must not be used past this undo, since its gesture leaves the
    // array. The redo's gesture is fetched from the array again.
    undo.undo();
    EXPECT_EQ (documentText(), empty);
    EXPECT_EQ (hub.getGestureComponents().size(), 0);

    undo.redo();
    EXPECT_EQ (documentText(), drawn);
    ASSERT_EQ (hub.getGestureComponents().size(), 1);
    auto* rebuilt = hub.getGestureComponents()[0];
    EXPECT_EQ (rebuilt->getUuidText(), uuid);
    // Unlike a freshly drawn gesture, one brought back by redo becomes current. The
    // deleteCurrentGesture call below depends on it.
    EXPECT_EQ (hub.getCurrentGesture(), rebuilt);
    EXPECT_EQ (rebuilt->getCueLength(), 1.0);
    EXPECT_EQ (rebuilt->getDisplayName(), "Sine");
    // Envelope points are relative to the gesture. The start 1.0 becomes 0 and the end 2.0 becomes
    // 1; pitch 60, the lowest, becomes 0 and 64, the highest, becomes 1.
    expectPointsNear (pointsOf (rebuilt->getPitchEnvelope()), { { 0.0, 0.0 }, { 1.0, 1.0 } });

    // removal and its undo
    undo.beginNewTransaction();
    hub.deleteCurrentGesture();
    EXPECT_EQ (hub.getGestureComponents().size(), 0);
    EXPECT_EQ (hub.getCurrentGesture(), nullptr);
    undo.undo();
    EXPECT_EQ (documentText(), drawn);
    EXPECT_EQ (uuidsOf (hub.getGestureComponents()), juce::StringArray (uuid));

    // a gesture rebuilt during a redo keeps every value it wrote (no write is dropped)
    undo.redo();
    undo.undo();
    EXPECT_EQ (documentText(), drawn);
}

TEST_F (GestureCollection, RemovingSeveralGesturesIsOneStep)
{
    auto* a = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* b = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 62.0f } });
    draw (sine(), { { 2.0f, 60.0f }, { 3.0f, 62.0f } });
    const auto all = uuidsOf (hub.getGestureComponents());
    const auto before = documentText();

    a->markSelected();
    b->markSelected();
    // No transaction is begun here, yet the single undo below must give back both gestures without
    // also taking away the drawn ones.
    hub.deleteSelectedGestures();
    EXPECT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_TRUE (hub.getSelectedGestures().isEmpty());

    undo.undo();
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (hub.getGestureComponents().size(), 3);
    // Selection is not part of what undo restores: the gestures come back unselected.
    EXPECT_TRUE (hub.getSelectedGestures().isEmpty());

    hub.removeAllGestures();
    EXPECT_EQ (hub.getGestureComponents().size(), 0);
    EXPECT_EQ (hub.getGesturesTree().getNumChildren(), 0);
    undo.undo();
    EXPECT_EQ (documentText(), before);
    auto restored = uuidsOf (hub.getGestureComponents());
    // Both lists are sorted because the components may be rebuilt in another order; the text
    // comparison above already covers the order in the document.
    restored.sort (false);
    auto expected = all;
    expected.sort (false);
    EXPECT_EQ (restored, expected);
}

TEST_F (GestureCollection, RemovingAllFromAnEmptyDocumentRecordsNothing)
{
    // A value other than 1 is set first, so the 1 expected below can only come from
    // removeAllGestures, which updates the player even when there is nothing to remove.
    ScribtoneApp::getSoundsPlayer()->setPolyphony (4);
    hub.removeAllGestures();
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (ScribtoneApp::getSoundsPlayer()->getPolyphony(), 1);

    // a gesture the document does not hold is ignored
    Gesture stray (juce::ValueTree (IDs::Gesture));
    undo.clearUndoHistory();
    // The stray gesture lives on the stack, so the hub must neither delete it nor record a step
    // for it.
    hub.removeGesture (&stray);
    hub.removeGesture (nullptr);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (GestureCollection, TheCurrentGestureIsEdited)
{
    auto* a = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    auto* b = draw (sine(), { { 1.0f, 60.0f }, { 2.0f, 62.0f } });

    hub.setCurrentGesture (a);
    EXPECT_TRUE (a->isEditing());
    hub.setCurrentGesture (b);
    EXPECT_FALSE (a->isEditing());
    // Losing the current role also turns the editors passive, so just one gesture takes curve
    // edits at a time.
    EXPECT_TRUE (a->getPitchEditor().isPassive());
    EXPECT_TRUE (b->isEditing() && ! b->getAmplitudeEditor().isPassive());

    EXPECT_EQ (hub.findGesture (a->getUuid()), a);
    hub.removeGesture (b);
    // Removing the current gesture leaves none current; the role does not fall back to the other
    // one.
    EXPECT_EQ (hub.getCurrentGesture(), nullptr);
    // A default-constructed juce::Uuid is a new random id, so no gesture can match it.
    EXPECT_EQ (hub.findGesture (juce::Uuid()), nullptr);
}

TEST_F (GestureCollection, GroupNumbersAndColours)
{
    for (int group : { 1, 2, 4, 0, 40 })
        draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } })->setGroup (group);
    // Groups 1, 2 and 4 are taken, so the lowest gap is 3. Group 0 means ungrouped, and 40 does
    // not push the search upwards.
    EXPECT_EQ (hub.getFirstFreeGroupNumber(), 3);

    const auto map = hub.getGroupMap();
    // The map leads from a group number to indices in the component array. Array<int> (3) holds
    // the single element 3, not three elements: the fourth gesture drawn is the ungrouped one.
    EXPECT_EQ (map.at (0), juce::Array<int> (3));
    EXPECT_EQ (map.at (4), juce::Array<int> (2));
    EXPECT_EQ (hub.getGesturesInGroup (2).getFirst(), hub.getGestureComponents()[1]);
    EXPECT_TRUE (hub.getGesturesInGroup (9).isEmpty());

    for (int group = 1; group <= 32; ++group)
        draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } })->setGroup (group);
    // With 1 to 32 in use the search gives 33, one past the last number that duplicateGroup will
    // assign.
    EXPECT_EQ (hub.getFirstFreeGroupNumber(), 33);

    struct Case { int group; juce::uint32 argb; };
    // Numbers above 16 do not wrap round: 17 and 33 get the colour of group 0, not that of group
    // 1, and so does a negative number.
    for (const auto& c : { Case { 0, 0xffffa500 }, Case { 1, 0xff0000ff }, Case { 5, 0xffdb7093 }, Case { 16, 0xff40e0d0 },
                           Case { 17, 0xffffa500 }, Case { 33, 0xffffa500 }, Case { -2, 0xffffa500 } })
        EXPECT_EQ (AudioMediator::getGroupColour (c.group).getARGB(), c.argb) << c.group;
}

TEST_F (GestureCollection, GroupCopiesKeepTheirShapeInANewGroup)
{
    auto* early = draw (sine(), { { 2.0f, 60.0f }, { 3.0f, 64.0f } });
    auto* middle = draw (sine(), { { 3.0f, 50.0f }, { 4.0f, 56.0f } });
    auto* late = draw (sine(), { { 5.0f, 70.0f }, { 6.0f, 71.0f } });
    for (auto* g : { early, middle, late })
        g->setGroup (2);
    // Keeps the drawing and grouping out of the step that the undo below takes back.
    undo.beginNewTransaction();
    const auto before = documentText();

    // The target places the earliest gesture: its start 2.0 goes to 10.0, and its pitch centre 62,
    // midway between 60 and 64, goes to 70. The others keep their distance, so the starts 3.0 and
    // 5.0 become 11.0 and 13.0.
    const auto copies = hub.duplicateGroup (2, { 10.0f, 70.0f });
    ASSERT_EQ (copies.size(), 3u);

    const double expectedStarts[] = { 10.0, 11.0, 13.0 };
    for (size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_EQ (copies[i]->getCueTime(), expectedStarts[i]);
        // Only group 2 is in use, so the first free number is 1.
        EXPECT_EQ (copies[i]->getGroup(), 1);
        // Copies are appended behind the three originals, in the order in which they are returned.
        EXPECT_EQ (hub.getGestureComponents()[3 + (int) i], copies[i]);
    }
    EXPECT_EQ (copies[0]->getMinMidics(), 68.0);
    EXPECT_EQ (copies[0]->getMaxMidics(), 72.0);
    EXPECT_EQ (copies[1]->getMinMidics(), 58.0);   // each copy moved up 8 semitones
    EXPECT_EQ (copies[2]->getMaxMidics(), 80.0);

    juce::StringArray names, uuids;
    for (auto* g : hub.getGestureComponents())
    {
        names.addIfNotAlreadyThere (g->getDisplayName());
        uuids.addIfNotAlreadyThere (g->getUuidText());
    }
    // Six distinct entries among six gestures mean that no copy kept the name or UUID of its
    // original.
    EXPECT_EQ (names.size(), 6);
    EXPECT_EQ (uuids.size(), 6);
    EXPECT_EQ (hub.getGesturesTree().getNumChildren(), 6);

    undo.undo();
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (hub.getGestureComponents().size(), 3);

    EXPECT_TRUE (hub.duplicateGroup (9, { 0.0f, 60.0f }).empty());
}

TEST_F (GestureCollection, GroupCopiesStayUngroupedWhenNoNumberIsFree)
{
    for (int group = 1; group <= 32; ++group)
        draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } })->setGroup (group);

    const auto copies = hub.duplicateGroup (5, { 4.0f, 60.0f });
    ASSERT_EQ (copies.size(), 1u);
    // The copy is still made when the numbers run out; it just belongs to no group, and it does
    // not join the group it was copied from.
    EXPECT_EQ (copies[0]->getGroup(), 0);
}

TEST_F (GestureCollection, UniqueNames)
{
    // An initializer_list does not own its elements. The lists stay valid because Case is an
    // aggregate initialised with braces, which ties their arrays to the lifetime of cases; a
    // constructor on Case would end that.
    struct Case { const char* name; std::initializer_list<const char*> existing; const char* expected; };
    // A number after the last dash is stripped and the lowest free name is taken, the bare one
    // first: Saw-7 gives Saw when nothing exists. Letters behind the number do not prevent this,
    // as Piano-3x shows. A zero is not such a number, and neither is one with no name before the
    // dash, so Flute-0 and -3 stay whole and get a further suffix. Names are compared as text:
    // Saw-01 does not occupy Saw-1.
    const Case cases[] = {
        { "Saw", { "Saw", "Saw-1" }, "Saw-2" },
        { "Saw-7", {}, "Saw" },
        { "Flute-2", { "Flute" }, "Flute-1" },
        { "Flute-0", { "Flute-0" }, "Flute-0-1" },
        { "-3", { "-3" }, "-3-1" },
        { "Piano-3x", {}, "Piano" },
        { "Saw", { "Saw", "Saw-01", "Saw-2" }, "Saw-1" },
        { "unnamed", { nullptr }, "unnamed-1" },   // a gesture without a name reads as "unnamed"
    };

    for (const auto& c : cases)
    {
        hub.removeAllGestures();
        for (const auto* existing : c.existing)
        {
            auto* g = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
            // The names are written straight into the tree, past setDisplayName and the undo
            // history, so the hub has to find them there. A null entry stands for a gesture with
            // no name property.
            if (existing == nullptr)
                g->getState().removeProperty (IDs::DisplayName, nullptr);
            else
                g->getState().setProperty (IDs::DisplayName, existing, nullptr);
        }
        EXPECT_EQ (hub.makeUniqueGestureName (c.name), c.expected) << c.name;
    }

    // a number freed by a removal or a rename is found again
    hub.removeAllGestures();
    for (int i = 0; i < 5; ++i)
        draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    // The five strokes are named Sine and Sine-1 to Sine-4.
    EXPECT_EQ (hub.makeUniqueGestureName ("Sine"), "Sine-5");
    // Index 2 holds Sine-2, which becomes the lowest free number. Sine-4 is stripped to Sine
    // before the search, so the gap is found.
    hub.removeGesture (hub.getGestureComponents()[2]);
    EXPECT_EQ (hub.makeUniqueGestureName ("Sine-4"), "Sine-2");
    // Separates the rename from the removal; without it the undo below could bring Sine-2 back as
    // well.
    undo.beginNewTransaction();
    hub.getGestureComponents()[0]->setDisplayName ("Lead");
    // Both Sine and Sine-2 are free now, and the bare name wins.
    EXPECT_EQ (hub.makeUniqueGestureName ("Sine"), "Sine");
    undo.undo();
    EXPECT_EQ (hub.makeUniqueGestureName ("Sine"), "Sine-2");
}

TEST_F (GestureCollection, PolyphonyIsTheLargestNumberOfGesturesOverlappingAtOnePlace)
{
    // Extents on the canvas in pixels, borders included.
    struct Case { std::vector<std::pair<double, double>> extents; int expected; };
    // What counts is the number sharing one place, not the length of a chain. In the last case the
    // first three extents share 8 to 10, which gives 3, and 30 to 40 lies alone. Ends are
    // exclusive, so extents meeting at 100 do not overlap.
    const Case cases[] = {
        { {}, 0 },
        { { { 0, 100 }, { 150, 250 } }, 1 },                     // side by side with a gap
        { { { 0, 100 }, { 90, 190 }, { 400, 420 } }, 2 },        // zoomed out until the borders overlap, a third elsewhere
        { { { 0, 100 }, { 100, 200 } }, 1 },                     // only touching
        { { { 0, 10 }, { 5, 15 }, { 8, 20 }, { 30, 40 } }, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AudioMediator::largestOverlap (c.extents), c.expected) << c.extents.size();

    // Without a canvas the gestures overlap in time; with none at all the count is 1.
    auto* player = ScribtoneApp::getSoundsPlayer();
    draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 62.0f } });
    draw (sine(), { { 0.5f, 60.0f }, { 2.0f, 62.0f } });
    // The two gestures share the time from 0.5 to 1.0. The count is refreshed explicitly here,
    // while removeAllGestures below does so itself.
    hub.updatePolyphony();
    EXPECT_EQ (player->getPolyphony(), 2);
    hub.removeAllGestures();
    EXPECT_EQ (player->getPolyphony(), 1);
}

TEST_F (GestureCollection, ManyStrokesMakeTheirGesturesInOneStep)
{
    // What one pass makes equals what drawing each stroke makes, in the group asked for, and one
    // undo takes it all back; refused strokes are skipped.
    auto* single = draw (sine(), { { 0.0f, 60.0f }, { 1.0f, 64.0f } });
    ASSERT_NE (single, nullptr);
    undo.beginNewTransaction();
    const auto before = documentText();

    using P = juce::Point<float>;
    // The middle stroke is refused, so results do not line up with the input: made[1] comes from
    // the third stroke.
    const std::vector<juce::Array<P>> strokes {
        juce::Array<P> (P (0.0f, 60.0f), P (1.0f, 64.0f)),
        juce::Array<P> (P (3.0f, 60.0f)),   // no duration
        juce::Array<P> (P (2.0f, 50.0f), P (2.5f, 51.0f), P (4.0f, 55.0f)),
    };
    const auto made = hub.createGestures (sine(), strokes, 7);
    ASSERT_EQ (made.size(), 2u);
    EXPECT_EQ (hub.getGestureComponents().size(), 3);

    auto withoutIdentity = [] (juce::ValueTree tree)
    {
        // A ValueTree passed by value still refers to the same node. Without the deep copy,
        // removing the properties would change the document itself.
        tree = tree.createCopy();
        for (auto id : { IDs::UUID, IDs::DisplayName, IDs::Group })
            tree.removeProperty (id, nullptr);
        return tree.toXmlString();
    };

    // UUID, name and group must differ between the two gestures, so they are left out; the rest
    // has to match the single stroke exactly.
    EXPECT_EQ (withoutIdentity (made[0]->getState()), withoutIdentity (single->getState()));
    EXPECT_EQ (made[1]->getCueTime(), 2.0);
    EXPECT_EQ (made[1]->getPitchEnvelope().getNumPoints(), 3);
    for (auto* gesture : made)
    {
        EXPECT_EQ (gesture->getGroup(), 7);
        EXPECT_EQ (gesture->getState().getParent(), hub.getGesturesTree());
        EXPECT_NE (gesture->getSource(), nullptr);
    }
    // The gesture drawn first already holds the plain name Sine.
    EXPECT_EQ (made[0]->getDisplayName(), "Sine-1");
    const auto after = documentText();

    // The pointers in made must not be used from here on, because the undo takes their gestures
    // out of the array.
    undo.undo();
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (hub.getGestureComponents().size(), 1);

    undo.redo();
    EXPECT_EQ (documentText(), after);
    EXPECT_EQ (hub.getGestureComponents().size(), 3);

    // A sound whose file is missing makes nothing.
    EXPECT_TRUE (hub.createGestures ({ "Basic/Missing.txt", ZebAssetManager::synthesis }, strokes, 1).empty());
    EXPECT_EQ (documentText(), after);
}
