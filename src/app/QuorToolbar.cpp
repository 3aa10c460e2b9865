/*
 * Builds a toolbar of picture buttons and turns their clicks into calls on the main content, its
 * canvas and the player. A click on a listened button reaches buttonClicked first, which closes
 * windows left open, and then the button's own onClick. Two groups of buttons share the same
 * places, and showEditGroup decides which of them is seen. What the buttons show is read back from
 * its source: showTransport asks the player and the content, showCurrentTool the chosen tool. The
 * constructor makes the buttons first, then sets group and tool, and registers as a listener last.
 */
#include "app/QuorToolbar.h"

#include "app/AppServices.h"
#include "app/MainContentComponent.h"
#include "app/ScribtoneApp.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"

#include <ToolbarPictures.h>

namespace
{
// Any number but 0 makes a radio group in JUCE; buttons exclude each other when they share both
// this number and their parent.
constexpr int toolRadioGroup = 99;
constexpr int gesturesTab = 3, soundsTab = 0, rememberedTab = -1;

// An ImageButton draws its pressed picture also while its toggle state is on, so `pressed` is what
// marks the chosen tool and a running playback or recording.
void setPictures (juce::ImageButton& button, const char* normal, const char* pressed,
                  juce::Colour normalOverlay = juce::Colours::transparentBlack)
{
    // Rescaled with the button, proportions kept, no picture of its own for the mouse-over
    // state, and the whole button takes clicks.
    button.setImages (false, true, true,
                      QuorToolbar::getPicture (normal), 1.0f, normalOverlay,
                      juce::Image(), 1.0f, juce::Colours::transparentBlack,
                      QuorToolbar::getPicture (pressed), 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

// Parsed anew at each call and owned by the caller. An unknown file name gives null, which leaves
// a menu item without a picture.
std::unique_ptr<juce::Drawable> drawableOf (const char* fileName)
{
    int size = 0;
    const auto* data = QuorToolbar::getPictureData (fileName, size);
    return data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr;
}
} // namespace

//==============================================================================
void ZebButton::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE reports a double click after the second release, when a button's ordinary click action
    // has normally run twice already: the action here comes on top of those clicks.
    if (onDoubleClick != nullptr)
        onDoubleClick();
}

ToolButton::ToolButton (const juce::String& name) : juce::ImageButton (name)
{
    // Off for a plain tool button; the toolbar's asTool turns it on for the buttons of the radio
    // group.
    setClickingTogglesState (false);
}

void ToolButton::mouseDown (const juce::MouseEvent&)
{
    // The pressed picture shows at once; the click itself comes with the release. Every press
    // counts from zero, so a short click never leaves a running count behind it.
    setState (buttonDown);
    // The base class's mouseDown is not called. Its mouseUp clicks only a button it finds in the
    // down state, so the setState above is also what makes the later click possible.
    held = true;
    heldTime = 0;
    // holdTick adds the same 250 at each call: change the two together, or heldTime no longer
    // counts milliseconds.
    startTimer (250);
}

void ToolButton::mouseUp (const juce::MouseEvent& e)
{
    // The hold ends before the base class handles the release, because that may run onClick, and
    // no long press should fire in the middle of a click.
    held = false;
    stopTimer();
    heldTime = 0;
    juce::ImageButton::mouseUp (e);
}

void ToolButton::holdTick()
{
    // The first tick makes 250, the second 500, so a press held for about half a second is a long
    // one; a release before the second tick leaves only the click.
    heldTime += 250;
    if (heldTime >= 500 && held)
    {
        // Stopped before the action runs, so that one press gives one long press however long it
        // lasts; the next mouseDown starts the count again.
        stopTimer();
        heldTime = 0;
        if (longPressAction != nullptr)
            longPressAction();
    }
}

//==============================================================================
const char* QuorToolbar::getPictureData (const char* fileName, int& size)
{
    // The two generated lists run in parallel: the index of the original file name finds the
    // resource's name. The comparison minds upper and lower case, as in "ButtonREC.png" beside
    // "ButtonRecClicked.png". The data is part of the program and must not be freed.
    for (int i = 0; i < ToolbarPictures::namedResourceListSize; ++i)
        if (juce::String (ToolbarPictures::originalFilenames[i]) == fileName)
            return ToolbarPictures::getNamedResource (ToolbarPictures::namedResourceList[i], size);

    size = 0;
    return nullptr;
}

juce::Image QuorToolbar::getPicture (const char* fileName)
{
    int size = 0;
    const auto* data = getPictureData (fileName, size);
    // The cache shares one decoded picture between calls for the same data while it holds it, so
    // changing the pen's pictures back and forth is cheap. An unknown name gives a null image,
    // which draws nothing.
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

//==============================================================================
QuorToolbar::QuorToolbar (MainContentComponent& owner)
    : content (owner), player (owner.getPlayer())
{
    // The button's class is taken from the member's own pointer type, so one lambda makes every
    // kind. `listened` decides whether clicks also pass through buttonClicked; the three tools do
    // without it, since setTool closes the help page itself.
    auto make = [this] (auto& member, const char* name, bool listened, const char* normal, const char* pressed)
    {
        member = std::make_unique<std::remove_reference_t<decltype (*member)>> (name);
        addAndMakeVisible (*member);
        if (listened)
            member->addListener (this);
        setPictures (*member, normal, pressed);
    };
    // In a radio group a click on the button that is already on leaves it on and still runs
    // onClick, so Select, for one, brings its side bar tab back.
    auto asTool = [] (juce::Button& button)
    {
        button.setClickingTogglesState (true);
        button.setRadioGroupId (toolRadioGroup);
    };

    make (languageButton, "Language", true, "ButtonLanguage.png", "ButtonLanguageClicked.png");
    languageButton->onClick = [this] { content.showLanguageWindow(); };
    penModeMenuAction = [this] { showPenModeMenu(); };

    make (playButton, "PLAY", true, "ButtonPlay.png", "ButtonPlayClicked.png");
    playButton->onClick = [this]
    {
        content.startPlayback();
        showTransport();
    };

    make (stopButton, "STOP", true, "ButtonStop.png", "ButtonStopClicked.png");
    stopButton->onClick = [this]
    {
        content.stopRecordingAndRewind();
        showTransport();
    };
    stopButton->setDoubleClickAction ([this]
    {
        // The marker goes back first, so that the rewind puts the next start at 0 s.
        if (auto* canvas = content.getDisplayArea())
        {
            canvas->setPlayheadStartTime (0.0f);
            canvas->updatePlayheadStartMarker();
            canvas->repaint();
            canvas->scrollToStart();
        }
        // The single clicks of this double click have already run the action above with the marker
        // where it was; the rewind is repeated now that the marker is at 0.
        content.stopRecordingAndRewind();
        showTransport();
    });

    // `true` sends the command asynchronously, so the recording has not begun when onClick
    // returns. The button is therefore not lit here but by a later showTransport.
    make (recButton, "REC", true, "ButtonREC.png", "ButtonRecClicked.png");
    // The recorder answers the engine's Record command.
    recButton->onClick = [] { ScribtoneApp::getCommandManager().invokeDirectly (SoundsPlayer::recordCommand, true); };

    make (switchButton, "SWITCH", true, "ButtonSwitch.png", "ButtonSwitchClicked.png");
    switchButton->onClick = [this]
    {
        content.closeSideBar();
        showEditGroup (! editGroupShown);
    };

    make (openButton, "OPEN", false, "ButtonOpen.png", "ButtonOpenClicked.png");
    openButton->onClick = [this] { content.chooseProjectFileToOpen(); };

    make (saveButton, "SAVE", true, "ButtonSave.png", "ButtonSaveClicked.png");
    saveButton->onClick = [this] { content.chooseProjectFileToSave(); };

    make (soundLibsButton, "SoundLIBS", true, "ButtonSoundLibs.png", "ButtonSoundLibsClicked.png");
    soundLibsButton->onClick = [this] { content.showSideBarTab (soundsTab); };

    make (settingsButton, "SETTINGS", true, "ButtonSettings.png", "ButtonSettingsClicked.png");
    settingsButton->onClick = [this] { content.showSettingsWindow (true); };

    make (exportButton, "EXPORT", true, "ButtonExport.png", "ButtonExportClicked.png");
    exportButton->onClick = [this] { content.chooseExportFile(); };

    make (aboutButton, "ABOUT", true, "ButtonAbout.png", "ButtonAboutClicked.png");
    aboutButton->onClick = [this] { content.showInfoPage(); };

    // A radio action also runs for the button that the click switches off: each acts only when on.
    make (selectButton, "Select", false, "ButtonSelect.png", "ButtonSelectClicked.png");
    asTool (*selectButton);
    selectButton->onClick = [this]
    {
        if (! selectButton->getToggleState())
            return;
        setTool (CanvasTool::select);
        content.showSideBarTab (gesturesTab);
    };

    make (navButton, "NAV", false, "ButtonNav.png", "ButtonNavClicked.png");
    asTool (*navButton);
    // Acts on the press, where the other two tools wait for the release.
    navButton->setTriggeredOnMouseDown (true);
    navButton->onClick = [this]
    {
        if (navButton->getToggleState())
            setTool (CanvasTool::navigate);
    };

    make (multiToolButton, "MultiTool", false, "ButtonDrawTrg.png", "ButtonDrawClickedTrg.png");
    asTool (*multiToolButton);
    multiToolButton->onClick = [this]
    {
        if (! multiToolButton->getToggleState())
            return;
        // Mode 1 is freehand and any other value point by point; penModeChosen makes the same
        // choice and must stay in step.
        setTool (penMode == 1 ? CanvasTool::freehand : CanvasTool::pointByPoint);
        content.showSideBarTab (rememberedTab);
    };

    make (clearButton, "CLEAR", true, "ButtonClear.png", "ButtonClearClicked.png");
    clearButton->onClick = [this] { content.deleteGestures(); };
    // The clicks that make up the double click have already run deleteGestures by the time this
    // asks about the rest.
    clearButton->setDoubleClickAction ([this] { content.confirmDeleteAll(); });

    make (undoButton, "UNDO", true, "ButtonUndo.png", "ButtonUndoClicked.png");
    undoButton->onClick = [this]
    {
        auto& hub = content.getMediator();
        auto* canvas = content.getDisplayArea();
        auto* layer = canvas != nullptr ? canvas->getDisplayGestures() : nullptr;

        // The selection goes before the undo, which may change or remove the very gestures that
        // are selected. Without a canvas or its gesture layer the undo still runs.
        if (layer != nullptr && (hub.getCurrentGesture() != nullptr || layer->getLassoSelection().getNumSelected() > 0))
            layer->deselectAllGestures();
        hub.getUndoManager().undo();
    };

    make (redoButton, "REDO", true, "ButtonRedo.png", "ButtonRedoClicked.png");
    redoButton->onClick = [this] { content.getMediator().getUndoManager().redo(); };

    make (resetButton, "RESET", true, "ButtonReset.png", "ButtonResetClicked.png");
    resetButton->onClick = [this]
    {
        if (auto* canvas = content.getDisplayArea())
        {
            if (auto* layer = canvas->getDisplayGestures())
                layer->showAllGestures();
            if (auto* parameterLayer = canvas->getDisplayPluginParam())
                parameterLayer->showAllGestures();
        }
    };

    make (helpButton, "HELP", true, "ButtonHelp.png", "ButtonHelpClicked.png");
    helpButton->onClick = [this] { content.showUserManual(); };

    // make left every button visible, with pairs of them meant for the same place: this hides one
    // of the two groups from the start.
    showEditGroup (editGroupShown);
    multiToolButton->longPressAction = penModeMenuAction;
    showCurrentTool();

    // Registered only now because the callbacks use playButton and recButton, which must exist by
    // then.
    player.addChangeListener (this);
    content.addChangeListener (this);
    player.addPlayStateListener (this);
}

QuorToolbar::~QuorToolbar()
{
    // Both broadcasters are held by reference and must outlive the toolbar; left registered, they
    // would call a deleted object.
    player.removePlayStateListener (this);
    content.removeChangeListener (this);
    player.removeChangeListener (this);
}

//==============================================================================
void QuorToolbar::showEditGroup (bool shouldShowEditGroup)
{
    editGroupShown = shouldShowEditGroup;

    // The casts give the list one element type, as these buttons are of different classes. Stop,
    // play, record and the switch are in neither list and stay visible in both groups.
    for (auto* button : { (juce::Button*) selectButton.get(), (juce::Button*) navButton.get(), (juce::Button*) multiToolButton.get(),
                          (juce::Button*) clearButton.get(), (juce::Button*) undoButton.get(), (juce::Button*) redoButton.get(),
                          (juce::Button*) resetButton.get(), (juce::Button*) helpButton.get(), (juce::Button*) languageButton.get() })
        button->setVisible (shouldShowEditGroup);

    for (auto* button : { openButton.get(), saveButton.get(), soundLibsButton.get(), exportButton.get(),
                          settingsButton.get(), aboutButton.get() })
        button->setVisible (! shouldShowEditGroup);
}

void QuorToolbar::setMultiToolImages (juce::ImageButton& button, int menuResult)
{
    // The menu gives 0 when it is dismissed, and the current mode then keeps its picture: with
    // penMode 2 and a result of 0, the line pictures stay.
    const int mode = (menuResult == 1 || menuResult == 2) ? menuResult : penMode;

    // Both states keep their own colours: a grey overlay would turn the picture into a plain
    // grey disc whose pen no one could make out.
    if (mode == 2)
        setPictures (button, "ButtonLineTrg.png", "ButtonLineClickedTrg.png");
    else
        setPictures (button, "ButtonDrawTrg.png", "ButtonDrawClickedTrg.png");

    button.repaint();
}

void QuorToolbar::showPenModeMenu()
{
    juce::PopupMenu menu;
    // The item numbers are the values penMode takes. They start at 1 because JUCE keeps 0 for a
    // menu closed without a choice.
    menu.addItem (1, {}, true, false, drawableOf ("ButtonDraw.png"));
    menu.addItem (2, {}, true, false, drawableOf ("ButtonLine.png"));

    // Returns at once, and the answer comes later; the toolbar may be gone by then, which the safe
    // pointer shows by being null.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (multiToolButton.get())
                            .withMinimumNumColumns (2)
                            .withStandardItemHeight (50),
                        [bar = SafePointer<QuorToolbar> (this)] (int result)
                        {
                            if (bar != nullptr)
                                bar->penModeChosen (result);
                        });
}

void QuorToolbar::penModeChosen (int menuResult)
{
    // With penMode 1, a result of 2 sets the line pictures, makes penMode 2 and chooses point by
    // point. A result of 0 changes neither picture nor mode, but still makes the pen the current
    // tool.
    setMultiToolImages (*multiToolButton, menuResult);
    if (menuResult != 0)
        penMode = menuResult;
    setTool (penMode == 1 ? CanvasTool::freehand : CanvasTool::pointByPoint);
}

void QuorToolbar::setTool (CanvasTool tool)
{
    // A canvas tool is for the canvas: a help page over it goes.
    content.closeWebView();

    // A stroke of the previous pen ends with the tool, without a gesture.
    if (tool != AppServices::currentTool())
        if (auto* canvas = content.getDisplayArea())
            canvas->getDisplayGestures()->cancelStroke();

    // Stored after the comparison above, which needs the previous tool. The buttons are then set
    // as well, because a choice from the pen menu is no click on any of them.
    ScribtoneApp::setCurrentTool (toolNumber (tool));
    showCurrentTool();
}

void QuorToolbar::showCurrentTool()
{
    // The radio group switches the other two off; the tool is already chosen, so no action runs.
    const auto tool = AppServices::currentTool();
    // Both pen tools belong to the one multi-tool button, so whatever is neither navigate nor
    // select lights that.
    juce::Button* button = tool == CanvasTool::navigate ? (juce::Button*) navButton.get()
                         : tool == CanvasTool::select   ? (juce::Button*) selectButton.get()
                                                        : (juce::Button*) multiToolButton.get();
    button->setToggleState (true, juce::dontSendNotification);
}

void QuorToolbar::showTransport()
{
    // Set without notification: a notified change would count as a click and start the playback or
    // recording it is only meant to show.
    playButton->setToggleState (player.isPlaying(), juce::dontSendNotification);
    recButton->setToggleState (content.isRecording(), juce::dontSendNotification);
}

//==============================================================================
void QuorToolbar::paint (juce::Graphics& g)
{
    // The style may name no colour here, and the bar then paints no background of its own.
    if (const auto background = AppServices::applicationStyleColour (3))
        g.fillAll (*background);
}

// Cuts square places as wide as the bar is high. With six slots, a bar 500 wide and 50 high gives
// stop, play and record the places at 450, 400 and 350, the switch 0 and the slots 50 to 300;
// reset, help and language get an empty width.
QuorToolbar::Layout QuorToolbar::layoutFor (juce::Rectangle<int> bar)
{
    Layout layout;
    const int size = bar.getHeight();
    auto cutRight = [&] { return bar.removeFromRight (juce::jmin (size, bar.getWidth())); };
    auto cutLeft = [&] { return bar.removeFromLeft (juce::jmin (size, bar.getWidth())); };

    // Each cut shrinks what is left of the bar, so the order here is the order of the buttons from
    // either edge. The transport is cut first and keeps its room when the bar is narrow.
    layout.stop = cutRight();
    layout.play = cutRight();
    layout.rec = cutRight();
    layout.switchButton = cutLeft();
    for (auto& slot : layout.slots)
        slot = cutLeft();
    layout.reset = cutLeft();
    layout.help = cutLeft();
    layout.language = cutLeft();
    return layout;
}

void QuorToolbar::resized()
{
    const auto layout = layoutFor (getLocalBounds());
    stopButton->setBounds (layout.stop);
    playButton->setBounds (layout.play);
    recButton->setBounds (layout.rec);
    switchButton->setBounds (layout.switchButton);

    // Each pair holds a button of the file group and one of the edit group for the same place.
    // Both get their bounds whether visible or not, so switching groups needs no new layout; a
    // button moved between groups must change its list in showEditGroup too.
    const std::array<std::pair<juce::Button*, juce::Button*>, 6> slots { {
        { openButton.get(), selectButton.get() }, { saveButton.get(), navButton.get() },
        { soundLibsButton.get(), multiToolButton.get() }, { exportButton.get(), clearButton.get() },
        { settingsButton.get(), undoButton.get() }, { aboutButton.get(), redoButton.get() } } };
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].first->setBounds (layout.slots[i]);
        slots[i].second->setBounds (layout.slots[i]);
    }

    resetButton->setBounds (layout.reset);
    helpButton->setBounds (layout.help);
    languageButton->setBounds (layout.language);
}

void QuorToolbar::buttonClicked (juce::Button* button)
{
    // JUCE calls listeners before onClick, so a window closed here can be opened again by the
    // button's own action. The settings and help buttons are each spared the closing of what they
    // are about to show.
    if (button != settingsButton.get())
        content.showSettingsWindow (false);
    if (button != helpButton.get())
        content.closeWebView();
}

void QuorToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages arrive asynchronously, and several may be merged into one, so the state is
    // read afresh instead of being inferred from the message.
    if (source == &player || source == &content)
        showTransport();
}
