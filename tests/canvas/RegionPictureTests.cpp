// The main content's regions at 1280 × 1024 as the user sees them, painted off-screen with the
// canvas's typeface and compared with committed pictures: the tool bar while playing, the canvas
// with gestures at its left edge, the parameter strip under the start marker, the settings, the
// automata window and a mixer strip with a block's tooltip shown. Every picture painted is written
// into the build folder ("pictures/") for a look.
#include "app/MainContentComponent.h"
#include "app/QuorToolbar.h"
#include "app/SettingsGUI.h"
#include "app/Translations.h"
#include "automata/AutomataSettingsView.h"
#include "plugin_ui/MixTableWindow.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/DisplayPluginParam.h"
#include "plugin_ui/WarningBox.h"
#include "support/ProgramRun.h"

namespace
{
struct RegionPicture : ::testing::Test
{
    RegionPicture()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
        ScribtoneApp::setCurrentTool (0);
        hub.getGesturesTree();
        hub.setSelectedSound ({ "Basic/Sine.txt", ZebAssetManager::synthesis });
        content.setSize (1280, 1024);
        pumpMessages();
    }

    ~RegionPicture() override
    {
        player.setPlayState (SoundsPlayer::stopped);
        hub.removeAllGestures();
    }

    Gesture* draw (std::initializer_list<juce::Point<float>> points, int group = 0)
    {
        auto* gesture = hub.createGesture ({ "Basic/Sine.txt", ZebAssetManager::synthesis }, juce::Array<juce::Point<float>> (points));
        if (group != 0)
            gesture->setGroup (group);
        return gesture;
    }

    /** `area` of `component` as painted, compared with the committed picture `name`.png. */
    void expectLooksAsItsReference (juce::Component& component, juce::Rectangle<int> area, const juce::String& name)
    {
        pumpMessages();
        const auto actual = component.createComponentSnapshot (area, true, 1.0f);

        const auto folder = juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("pictures");
        folder.createDirectory();
        const auto written = folder.getChildFile (name + ".png");
        written.deleteFile();
        if (juce::FileOutputStream out (written); out.openedOk())
            juce::PNGImageFormat().writeImageToStream (actual, out);

        const auto reference = referenceFolder.getChildFile (name + ".png");
        const auto expected = juce::ImageFileFormat::loadFrom (reference);
        const auto share = expected.isValid() ? shareOfDifferingPixels (actual, expected, 48) : 1.0;
        EXPECT_LE (share, 0.002) << name << " differs from " << reference.getFullPathName() << "; the picture painted is "
                                 << written.getFullPathName();
    }

    /** Moves the pointer (by X input events, as a user does) onto `target`, from off every
        window of the program, until `shown` holds. */
    template <typename Condition>
    bool restThePointerOn (juce::Component& target, Condition shown)
    {
        for (int attempt = 0; attempt < 5 && ! shown(); ++attempt)
        {
            commandOutput ("xdotool mousemove 1270 1010");
            pumpMessagesUntil ([&] { return ! tips->isShowing(); }, 30000);
            const auto at = target.getScreenBounds().getCentre() + juce::Point<int> (attempt % 2, 0);
            commandOutput ("xdotool mousemove " + juce::String (at.x) + " " + juce::String (at.y));
            pumpMessagesUntil (shown, 30000);
        }
        return shown();
    }

    /** An area of the screen as the X server shows it; an invalid image when it cannot be taken. */
    static juce::Image screenArea (juce::Rectangle<int> area)
    {
        const auto file = juce::File::createTempFile (".png");
        commandOutput ("import -window root -crop " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                       + juce::String (area.getX()) + "+" + juce::String (area.getY()) + " +repage " + file.getFullPathName().quoted());
        auto image = juce::ImageFileFormat::loadFrom (file);
        file.deleteFile();
        return image;
    }

    TestApplication app;
    juce::SharedResourcePointer<juce::TooltipWindow> tips;   // the program's one tooltip window
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    MainContentComponent content { ScribtoneApp::getDeviceManager(), &hub };
    DisplayArea& canvas = *content.getDisplayArea();
};
} // namespace

TEST_F (RegionPicture, TheToolBarWhilePlaying)
{
    // The select tool's button pressed, and PLAY lit while the engine plays.
    auto& bar = *content.getToolbar();
    player.prepareToPlay (512, 48000.0);
    bar.playButton->triggerClick();
    pumpMessages();
    ASSERT_TRUE (player.isPlaying());

    expectLooksAsItsReference (bar, bar.getLocalBounds(), "toolbar-playing");
}

TEST_F (RegionPicture, TheCanvasWithGesturesAtItsLeftEdge)
{
    // An automata group of five short notes over 0..1.25 s, and a longer gesture from 0.5 s.
    for (int i = 0; i < 5; ++i)
    {
        const auto start = 0.25f * (float) i;
        draw ({ { start, 55.0f + 3.0f * (float) i }, { start + 0.12f, 57.0f + 3.0f * (float) i }, { start + 0.25f, 55.0f + 3.0f * (float) i } }, 1);
    }
    draw ({ { 0.5f, 45.0f }, { 2.0f, 50.0f }, { 4.0f, 42.0f } });
    canvas.getDisplayGestures()->setVisibleArea ({ 0.0f, 36.0f, 10.0f, 36.0f });
    canvas.setPlayheadStartTime (0.0f);
    pumpMessages();

    expectLooksAsItsReference (canvas, canvas.getDisplayGestures()->getBounds(), "canvas-left-edge");
}

TEST_F (RegionPicture, TheStripUnderTheStartMarker)
{
    // The marker at 0 s, where its handle would cover the first label, and the play line at 3.5 s.
    canvas.getDisplayGestures()->setVisibleArea ({ 0.0f, 36.0f, 10.0f, 36.0f });
    canvas.setPlayheadStartTime (0.0f);
    canvas.getDisplayPluginParam()->setPlayTime (3.5f);
    pumpMessages();

    expectLooksAsItsReference (canvas, canvas.getDisplayPluginParam()->getBounds(), "strip-under-marker");
}

TEST_F (RegionPicture, ATooltipThatGrowsWhileShownIsPaintedWholeOnTheScreen)
{
    // As when the language changes under a resting pointer: the tip shown is replaced in place by
    // a longer one, and the window grows.
    if (! isDisplayAvailable() || commandOutput ("command -v import").trim().isEmpty())
        GTEST_SKIP() << "needs an X display and ImageMagick (scripts/test starts Xvfb)";

    // Its own look under the mouse would take a tip shown by hand away, the mouse being over
    // none of the program's windows.
    MouseActivityTimer::timerOf (*tips).stopTimer();
    juce::Image onScreen, painted;
    const auto shownAsPainted = [&]
    {
        painted = tips->createComponentSnapshot (tips->getLocalBounds(), true, 1.0f);
        onScreen = screenArea (tips->getScreenBounds());
        return tips->isShowing() && onScreen.isValid() && shareOfDifferingPixels (onScreen, painted, 48) <= 0.02;
    };

    for (auto* tip : { "Gain", "Gain (bypassed): the sound goes through it unchanged" })
    {
        tips->displayTip ({ 300, 300 }, tip);
        EXPECT_TRUE (pumpMessagesUntil (shownAsPainted, 60000))
            << tip << ": the screen shows the tooltip window as "
            << (onScreen.isValid() ? juce::String (shareOfDifferingPixels (onScreen, painted, 48) * 100.0) + "% unlike its picture" : "nothing");
    }
    tips->hideTip();
}

TEST_F (RegionPicture, TheSettingsTheAutomataAndTheMixerInEnglishAndFrench)
{
    // The settings panel's rows (the device list below them depends on the machine's devices),
    // the automata window at the size it opens with, and the first mixer strip with its gain
    // block bypassed, the pointer resting on that block: the block's tooltip in the strip's line
    // and in the tooltip window, as the screen shows it.
    if (! isDisplayAvailable() || commandOutput ("command -v xdotool import").trim().isEmpty())
        GTEST_SKIP() << "needs an X display, xdotool and ImageMagick (scripts/test starts Xvfb)";

    auto& view = *content.getAutomataSettingsView();
    auto& settings = *content.getSettingsGUI();
    auto* mixer = content.getMixTableWindow();
    ASSERT_NE (mixer, nullptr);
    auto* strip = mixer->getTrackEditor (0);
    ASSERT_NE (strip, nullptr);
    mixer->setBounds (0, 0, 1280, 400);
    mixer->setVisible (true);
    mixer->toFront (false);
    content.showAutomataWindow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return mixer->isShowing() && content.getAutomataWindow()->isShowing(); }, 60000));

    auto* gain = strip->getChainEditor().getBlock (1);
    ASSERT_NE (gain, nullptr);
    gain->handleMenuResult (3);   // "Toggle Bypass"
    ASSERT_TRUE (gain->isNodeBypassed());

    for (auto* language : { "English", "French" })
    {
        auto translations = Translations::load (Translations::fileFor (language));
        juce::LocalisedStrings::setCurrentMappings (translations.release());
        view.updateTexts();
        settings.rebuildPanel();
        strip->getChainEditor().updateTexts();

        settings.setSize (300, 700);
        pumpMessages();
        // Its content on the window's background: the title bar is the window manager's, or
        // without one the window's own.
        auto& automataWindow = *content.getAutomataWindow();
        expectLooksAsItsReference (automataWindow, automataWindow.getContentComponent()->getBoundsInParent(), juce::String ("automata-") + language);
        expectLooksAsItsReference (settings, settings.getPropertyPanel()->getParentComponent()->getBoundsInParent(), juce::String ("settings-") + language);

        // As a user sees it with the pointer resting there: the block framed as under the mouse,
        // its tooltip in the strip's line and in the tooltip window.
        const auto shown = restThePointerOn (*gain, [&]
        {
            return gain->isMouseOver (true) && strip->getTooltipBar().getText() == gain->getTooltip() && tips->isShowing();
        });
        EXPECT_TRUE (shown) << "the tooltip of " << gain->getTooltip() << " shows; the strip's line reads " << strip->getTooltipBar().getText();
        expectLooksAsItsReference (*strip, strip->getLocalBounds().withWidth (720), juce::String ("mixer-strip-") + language);
        if (! shown)
            continue;

        expectLooksAsItsReference (*tips, tips->getLocalBounds(), juce::String ("mixer-tooltip-") + language);
        const auto painted = tips->createComponentSnapshot (tips->getLocalBounds(), true, 1.0f);
        juce::Image onScreen;
        const auto drawnOnTheScreen = pumpMessagesUntil ([&]
        {
            onScreen = screenArea (tips->getScreenBounds());
            return onScreen.isValid() && shareOfDifferingPixels (onScreen, painted, 48) <= 0.02;
        }, 60000);
        EXPECT_TRUE (drawnOnTheScreen) << language << ": the screen shows the tooltip window as "
                                       << (onScreen.isValid() ? juce::String (shareOfDifferingPixels (onScreen, painted, 48) * 100.0) + "% unlike its picture" : "nothing");
    }
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
