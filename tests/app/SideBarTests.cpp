// The side bar's preview player, driven as the device drives it: its source player is prepared
// and asked for blocks, while the Play button is clicked with synthetic mouse events. No audio
// device is needed; the boxes the side bar shows are recorded instead of shown.
#include <gtest/gtest.h>

#include "app/SideBar.h"
#include "app/Translations.h"
#include "canvas/SyntheticMouse.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/AudioMeasures.h"
#include "support/MessageLoop.h"
#include "support/ModalWindows.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestApplication.h"
#include "support/TestJackServer.h"
#include "support/TestSignals.h"

using namespace audio_measures;

namespace
{
// Tests the side bar's preview by playing the part of the audio device. The fixture prepares the
// source player once, each test then picks a sound through the hub or a list, clicks Play, and
// pulls blocks with `render`, whose samples tell what would be heard. State reaches the button
// through messages, so a test that expects it to switch off by itself pumps the message loop
// before looking. Titles and texts of boxes collect in `messages`, and their number is part of
// what is checked. The tests outside the fixture cover the layout and tab names by themselves, and
// one real run through a JACK device.
struct SideBarPreview : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    // The recordings folder exists before the side bar is built, and `showMessage` is replaced
    // before the first click, so that a refusal is recorded and no box waits for an answer. No
    // device starts the source player here, so it has to be told the rate and block size by hand
    // before the first block is asked for.
    SideBarPreview()
    {
        getRecordedSoundsFolder().createDirectory();
        sideBar = std::make_unique<SideBar> (hub);
        sideBar->setSize (320, 800);
        sideBar->showMessage = [this] (const juce::String& title, const juce::String& message)
                               { messages.add (title + " / " + message); };
        sideBar->getSourcePlayer().prepareToPlay (rate, blockSize);
        pumpMessages();
    }

    // The order matters: windows still open are closed first, then the side bar goes, and with it
    // its views and player, before the folders they work on are deleted. This body runs before the
    // members are destroyed, so `app` and the hub are still there while the side bar is taken
    // down.
    ~SideBarPreview() override
    {
        closeModalWindows();
        sideBar.reset();
        getRecordedSoundsFolder().deleteRecursively();
        getCustomEquationsFolder().deleteRecursively();
    }

    // Each call flips the button's toggle state, so the same click starts a preview or pauses it,
    // depending on what went before. The messages pumped afterwards let answers that are not given
    // within the click itself arrive before the test checks them.
    void clickPlay()
    {
        SyntheticMouse mouse (sideBar->getPlayButton());
        mouse.press ({ 5.0f, 5.0f });
        mouse.release ({ 5.0f, 5.0f });
        pumpMessages (30);
    }

    /** Renders `blocks` blocks through the side bar's source player, as the device would. */
    juce::AudioBuffer<float> render (int blocks)
    {
        juce::AudioBuffer<float> output (2, blocks * blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            // Each block is written right behind the one before: with 512 samples a block, block 3
            // starts at sample 1536. The result is therefore one unbroken signal, and 8 blocks
            // give 4096 samples.
            float* channels[] = { output.getWritePointer (0, i * blockSize), output.getWritePointer (1, i * blockSize) };
            sideBar->getSourcePlayer().audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, blockSize, {});
        }
        return output;
    }

    /** Renders until the transport says its stream is done (at most `seconds`), in real time
        steps small enough for the read-ahead to keep up. */
    void renderToTheEnd (double seconds)
    {
        // Rounded down, then one more: 1.0 s gives 93.75, so 93 + 1 = 94 blocks. Reaching this
        // limit is no failure here; callers find out from the button or the transport whether the
        // stream really ended.
        const auto blocks = (int) (seconds * rate / blockSize) + 1;
        for (int i = 0; i < blocks && ! sideBar->getTransport().hasStreamFinished(); ++i)
        {
            render (1);
            if (i % 16 == 0)
                juce::Thread::sleep (1);
        }
        // The stream's end is noticed while rendering, but the button is switched off by a
        // message, which has to be delivered before the caller looks.
        pumpMessages (30);
    }

    // Writes the file but does not select it. Its rate of 44100 differs from the player's 48000 on
    // purpose of the path it takes: the preview has to convert the rate, and the length in seconds
    // stays as given.
    AssetPath recording (const juce::String& name, double seconds)
    {
        writeSineWav (getRecordedSoundsFolder().getChildFile (name), 44100.0, seconds, 440.0);
        return { name, ZebAssetManager::recordedSounds };
    }

    // Writes the text as a custom equation, replacing what a file of that name held, and gives the
    // path to select it by. Nothing checks the text here, so equations that do not compile can be
    // made too.
    AssetPath equation (const juce::String& name, const juce::String& text)
    {
        writeTextFile (getCustomEquationsFolder().getChildFile (name), text);
        return { name, ZebAssetManager::customEquations };
    }

    bool isPlaying()              { return sideBar->getTransport().isPlaying(); }
    bool toggledOn()              { return sideBar->getPlayButton().getToggleState(); }
    juce::String buttonText()     { return sideBar->getPlayButton().getButtonText(); }
    void showTab (int index)      { sideBar->getTabs().setCurrentTabIndex (index); }

    // Declared first, so it is built before `hub` is fetched from the application and destroyed
    // after everything that uses it.
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    std::unique_ptr<SideBar> sideBar;
    juce::StringArray messages;
};
} // namespace

// The strip is 24 pixels high, with the button and slider inset by 2. The button is 76 wide and a
// gap of 4 follows, so the slider starts at 2 + 76 + 4 = 82 and gets the width less 84: 236 pixels
// of 320, 1 of 85, none of 84. Widths stop at zero and never turn negative.
TEST (SideBarLayout, TabsOverAStripOfButtonAndSlider)
{
    struct Case { int width, height; juce::Rectangle<int> tabs, button, slider; };
    const Case cases[] = {
        { 320, 800, { 0, 0, 320, 776 }, { 2, 778, 76, 20 }, { 82, 778, 236, 20 } },
        { 85,  100, { 0, 0, 85, 76 },   { 2, 78, 76, 20 },   { 82, 78, 1, 20 } },
        { 84,  100, { 0, 0, 84, 76 },   { 2, 78, 76, 20 },   { 82, 78, 0, 20 } },   // the slider has no room left
        { 4,   100, { 0, 0, 4, 76 },    { 2, 78, 0, 20 },    { 6, 78, 0, 20 } },    // nor the button
    };
    for (const auto& c : cases)
    {
        const auto layout = SideBar::layoutFor (c.width, c.height);
        EXPECT_EQ (layout.tabs, c.tabs) << c.width;
        EXPECT_EQ (layout.playButton, c.button) << c.width;
        EXPECT_EQ (layout.volumeSlider, c.slider) << c.width;
    }
}

TEST (SideBarTabs, EveryNameFitsItsTabInEveryLanguage)
{
    // The side bar's tabs with their names in English and as the factory files translate them
    // ("Enregistrements" ran into "Synthèse"), on the side bar's width at 1280 pixels and less.
    for (auto* language : { "English", "French", "Greek" })
    {
        // Without translations the English names are used as they stand, since they are also the
        // keys that are looked up.
        const auto translations = Translations::load (Translations::fileFor (language));
        juce::StringArray names;
        for (auto* name : { "Sounds", "Synthesis", "Recordings", "Gestures" })
            names.add (translations != nullptr ? translations->translate (name) : juce::String (name));
        names.add ("X");

        for (int width : { 320, 250 })
        {
            // Declared before the bar so that it outlives it: a component does not own its look
            // and feel.
            SideBar::TabsLook look;
            juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
            bar.setLookAndFeel (&look);
            for (const auto& name : names)
                bar.addTab (name, juce::Colours::grey, -1);
            bar.setBounds (0, 0, width, 30);

            for (int i = 0; i < names.size(); ++i)
            {
                auto* tab = bar.getTabButton (i);
                ASSERT_NE (tab, nullptr);
                EXPECT_TRUE (tab->isVisible()) << language << " " << names[i];
                const auto textWidth = look.getTabButtonFont (*tab, 30.0f).getStringWidthFloat (names[i]);
                EXPECT_LE (textWidth, (float) tab->getTextArea().getWidth()) << language << ", " << width << " wide: " << names[i];
                // A text area is measured from its own tab's corner, so the tab's position is
                // added to compare neighbours on the bar. Tab buttons may overlap at their edges;
                // what must not overlap is the areas their names are drawn in. Touching is
                // allowed.
                if (i > 0)
                    EXPECT_LE (bar.getTabButton (i - 1)->getBoundsInParent().getX() + bar.getTabButton (i - 1)->getTextArea().getRight(),
                               tab->getX() + tab->getTextArea().getX()) << language << ": " << names[i - 1] << " runs into " << names[i];
            }
            // Keeps the fitting honest: names could be made to fit any width by shrinking the
            // font, so it must stay at least 10 high, at 250 pixels too.
            EXPECT_GE (look.getTabButtonFont (*bar.getTabButton (0), 30.0f).getHeight(), 10.0f) << "still readable";
            bar.setLookAndFeel (nullptr);
        }
    }
}

// The last tab has no page because it is a command: choosing it hides the side bar. The volume is
// checked at both ends, since the slider's starting value must have reached the transport without
// anyone moving the slider.
TEST_F (SideBarPreview, FourPagesAndAClosingTabWithTheVolumeAtNineTenths)
{
    auto& tabs = sideBar->getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Sounds", "Synthesis", "Recordings", "Gestures", "X" }));
    EXPECT_EQ (tabs.getTabContentComponent (0), &sideBar->getSoundsView());
    EXPECT_EQ (tabs.getTabContentComponent (2), &sideBar->getRecordingsView());
    EXPECT_EQ (tabs.getTabContentComponent (3), &sideBar->getGestureList());
    EXPECT_EQ (tabs.getTabContentComponent (4), nullptr);
    EXPECT_EQ (sideBar->getSoundsView().getLocation(), ZebAssetManager::factorySounds);
    EXPECT_EQ (sideBar->getRecordingsView().getLocation(), ZebAssetManager::recordedSounds);

    EXPECT_DOUBLE_EQ (sideBar->getVolumeSlider().getValue(), 0.9);
    EXPECT_FLOAT_EQ (sideBar->getTransport().getGain(), 0.9f);
    EXPECT_EQ (buttonText(), "Play");
}

// The sound is checked before the toggle state matters: the second click, which switches the
// button off, brings a second box just as the first did. The refusal leaves the toggle as the
// click made it, so only the text "Play" shows that nothing started.
TEST_F (SideBarPreview, WithoutAValidSoundPlayAsksForOneAndTouchesNothing)
{
    clickPlay();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "No valid sound selected / Please select a sound to play!");
    EXPECT_TRUE (toggledOn());
    EXPECT_EQ (buttonText(), "Play");

    clickPlay();
    EXPECT_EQ (messages.size(), 2);
    EXPECT_FALSE (toggledOn());

    // A file that has gone is no valid sound either.
    hub.setSelectedSound ({ "gone.wav", ZebAssetManager::recordedSounds });
    clickPlay();
    EXPECT_EQ (messages.size(), 3);
    EXPECT_FALSE (isPlaying());
}

TEST_F (SideBarPreview, PlaysPausesAndEndsASoundFile)
{
    hub.setSelectedSound (recording ("short.wav", 0.3));
    showTab (SideBar::recordingsTab);

    clickPlay();
    EXPECT_TRUE (isPlaying());
    EXPECT_EQ (buttonText(), "Pause");
    const auto first = render (8);
    EXPECT_NEAR (peak (channelSamples (first, 0, 2048)), 0.5f * 0.9f, 0.02f) << "at the slider's volume";

    // The synchronous notification makes the slider's listeners run before this call returns, so
    // no messages need pumping. The transport glides from the old gain to the new over the next
    // block, whose first samples are therefore still louder than the new volume.
    sideBar->getVolumeSlider().setValue (0.45, juce::sendNotificationSync);
    EXPECT_NEAR (peak (channelSamples (render (4), 0, 1024)), 0.5f * 0.45f, 0.02f) << "the slider acts at once";

    clickPlay();   // pause
    EXPECT_FALSE (isPlaying());
    EXPECT_EQ (sideBar->getTransport().getTotalLength(), 0) << "the transport lets go of its source";
    EXPECT_EQ (buttonText(), "Play");
    EXPECT_EQ (peak (channelSamples (render (4), 0)), 0.0f);

    clickPlay();   // again, from the start
    EXPECT_TRUE (isPlaying());
    // The 0.3 s need about 29 blocks, well under the limit of 94, so the loop ends because the
    // stream did.
    renderToTheEnd (1.0);
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (toggledOn()) << "a preview that reaches its end turns the button off";
    EXPECT_EQ (buttonText(), "Play");
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

// Whether the file exists is checked at the click that starts a preview, not while it plays. So
// the running preview goes on to its end after the deletion, and the next click gets the same
// answer as with no sound selected.
TEST_F (SideBarPreview, APreviewedFileThatVanishesPlaysOnSafelyAndCannotBeStartedAgain)
{
    const auto sound = recording ("vanishing.wav", 0.5);
    hub.setSelectedSound (sound);
    showTab (SideBar::soundsTab);   // tabs 0 to 2 all play the selected sound

    clickPlay();
    render (4);
    ASSERT_TRUE (getRecordedSoundsFolder().getChildFile ("vanishing.wav").deleteFile());
    renderToTheEnd (2.0);
    EXPECT_FALSE (toggledOn());

    clickPlay();
    EXPECT_FALSE (isPlaying());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("No valid sound selected"));
}

TEST_F (SideBarPreview, FilesThatAreNoSoundOrAreCutShortAreReportedOrEndWhereTheirDataEnds)
{
    // Not audio: said so, and the button does not pretend to play.
    auto junk = getRecordedSoundsFolder().getChildFile ("junk.wav");
    junk.replaceWithText ("this is no sound");
    // Set straight in the hub, which goes round the check made when a file is chosen in a list.
    // The file exists, so it passes as a selected sound and fails only when it is opened; unlike a
    // missing sound, this turns the button off again.
    hub.setSelectedSound ({ "junk.wav", ZebAssetManager::recordedSounds });
    showTab (SideBar::recordingsTab);
    clickPlay();
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (toggledOn());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("This sound cannot be played")) << messages[0];

    // Cut short: its header promises 2 s, its data holds 0.2 s.
    const auto whole = recording ("cut.wav", 2.0);
    auto file = getRecordedSoundsFolder().getChildFile ("cut.wav");
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // A tenth of the bytes is kept, header included and unchanged, so about 0.2 s of the sound
    // remains.
    file.replaceWithData (bytes.getData(), bytes.getSize() / 10);
    hub.setSelectedSound (whole);
    clickPlay();
    ASSERT_TRUE (isPlaying());

    int blocks = 0;
    // The data left fills about 19 blocks, and the check below allows 28 (14400 samples). The
    // limit of 400 blocks, over 4 s, lies beyond the promised 2 s, so a player that believed the
    // header would fail the check and not hang the test.
    while (! sideBar->getTransport().hasStreamFinished() && blocks < 400)
    {
        render (1);
        ++blocks;
    }
    EXPECT_LT (blocks * blockSize, (int) (0.3 * rate)) << "ends with its data, not at the promised length";
    pumpMessages (30);
    EXPECT_FALSE (toggledOn());
}

TEST_F (SideBarPreview, AFileThatIsNoSoundIsRefusedWhenChosenAndTheSoundBeforeStays)
{
    const auto good = recording ("Good.wav", 0.2);
    getRecordedSoundsFolder().getChildFile ("Broken.wav").replaceWithText ("this is no sound");
    auto& tree = sideBar->getRecordingsView().getTree();
    sideBar->getRecordingsView().refreshDirectoryList();
    // The list is filled while messages are pumped, so a new file's row has to be waited for.
    // Selecting the row then notifies the side bar as a user's click would. A failed ASSERT in
    // here leaves only this lambda; the test itself goes on.
    const auto choose = [&] (const char* name)
    {
        const auto file = getRecordedSoundsFolder().getChildFile (name);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return tree.getRowOf (file) >= 0; })) << name;
        tree.getItemOnRow (tree.getRowOf (file))->setSelected (true, true);
    };
    showTab (SideBar::recordingsTab);

    choose ("Good.wav");
    EXPECT_EQ (hub.getSelectedSound(), good);
    EXPECT_TRUE (messages.isEmpty());

    choose ("Broken.wav");
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "This file cannot be used as a sound / This file is not a sound this program can read (WAV, AIFF, FLAC"
                            " or Ogg Vorbis), or it is damaged:\nBroken.wav\nThe sound chosen before stays selected.");
    // The list's selection and the hub's sound part ways here: the list ends with nothing
    // selected, while the hub keeps the good sound.
    EXPECT_EQ (hub.getSelectedSound(), good);
    EXPECT_EQ (tree.getNumSelectedFiles(), 0) << "what shows selected is never a refused file";

    // The sound chosen before is what plays and what the pen draws with.
    clickPlay();
    EXPECT_TRUE (isPlaying());
}

TEST_F (SideBarPreview, AWaveformOrAGoodEquationPlaysAndABadOneIsReportedWithTheParsersMessage)
{
    ScopedInstallFolder install;
    writeTextFile (getSynthesisFolder().getChildFile ("Basic/Saw.txt"), "x/pi - 1");
    showTab (SideBar::synthesisTab);

    // `reported` is null where the sound plays, and is read only for those that do not.
    struct Case { AssetPath sound; bool plays; const char* reported; };
    // The equation files are written while this table is being built, so they all exist before the
    // first case runs. The good one ends in a line break, which must not trouble the parser.
    const Case cases[] = {
        { { "Basic/Saw.txt", ZebAssetManager::synthesis }, true, nullptr },
        { equation ("good.txt", "sin(x) * 0.5\r\n"), true, nullptr },
        { equation ("bad.txt", "sin(x"), false, "cannot be used" },
        { equation ("words.txt", "hello world"), false, "cannot be used" },
    };

    for (const auto& c : cases)
    {
        messages.clear();
        hub.setSelectedSound (c.sound);
        clickPlay();
        EXPECT_EQ (isPlaying(), c.plays) << c.sound.path;
        EXPECT_EQ (toggledOn(), c.plays) << c.sound.path;

        if (c.plays)
        {
            EXPECT_GT (peak (channelSamples (render (40), 0, 4096)), 0.01f) << c.sound.path;
            // The next case starts with a click, which would pause this preview if it were still
            // on. The refused cases need no such step, because their refusal switches the button
            // off.
            sideBar->stopPreview();
            pumpMessages (30);
            EXPECT_FALSE (toggledOn());
        }
        else
        {
            ASSERT_EQ (messages.size(), 1) << c.sound.path;
            EXPECT_TRUE (messages[0].contains (c.reported)) << messages[0];
        }
    }

    // A huge or binary "equation" is refused before any parser sees it.
    const juce::String huge = juce::String::repeatedString ("sin(x)+", 20000) + "0";
    for (auto sound : { equation ("huge.txt", huge), equation ("binary.txt", juce::String()) })
    {
        if (sound.path == "binary.txt")
        {
            const char bytes[] = { 's', 0, (char) 0xff, 'x' };
            // `equation` first made this file with empty text; it is now overwritten with raw
            // bytes, because a zero byte would end a string. 0xff does not occur in UTF-8 either.
            getCustomEquationsFolder().getChildFile ("binary.txt").replaceWithData (bytes, sizeof (bytes));
        }
        messages.clear();
        hub.setSelectedSound (sound);
        clickPlay();
        EXPECT_FALSE (isPlaying());
        ASSERT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].contains ("too large") || messages[0].contains ("does not hold text")) << messages[0];
    }
}

// The selected sound is checked before the tab is looked at, so a recording is selected although
// it is never heard here. With that settled, a missing gesture switches the button off without a
// box.
TEST_F (SideBarPreview, TheCurrentGesturePlaysAloneUntilItEndsOrIsDeleted)
{
    hub.setSelectedSound (recording ("any.wav", 0.2));   // a valid sound is asked for first
    showTab (SideBar::gesturesTab);

    // No current gesture: nothing to hear and nothing to say.
    clickPlay();
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (toggledOn());
    EXPECT_TRUE (messages.isEmpty());

    auto* gesture = hub.createGesture ({ "Basic/Sine.txt", ZebAssetManager::synthesis },
                                       juce::Array<juce::Point<float>> (juce::Point<float> (10.0f, 69.0f), juce::Point<float> (10.5f, 69.0f)));
    ASSERT_NE (gesture, nullptr);
    hub.setCurrentGesture (gesture);

    clickPlay();
    ASSERT_TRUE (isPlaying());
    // Sound must come within the first 20 blocks, about 0.21 s, although the gesture's first point
    // lies at 10: the preview begins with the gesture itself. Up to 94 more blocks follow below,
    // so it has to end within about 1.2 s.
    EXPECT_GT (peak (channelSamples (render (20), 0, 4096)), 0.01f) << "heard although the engine is stopped";
    renderToTheEnd (1.0);
    EXPECT_FALSE (toggledOn()) << "ends with the gesture's length";

    // Deleted while it is previewed: the preview falls silent and ends; nothing reads the gesture.
    clickPlay();
    ASSERT_TRUE (isPlaying());
    render (4);
    // The pointer is not used after this line. The very next blocks must be exactly silent, before
    // any message is delivered; the button follows only once messages are pumped.
    hub.removeGesture (gesture);
    EXPECT_EQ (peak (channelSamples (render (8), 0)), 0.0f);
    pumpMessages (30);
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (toggledOn());
    EXPECT_EQ (buttonText(), "Play");
}

TEST_F (SideBarPreview, CommandsAndTheClosingTabEndThePreview)
{
    juce::Component parent;
    parent.setSize (1000, 800);
    // A JUCE component starts out invisible, so it is shown here to give the check that closing
    // hides it a meaning.
    parent.addAndMakeVisible (*sideBar);
    hub.setSelectedSound (recording ("long.wav", 3.0));
    showTab (SideBar::recordingsTab);

    clickPlay();
    ASSERT_TRUE (isPlaying());
    sideBar->stopPreview();   // what every command does first
    pumpMessages (30);
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (toggledOn());
    EXPECT_EQ (buttonText(), "Play");

    clickPlay();
    ASSERT_TRUE (isPlaying());
    auto* closeTab = sideBar->getTabs().getTabbedButtonBar().getTabButton (SideBar::closeTab);
    ASSERT_NE (closeTab, nullptr);
    EXPECT_EQ (closeTab->getButtonText(), "X");
    SyntheticMouse mouse (*closeTab);
    mouse.press ({ 3.0f, 3.0f });
    mouse.release ({ 3.0f, 3.0f });
    pumpMessages (30);
    EXPECT_FALSE (isPlaying());
    EXPECT_FALSE (sideBar->isVisible());
    EXPECT_EQ (sideBar->getTabs().getCurrentTabIndex(), SideBar::closeTab);
    // The fixture owns the side bar; the parent only borrows it and is destroyed first, at the end
    // of this test.
    parent.removeChildComponent (sideBar.get());
}

TEST_F (SideBarPreview, AnEquationSavedInTheEditorPlaysAtOnce)
{
    const auto sound = equation ("mine.txt", "sin(x)");
    hub.setSelectedSound (sound);
    auto& synthesis = sideBar->getSynthesisView();
    synthesis.openInEditor (getCustomEquationsFolder().getChildFile ("mine.txt"));
    synthesis.getEditor().getTextEditor().setText ("sin(2*x)");

    // No click on Play follows: saving starts the preview by itself and turns the button on to
    // match, so the next click would pause it.
    ASSERT_TRUE (synthesis.saveEditorText().wasOk());
    EXPECT_TRUE (isPlaying());
    EXPECT_TRUE (toggledOn());
    EXPECT_GT (peak (channelSamples (render (40), 0, 4096)), 0.01f);
}

TEST (SideBarDevice, APreviewPlaysThroughTheAudioDeviceAndEndsByItself)
{
    // Started before the application, which looks for its device when it is built, and stopped
    // after it: the inner block ends first, taking the side bar and then the application with it.
    const TestJackServer jack;
    if (! jack.isAvailable())
        GTEST_SKIP() << TestJackServer::skipReason;

    {
        TestApplication app;
        ASSERT_NE (ScribtoneApp::getDeviceManager().getCurrentAudioDevice(), nullptr);
        auto& hub = *ScribtoneApp::getAudioMediator();
        SideBar sideBar (hub);
        // Nothing in this test should bring a box, so one is a failure in itself and is not merely
        // recorded.
        sideBar.showMessage = [] (const juce::String& title, const juce::String&) { ADD_FAILURE() << title; };
        sideBar.getTabs().setCurrentTabIndex (SideBar::recordingsTab);

        writeSineWav (getRecordedSoundsFolder().getChildFile ("device.wav"), 44100.0, 0.3, 440.0);
        writeSineWav (getRecordedSoundsFolder().getChildFile ("long.wav"), 44100.0, 5.0, 440.0);
        // Pumps no messages, unlike the fixture's `clickPlay`, so that the time taken below is
        // that of the click alone.
        const auto click = [&]
        {
            SyntheticMouse mouse (sideBar.getPlayButton());
            mouse.press ({ 5.0f, 5.0f });
            mouse.release ({ 5.0f, 5.0f });
        };

        hub.setSelectedSound ({ "device.wav", ZebAssetManager::recordedSounds });
        click();
        EXPECT_TRUE (sideBar.getTransport().isPlaying());
        // Here the device pulls the blocks on its own thread, so the test only pumps messages
        // until the button goes off. The number of rounds is limited, so a preview that never ends
        // fails the check below and does not hang.
        for (int i = 0; i < 300 && sideBar.getPlayButton().getToggleState(); ++i)
            pumpMessages (10);
        EXPECT_FALSE (sideBar.getPlayButton().getToggleState()) << "the device played it to its end";
        EXPECT_GE (sideBar.getTransport().getCurrentPosition(), 0.0);

        // A pause waits only for the device's next block.
        hub.setSelectedSound ({ "long.wav", ZebAssetManager::recordedSounds });
        click();
        // Lets the device get well into the file. Its 5 s are long enough that the next click
        // finds it still playing and is a pause.
        pumpMessages (200);
        const auto before = juce::Time::getMillisecondCounterHiRes();
        click();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 500.0);
        EXPECT_FALSE (sideBar.getTransport().isPlaying());
    }
    getRecordedSoundsFolder().deleteRecursively();
}
