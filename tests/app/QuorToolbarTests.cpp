// The tool bar: its layout, the two groups, the tools and the pen menu, the edit and transport
// actions, and the pictures compiled into the program.
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "app/QuorToolbar.h"
#include "app/SideBar.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"
#include "support/MessageLoop.h"
#include "support/TestApplication.h"
#include "canvas/SyntheticMouse.h"

namespace
{
// The fixture runs the whole main content inside a test application and presses its buttons as a
// user would. Clicks are made with triggerClick(), which JUCE delivers later through the message
// queue, so a test pumps messages before it looks at the result. Results are read from the
// application's current tool, the hub's gestures, the player and the canvas layer, and not only
// from the buttons. The plain TEST cases need none of this, since layoutFor() and getPicture() are
// static.
struct Toolbar : ::testing::Test
{
    Toolbar()
    {
        ScribtoneApp::setCurrentTool (0);
        content.setSize (1280, 1024);
        hub.getGesturesTree();
        pumpMessages();
    }

    // Tests leave other tools chosen, so tool 0 is put back here. The body runs before any member
    // is destroyed, so the application and the content still exist.
    ~Toolbar() override { ScribtoneApp::setCurrentTool (0); }

    // Adds a gesture lasting from start to start + 1 on the time axis, so draw (30.0f) covers 30
    // to 31. The pointer is borrowed: once CLEAR has removed the gesture, a test must not follow
    // it.
    Gesture* draw (float start)
    {
        auto* gesture = hub.createGesture ({ "Basic/Sine.txt", ZebAssetManager::synthesis },
                                           { juce::Point<float> (start, 50.0f), juce::Point<float> (start + 1.0f, 60.0f) });
        pumpMessages();
        return gesture;
    }

    int currentTab() { return content.getSideBar()->getTabs().getCurrentTabIndex(); }

    // Must stay the first member: the initialisers below ask ScribtoneApp for the hub, the player
    // and the device manager. Destruction runs in reverse, so the content goes before the
    // application it uses.
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    MainContentComponent content { ScribtoneApp::getDeviceManager(), &hub };
    // This reference and the two below point into content and hold only as long as it does, so
    // they have to be declared after it.
    QuorToolbar& bar = *content.getToolbar();
    DisplayArea& canvas = *content.getDisplayArea();
    DisplayGestures& layer = *canvas.getDisplayGestures();
};
} // namespace

TEST (ToolbarLayout, ButtonsAreCutOffBothEndsAsLongAsThereIsRoom)
{
    // With square buttons of 93, the bar's height, the right end gives 1280 - 93 = 1187 for STOP,
    // then 1094 and 1001. From the left, SWITCH and six slots take 7 * 93 = 651, where RESET
    // starts. Language ends at 930, short of REC at 1001, so everything fits.
    const auto wide = QuorToolbar::layoutFor ({ 0, 0, 1280, 93 });
    EXPECT_EQ (wide.stop, juce::Rectangle<int> (1187, 0, 93, 93));
    EXPECT_EQ (wide.play.getX(), 1094);
    EXPECT_EQ (wide.rec.getX(), 1001);
    EXPECT_EQ (wide.switchButton, juce::Rectangle<int> (0, 0, 93, 93));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (wide.slots[(size_t) i].getX(), 93 * (i + 1));
    EXPECT_EQ (wide.reset.getX(), 651);
    EXPECT_EQ (wide.help.getX(), 744);
    EXPECT_EQ (wide.language, juce::Rectangle<int> (837, 0, 93, 93));

    // A narrow bar: the transport first, then SWITCH; a button that finds no room gets no width.
    const auto narrow = QuorToolbar::layoutFor ({ 0, 0, 250, 93 });
    EXPECT_EQ (narrow.stop, juce::Rectangle<int> (157, 0, 93, 93));
    EXPECT_EQ (narrow.play, juce::Rectangle<int> (64, 0, 93, 93));
    // STOP and PLAY use 186 of the 250, so REC gets the remaining 64 instead of a full 93, and
    // nothing is left for the buttons placed after it.
    EXPECT_EQ (narrow.rec, juce::Rectangle<int> (0, 0, 64, 93));
    EXPECT_EQ (narrow.switchButton.getWidth(), 0);
    EXPECT_EQ (narrow.language.getWidth(), 0);
}

TEST (ToolbarPictures, EveryPictureIsCompiledIn)
{
    const char* names[] = { "ButtonLanguage", "ButtonPlay", "ButtonStop", "ButtonSwitch", "ButtonOpen", "ButtonSave",
                            "ButtonSoundLibs", "ButtonSettings", "ButtonExport", "ButtonAbout", "ButtonSelect", "ButtonNav",
                            "ButtonClear", "ButtonUndo", "ButtonRedo", "ButtonReset", "ButtonHelp" };
    for (auto* name : names)
        for (auto suffix : { ".png", "Clicked.png" })
        {
            const auto file = juce::String (name) + suffix;
            const auto picture = QuorToolbar::getPicture (file.toRawUTF8());
            ASSERT_TRUE (picture.isValid()) << file;
            EXPECT_EQ (picture.getWidth(), juce::String (name) == "ButtonLanguage" ? 360 : 170) << file;
        }

    // These names are written out because "Clicked" does not simply end them, as the suffixes
    // above assume, or because only their height of 170 is checked.
    for (auto* file : { "ButtonREC.png", "ButtonRecClicked.png", "ButtonDrawTrg.png", "ButtonDrawClickedTrg.png",
                        "ButtonLineTrg.png", "ButtonLineClickedTrg.png", "ButtonDraw.png", "ButtonLine.png" })
        EXPECT_EQ (QuorToolbar::getPicture (file).getHeight(), 170) << file;

    // An unknown name gives an invalid image, which is what makes the isValid() check above able
    // to fail.
    EXPECT_FALSE (QuorToolbar::getPicture ("NoSuchPicture.png").isValid());
}

TEST_F (Toolbar, SwitchFlipsTheGroupsAndHidesTheSideBar)
{
    EXPECT_TRUE (bar.selectButton->isVisible());
    EXPECT_TRUE (bar.languageButton->isVisible());
    EXPECT_FALSE (bar.openButton->isVisible());
    // Both groups occupy the same places, so visibility alone decides which button of a pair the
    // user can reach.
    EXPECT_EQ (bar.openButton->getBounds(), bar.selectButton->getBounds());

    bar.switchButton->triggerClick();
    pumpMessages();
    EXPECT_FALSE (bar.isEditGroupShown());
    EXPECT_TRUE (bar.openButton->isVisible());
    EXPECT_FALSE (bar.selectButton->isVisible());
    EXPECT_FALSE (content.getSideBar()->isVisible());
    EXPECT_TRUE (bar.playButton->isVisible());

    bar.switchButton->triggerClick();
    pumpMessages();
    EXPECT_TRUE (bar.selectButton->isVisible());
    // Flipping back restores the edit group but not the side bar, which stays hidden.
    EXPECT_FALSE (content.getSideBar()->isVisible());
}

TEST_F (Toolbar, ToolButtonsChooseTheCanvasTool)
{
    bar.navButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 1);

    // Leaves the side bar on another tab first, so that finding tab 3 below shows that the Select
    // click changed it.
    content.getSideBar()->getTabs().setCurrentTabIndex (1);
    bar.selectButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 0);
    EXPECT_EQ (currentTab(), 3);
    EXPECT_TRUE (bar.selectButton->getToggleState());
    EXPECT_FALSE (bar.navButton->getToggleState());

    // The pen: freehand first; a pen-menu choice changes the mode, a dismissed menu keeps it.
    bar.multiToolButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 2);

    // Mode 2 goes with tool 3, whereas the plain click above, in the starting mode, gave tool 2.
    bar.penModeChosen (2);
    EXPECT_EQ (bar.getPenMode(), 2);
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 3);
    ScribtoneApp::setCurrentTool (0);
    // 0 stands for a dismissed menu. Tool 0 was set just before, so this shows that dismissal
    // still takes up the pen, in the mode it already had.
    bar.penModeChosen (0);
    EXPECT_EQ (bar.getPenMode(), 2);
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 3);
    EXPECT_EQ (bar.multiToolButton->getNormalImage().getPixelAt (85, 85), QuorToolbar::getPicture ("ButtonLineTrg.png").getPixelAt (85, 85));
}

TEST_F (Toolbar, HoldingThePenOpensItsMenuButAShortClickNeverDoes)
{
    int menus = 0;
    // Replaces the button's own action with a counter, so no real menu opens during the test.
    bar.multiToolButton->longPressAction = [&] { ++menus; };
    SyntheticMouse mouse { *bar.multiToolButton };

    mouse.press ({ 10, 10 });
    // Ticks are made by hand, so the test does not depend on real time: the first does nothing,
    // the second fires the action.
    bar.multiToolButton->holdTick();
    EXPECT_EQ (menus, 0);
    bar.multiToolButton->holdTick();
    EXPECT_EQ (menus, 1);
    mouse.release ({ 10, 10 });

    // A short click, then a second press: the count starts again from zero.
    mouse.press ({ 10, 10 });
    bar.multiToolButton->holdTick();
    mouse.release ({ 10, 10 });
    mouse.press ({ 10, 10 });
    // This is the second tick overall but the first of this press. If the count survived the
    // release, the menu would open here and menus would be 2.
    bar.multiToolButton->holdTick();
    EXPECT_EQ (menus, 1);
    mouse.release ({ 10, 10 });
    bar.multiToolButton->holdTick();
    bar.multiToolButton->holdTick();
    EXPECT_EQ (menus, 1) << "released, the button never opens its menu";
}

TEST_F (Toolbar, ClearUndoRedoAndReset)
{
    auto* first = draw (1.0f);
    auto* second = draw (3.0f);
    auto* third = draw (30.0f);

    // With a current gesture CLEAR removes that one only, and empties the selection.
    layer.getLassoSelection().selectOnly (second);
    // The current gesture and the selected one differ on purpose: CLEAR must take first and leave
    // second in place, merely deselected.
    hub.setCurrentGesture (first);
    bar.clearButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (hub.getGestureComponents().size(), 2);
    EXPECT_EQ (layer.getLassoSelection().getNumSelected(), 0);

    layer.getLassoSelection().selectOnly (second);
    // No gesture is current any more, so this time CLEAR removes the selected one.
    bar.clearButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_EQ (hub.getGestureComponents().getFirst(), third);

    // UNDO deselects what is selected, then undoes; REDO does not deselect.
    hub.getUndoManager().beginNewTransaction();
    layer.getLassoSelection().selectOnly (third);
    bar.undoButton->triggerClick();
    pumpMessages();
    // Undo brings back second, giving two gestures again; the redo below removes it once more.
    EXPECT_EQ (hub.getGestureComponents().size(), 2);
    EXPECT_FALSE (third->isSelected());

    layer.getLassoSelection().selectOnly (third);
    bar.redoButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (hub.getGestureComponents().size(), 1);
    EXPECT_TRUE (third->isSelected());

    bar.resetButton->triggerClick();
    pumpMessages();
    // Only third is left, starting at 30, and the view begins 1 before it, at 29.
    EXPECT_NEAR (layer.getVisibleArea().getX(), 29.0f, 1e-4);
    EXPECT_NEAR (layer.getVisibleArea().getWidth(), 32.0f, 1e-4);
}

TEST_F (Toolbar, PlayLightsWhileTheEnginePlaysAndStopShowsWhereTheNextPlayStarts)
{
    const auto pumpUntil = [] (std::function<bool()> done)
    {
        // Gives up after 100 rounds of 20 ms, about 2 s of pumping, so a button that never changes
        // fails the test instead of hanging it.
        for (int i = 0; i < 100 && ! done(); ++i)
            pumpMessages (20);
        return done();
    };

    player.prepareToPlay (512, 48000.0);
    layer.setVisibleArea ({ 20.0f, 40.0f, 25.0f, 40.0f });
    canvas.setPlayheadStartTime (21.5f);
    EXPECT_FALSE (bar.playButton->getToggleState());

    bar.playButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::playing);
    // 21.5 * 48000 = 1032000 samples. The half second matters: a marker cut to whole seconds would
    // give 1008000.
    EXPECT_EQ (player.getPlayPosition(), (juce::int64) (21.5 * 48000.0));
    EXPECT_TRUE (bar.playButton->getToggleState());

    // Played on to 30 s, then STOP: the engine and the play line wait at the marker, where the
    // next PLAY starts, not at 30 s nor at the marker's whole second.
    player.setPlayTimeSeconds (30.0);
    // Carries the engine's position over to the play line; the test calls it itself before reading
    // getPlayheadTime().
    canvas.followPlayback();
    EXPECT_EQ (layer.getPlayheadTime(), 30.0f);
    bar.stopButton->triggerClick();
    pumpMessages();
    canvas.followPlayback();
    EXPECT_EQ (player.getPlayState(), SoundsPlayer::stopped);
    EXPECT_FALSE (bar.playButton->getToggleState());
    EXPECT_EQ (player.getPlayPosition(), (juce::int64) (21.5 * 48000.0));
    EXPECT_EQ (layer.getPlayheadTime(), 21.5f);
    EXPECT_EQ (canvas.getDisplayPluginParam()->getPlayTime(), 21.5f);

    // Started and stopped by the engine's keys, not the tool bar: PLAY follows all the same.
    player.setPlayState (SoundsPlayer::playing);
    // No click is involved here, so the button can only catch up while messages run, hence the
    // wait.
    EXPECT_TRUE (pumpUntil ([&] { return bar.playButton->getToggleState(); }));
    player.setPlayState (SoundsPlayer::stopped);
    EXPECT_TRUE (pumpUntil ([&] { return ! bar.playButton->getToggleState(); }));

    // A double click on STOP rewinds the marker, the engine and the view to 0 s.
    bar.stopButton->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                                        bar.stopButton.get(), bar.stopButton.get(), juce::Time(), {}, juce::Time(), 2, false));
    // The double click was handed straight to the button, not queued, so no pumping is needed
    // before this.
    canvas.followPlayback();
    EXPECT_EQ (canvas.getPlayheadStartTime(), 0.0);
    EXPECT_EQ (player.getPlayPosition(), 0);
    EXPECT_EQ (layer.getPlayheadTime(), 0.0f);
    EXPECT_EQ (layer.getVisibleArea().getX(), 0.0f);
    // The view moves from 20 to 0 but keeps its width of 25: rewinding does not change the zoom.
    EXPECT_EQ (layer.getVisibleArea().getWidth(), 25.0f);
    EXPECT_EQ (canvas.getVisibleArea().getX(), 0.0f);
}

TEST_F (Toolbar, TheButtonOfTheCurrentToolLooksPressedFromTheStart)
{
    // Collects the names of all tool buttons that look pressed, so one comparison catches both a
    // button that is not lit and a second one that should not be.
    const auto pressed = [this]
    {
        juce::StringArray names;
        // The casts give the list a single element type, which the loop needs to deduce it.
        for (auto* button : { (juce::Button*) bar.selectButton.get(), (juce::Button*) bar.navButton.get(), (juce::Button*) bar.multiToolButton.get() })
            if (button->getToggleState())
                names.add (button->getName());
        return names;
    };

    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 0);
    EXPECT_EQ (pressed(), juce::StringArray ("Select"));

    bar.navButton->triggerClick();
    pumpMessages();
    EXPECT_EQ (pressed(), juce::StringArray ("NAV"));

    // The pen menu chooses the pen without a click on its button: the button shows it all the same.
    bar.penModeChosen (2);
    EXPECT_EQ (ScribtoneApp::getCurrentTool(), 3);
    EXPECT_EQ (pressed(), juce::StringArray ("MultiTool"));

    // A bar made while another tool is on shows that one.
    MainContentComponent second { ScribtoneApp::getDeviceManager(), &hub };
    // Nothing was clicked in this second bar, so its state can only come from the tool that was
    // current when it was made.
    EXPECT_TRUE (second.getToolbar()->multiToolButton->getToggleState());
    EXPECT_FALSE (second.getToolbar()->selectButton->getToggleState());
}
