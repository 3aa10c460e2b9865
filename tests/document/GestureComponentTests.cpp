// The gesture as a component on the gesture layer: placing, moving, resizing, groups, menus and
// drops, driven by mouse sequences with the select tool.
#include "canvas/CanvasTestSupport.h"
#include "document/ResourceFolders.h"
#include "support/Fixtures.h"

namespace
{
struct GestureOnLayer : CanvasFixture
{
    GestureOnLayer()
    {
        gesture = drawSpan (2.0f, 3.0f, 50.0f, 70.0f);   // (190, 90, 320, 220) on the layer
        undo.clearUndoHistory();
    }

    void expectPlace (Gesture* g, double cue, double low, double high)
    {
        EXPECT_NEAR (property (g, IDs::CueTime), cue, 1e-4);
        EXPECT_NEAR (property (g, IDs::MinMidics), low, 1e-4);
        EXPECT_NEAR (property (g, IDs::MaxMidics), high, 1e-4);
        EXPECT_NEAR (g->getCueTime(), cue, 1e-4);
    }

    /** Lassoes everything inside the rectangle with the select tool. */
    void lasso (juce::Rectangle<float> area)
    {
        mouse.press (area.getTopLeft());
        mouse.drag (area.getBottomRight());
        mouse.release (area.getBottomRight());
    }

    Gesture* gesture = nullptr;
};
} // namespace

TEST_F (GestureOnLayer, PlacesItselfFromItsCueAndPitchRange)
{
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (190, 90, 320, 220));

    // Every change of the view posts one placement of all gestures.
    layer.setVisibleArea ({ 0.0f, 40.0f, 20.0f, 40.0f });
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (190, 90, 320, 220));
    pumpMessages();
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (90, 90, 170, 220));

    // A gesture hidden with its track stays hidden however the view moves.
    gesture->setHiddenByTrack (true);
    layer.setVisibleArea ({ 1.0f, 40.0f, 10.0f, 40.0f });
    pumpMessages();
    EXPECT_FALSE (gesture->isVisible());
}

TEST_F (GestureOnLayer, AMoveCommitsFromTenPixelsAndUndoPutsItBack)
{
    // 9 px: nothing in the document, and the component goes back.
    mouse.dragAlong ({ 300, 200 }, { 309, 200 });
    expectPlace (gesture, 2.0, 50.0, 70.0);
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (190, 90, 320, 220));
    EXPECT_FALSE (undo.canUndo());

    mouse.dragAlong ({ 300, 200 }, { 400, 160 });
    expectPlace (gesture, 3.0, 54.0, 74.0);
    EXPECT_NEAR (property (gesture, IDs::CueLength), 3.0, 1e-6);
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (290, 50, 320, 220));
    EXPECT_EQ (hub.getCurrentGesture(), gesture);

    undo.beginNewTransaction();
    undo.undo();
    expectPlace (gesture, 2.0, 50.0, 70.0);
    EXPECT_EQ (gesture->getBounds(), juce::Rectangle<int> (190, 90, 320, 220));
}

TEST_F (GestureOnLayer, ADragPastTheCanvasEndsStopsThere)
{
    mouse.dragAlong ({ 300, 200 }, { -500, -900 });
    expectPlace (gesture, 0.0, 50.0 + (135.076232 - 70.0), 135.076232);

    const auto saved = hub.getDocumentTree().toXmlString();
    EXPECT_FALSE (saved.containsIgnoreCase ("nan") || saved.containsIgnoreCase ("inf"));
}

TEST_F (GestureOnLayer, GroupsAndSelectionsMoveTogether)
{
    auto* partner = drawSpan (6.0f, 2.0f, 45.0f, 55.0f);
    auto* bystander = drawSpan (1.0f, 0.5f, 72.0f, 76.0f);
    gesture->setGroup (3);
    partner->setGroup (3);
    undo.clearUndoHistory();

    // An unselected gesture of group 3: the whole group moves, and lights up.
    mouse.dragAlong ({ 300, 200 }, { 400, 200 });
    expectPlace (gesture, 3.0, 50.0, 70.0);
    expectPlace (partner, 7.0, 45.0, 55.0);
    expectPlace (bystander, 1.0, 72.0, 76.0);
    EXPECT_TRUE (partner->isHighlighted());

    // A lassoed ungrouped gesture moves the lasso selection.
    gesture->setGroup (0);
    partner->setGroup (0);
    lasso ({ 5, 5, 990, 390 });
    ASSERT_EQ (layer.getLassoSelection().getNumSelected(), 3);
    mouse.dragAlong ({ 400, 200 }, { 400, 180 });
    expectPlace (gesture, 3.0, 52.0, 72.0);
    expectPlace (partner, 7.0, 47.0, 57.0);
    expectPlace (bystander, 1.0, 74.0, 78.0);
}

TEST_F (GestureOnLayer, AltDragLeavesACopyBehind)
{
    mouse.dragAlong ({ 300, 200 }, { 500, 200 }, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (hub.getGestureComponents().size(), 2);
    auto* copy = hub.getGestureComponents()[1];

    expectPlace (gesture, 4.0, 50.0, 70.0);
    expectPlace (copy, 2.0, 50.0, 70.0);
    EXPECT_NE (copy->getUuidText(), gesture->getUuidText());
    EXPECT_NE (copy->getDisplayName(), gesture->getDisplayName());
    EXPECT_EQ (copy->getParentComponent(), &layer);
}

TEST_F (GestureOnLayer, TheRightEdgeSetsTheLengthAlone)
{
    gesture->mouseEnter (mouse.eventFor (*gesture, { 300, 200 }, {}));
    ASSERT_TRUE (gesture->getBorder().isVisible());
    EXPECT_EQ (&mouse.componentAt ({ 505, 200 }), &gesture->getBorder());

    // The edge resizes the component; its release announces the new width.
    gesture->setBounds (gesture->getBounds().withWidth (420));
    gesture->getBorder().mouseUp (mouse.eventFor (gesture->getBorder(), { 605, 200 }, {}));
    pumpMessages();
    EXPECT_NEAR (property (gesture, IDs::CueLength), 4.0, 1e-5);
    expectPlace (gesture, 2.0, 50.0, 70.0);

    // A release without a change of width changes nothing; an edge dragged over the start keeps
    // a length of one pixel.
    undo.beginNewTransaction();
    const int steps = undo.getNumActionsInCurrentTransaction();
    gesture->getBorder().mouseUp (mouse.eventFor (gesture->getBorder(), { 605, 200 }, {}));
    pumpMessages();
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), steps);

    gesture->setBounds (gesture->getBounds().withWidth (5));
    gesture->getBorder().mouseUp (mouse.eventFor (gesture->getBorder(), { 195, 200 }, {}));
    pumpMessages();
    EXPECT_NEAR (property (gesture, IDs::CueLength), 0.01, 1e-5);
}

TEST_F (GestureOnLayer, MenuActionsGroupAndBreak)
{
    auto* second = drawSpan (6.0f, 1.0f, 45.0f, 55.0f);
    auto* third = drawSpan (8.0f, 1.0f, 60.0f, 65.0f);
    third->setGroup (2);
    lasso ({ 5, 5, 990, 390 });
    ASSERT_EQ (layer.getLassoSelection().getNumSelected(), 3);
    EXPECT_TRUE (gesture->isSelected() && second->isSelected() && third->isSelected());

    gesture->performMenuItem (Gesture::createGroupItem, 0);
    EXPECT_EQ (gesture->getGroup(), 1);
    EXPECT_EQ (second->getGroup(), 1);
    EXPECT_EQ (third->getGroup(), 2);

    auto* loner = drawSpan (0.2f, 1.0f, 45.0f, 50.0f);
    undo.beginNewTransaction();
    loner->performMenuItem (Gesture::breakGroupItem, 0);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);

    second->performMenuItem (Gesture::breakGroupItem, 0);
    EXPECT_EQ (gesture->getGroup(), 0);
    EXPECT_EQ (second->getGroup(), 0);
    EXPECT_EQ (third->getGroup(), 2);

    EXPECT_EQ (gesture->makeMenu (4).getNumItems(), 4);
    EXPECT_EQ (gesture->makeMenu (3).getNumItems(), 3);
}

TEST_F (GestureOnLayer, GroupingRefusesWhenEveryNumberIsTaken)
{
    for (int group = 1; group <= 32; ++group)
        drawSpan (0.1f * (float) group, 0.05f, 45.0f, 50.0f)->setGroup (group);
    pumpMessages();

    layer.getLassoSelection().selectOnly (gesture);
    gesture->performMenuItem (Gesture::createGroupItem, 0);
    EXPECT_EQ (gesture->getGroup(), 0);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, "No free group");
}

TEST_F (GestureOnLayer, PressingSelectsAndTheLassoTakesOnlyWhatLiesWhollyInside)
{
    auto* other = drawSpan (6.0f, 1.0f, 45.0f, 55.0f);   // (590, 240, 120, 120)

    lasso ({ 580, 230, 130, 130 });
    EXPECT_TRUE (other->isSelected());
    EXPECT_FALSE (gesture->isSelected());
    lasso ({ 580, 230, 129, 130 });
    EXPECT_FALSE (other->isSelected()) << "a gesture sticking out by one pixel is not taken";

    // A press on an unselected gesture empties the selection and makes it current, with its
    // editors on; a press on the empty layer clears the current gesture.
    lasso ({ 580, 230, 130, 130 });
    mouse.click ({ 300, 200 });
    EXPECT_EQ (layer.getLassoSelection().getNumSelected(), 0);
    EXPECT_FALSE (other->isSelected());
    EXPECT_EQ (hub.getCurrentGesture(), gesture);
    EXPECT_TRUE (gesture->isEditing());

    mouse.click ({ 900, 50 });
    EXPECT_EQ (hub.getCurrentGesture(), nullptr);
    EXPECT_FALSE (gesture->isEditing());

    // The selection forgets a deleted gesture.
    lasso ({ 580, 230, 130, 130 });
    hub.deleteSelectedGestures();
    EXPECT_EQ (layer.getLassoSelection().getNumSelected(), 0);
}

TEST_F (GestureOnLayer, DroppedSoundsAndGestureListItems)
{
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;
    juce::Component source;
    const auto before = hub.getDocumentTree().toXmlString();

    // Gestures and groups from the list, a text that names no sound, and an oscillator gesture
    // given a sound: nothing changes.
    for (auto text : { juce::String ("%gesture:") + gesture->getUuidText(), juce::String ("%group:1"),
                       juce::String ("Dragged from FileTreeView"), getDefaultSoundsFolder().getChildFile ("Pluck110.wav").getFullPathName() })
        gesture->itemDropped (SourceDetails (text, &source, { 10, 10 }));
    EXPECT_EQ (hub.getDocumentTree().toXmlString(), before);
    EXPECT_FALSE (gesture->isDragOver());

    // A sample gesture takes a readable sound, relative path and location together.
    hub.setSelectedSound ({ "Harmonic220.wav", ZebAssetManager::factorySounds });
    auto* sampled = hub.createGesture (hub.getSelectedSound(), juce::Array<juce::Point<float>> { juce::Point<float> (6.0f, 50.0f), juce::Point<float> (7.0f, 52.0f), juce::Point<float> (8.0f, 51.0f) });
    ASSERT_NE (sampled, nullptr);
    undo.beginNewTransaction();

    for (auto bad : { juce::String ("Dragged from FileTreeView"), fixtureFile ("NotAudio.wav").getFullPathName() })
        sampled->itemDropped (SourceDetails (bad, &source, { 10, 10 }));
    EXPECT_EQ (sampled->getState().getProperty (IDs::OriginalFile).toString(), "Harmonic220.wav");

    sampled->itemDropped (SourceDetails (getDefaultSoundsFolder().getChildFile ("Pluck110.wav").getFullPathName(), &source, { 10, 10 }));
    EXPECT_EQ (sampled->getState().getProperty (IDs::OriginalFile).toString(), "Pluck110.wav");
    EXPECT_EQ (sampled->getState().getProperty (IDs::OriginalLocation).toString(), "Factory");
    EXPECT_TRUE (sampled->getAudioMosaic()->getName().endsWith ("Pluck110.wav"));

    undo.undo();
    EXPECT_EQ (sampled->getState().getProperty (IDs::OriginalFile).toString(), "Harmonic220.wav");
    EXPECT_TRUE (sampled->getAudioMosaic()->getName().endsWith ("Harmonic220.wav"));
}

TEST_F (GestureOnLayer, HoverAndSelectionDrawTheFrameUnlessOnlyCurvesAreShown)
{
    auto frameAlpha = [&] {
        juce::Image image (juce::Image::ARGB, gesture->getWidth(), gesture->getHeight(), true);
        juce::Graphics g (image);
        gesture->paint (g);
        return image.getPixelAt (gesture->getWidth() / 2, 4).getAlpha();   // on the frame's top edge
    };

    EXPECT_EQ (frameAlpha(), 0);
    gesture->mouseEnter (mouse.eventFor (*gesture, { 300, 200 }, {}));
    EXPECT_GT (frameAlpha(), 0);
    EXPECT_TRUE (gesture->getAmplitudeEditor().isVisible());

    layer.getDisplayStyle().onlyPitchCurvesAreDisplayed = true;
    EXPECT_EQ (frameAlpha(), 0);
    layer.getDisplayStyle().onlyPitchCurvesAreDisplayed = false;

    // While its curves are edited the gesture keeps its hover; a mouse that left meanwhile
    // leaves no frame once the editing ends.
    gesture->activateEditors();
    gesture->mouseExit (mouse.eventFor (*gesture, { 900, 50 }, {}));
    EXPECT_TRUE (gesture->isHovered());
    gesture->deactivateEditors();
    EXPECT_FALSE (gesture->isHovered());
    EXPECT_FALSE (gesture->getAmplitudeEditor().isVisible());
    EXPECT_EQ (frameAlpha(), 0);
}

TEST_F (GestureOnLayer, TheMenusOpenAtThePointer)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "a pop-up menu needs a display";

    canvas.setTopLeftPosition ({ 40, 30 });
    canvas.addToDesktop (0);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

    // The right button opens the four items at the press; Ctrl with a click the first three at
    // the release. Either opens just below the pointer, not at the gesture's lower-left corner.
    struct Case { juce::Point<float> press, release; juce::ModifierKeys mods; int items; };
    const Case cases[] = { { { 300, 200 }, { 300, 200 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 4 },
                           { { 450, 120 }, { 453, 122 }, ctrl, 3 } };
    for (const auto& c : cases)
    {
        gesture->modifierKeysChanged (c.mods.withoutMouseButtons());
        mouse.press (c.press, c.mods);
        mouse.release (c.release, c.mods.withoutMouseButtons());

        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menu, nullptr) << c.items;
        const auto opensAt = c.mods.isRightButtonDown() ? c.press : c.release;
        EXPECT_EQ (menu->getScreenPosition(), canvas.localPointToGlobal (opensAt.roundToInt()) + juce::Point<int> (0, 1)) << c.items;
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
        gesture->modifierKeysChanged ({});
    }
}
