// The real program driven from outside with X input events, as a user drives it: a curve drawn on
// the canvas's parameter strip turns the gain of track 0 down, heard in the exported sound; a
// gesture is found by its name in the gesture list, renamed in place and dragged onto the canvas;
// the project is saved, and opened again in a new run it sounds and reads the same.
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "document/XmlReader.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"
#include "support/TestApplication.h"
#include "tracks/TrackGraphTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr float toneEnd = 6.0f;
const juce::StringArray names { "tone", "bell", "drone" };

/** A sine from 0 to 6 s and two short ones, named as above, and the gain of track 0's factory
    plug-in (node 3, parameter 0) following a stored flat curve at 0.5, shown on the strip. */
void writeThreeSinesWithACurve (const juce::File& file)
{
    TestApplication app;
    auto& hub = *ScribtoneApp::getAudioMediator();
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };

    const std::pair<float, float> spans[] = { { 0.0f, toneEnd }, { 8.0f, 9.0f }, { 10.0f, 11.0f } };
    for (int i = 0; i < 3; ++i)
    {
        juce::Array<juce::Point<float>> points;
        for (auto t : { spans[i].first, (spans[i].first + spans[i].second) / 2, spans[i].second })
            points.add ({ t, 69.0f });
        auto* gesture = hub.createGesture (sine, points);
        ASSERT_NE (gesture, nullptr);
        gesture->getState().setProperty (IDs::DisplayName, names[i], nullptr);
    }

    auto parameter = juce::ValueTree::fromXml (R"(
        <Track TrackNumber="0">
          <PluginBlock NodeUniqueID="3" PluginType="GainPlugin">
            <PluginParameter parameterID="0" PluginParamName="Gain" PluginParamValue="0.5" Interpolation="linear"
                             PluginParamIsEditableByCurve="2" PluginParamCurveIsVisible="2">
              <PluginParamCurvePoints>
                <Pitch><Point time="0" value="0.5"/><Point time="3600" value="0.5"/></Pitch>
              </PluginParamCurvePoints>
            </PluginParameter>
          </PluginBlock>
        </Track>)");
    hub.getTracksTree().removeAllChildren (nullptr);
    hub.getTracksTree().appendChild (parameter, nullptr);
    ASSERT_TRUE (hub.saveProject (file));
}

std::unique_ptr<juce::XmlElement> gesturesOf (const juce::File& project)
{
    auto xml = juce::parseXML (project);
    if (xml == nullptr || xml->getChildByName ("Gestures") == nullptr)
        return {};
    return std::make_unique<juce::XmlElement> (*xml->getChildByName ("Gestures"));
}

juce::StringArray gestureNames (const juce::File& project)
{
    juce::StringArray found;
    if (auto gestures = gesturesOf (project))
        for (auto* gesture : gestures->getChildIterator())
            found.add (gesture->getStringAttribute ("DisplayName"));
    return found;
}

/** The stored (time, value) points of the gain's curve. */
std::vector<std::pair<double, double>> gainCurve (const juce::File& project)
{
    std::vector<std::pair<double, double>> points;
    const auto xml = juce::parseXML (project);
    if (xml == nullptr)
        return points;

    // Read as the program reads it: the plug-ins' states are text elements, which a tree
    // cannot hold.
    const auto tree = XmlReader::toValueTree (*xml);
    const auto curve = tree.getChildWithName (IDs::ProjectSettings).getChildWithName (IDs::Tracks)
                           .getChildWithProperty (IDs::TrackNumber, 0).getChildWithProperty (IDs::NodeUniqueID, 3)
                           .getChildWithProperty (IDs::parameterID, 0).getChildWithName (IDs::PluginParamCurvePoints)
                           .getChildWithName (IDs::Pitch);
    for (const auto& point : curve)
        points.emplace_back ((double) point["time"], (double) point["value"]);
    return points;
}

/** The level (RMS of the left channel) of an audio file between two times. */
double levelBetween (const juce::File& sound, double from, double to)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (sound));
    if (reader == nullptr)
        return -1.0;

    const auto start = (juce::int64) (from * reader->sampleRate);
    const auto length = (int) ((to - from) * reader->sampleRate);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);
    reader->read (&buffer, 0, length, start, true, true);
    return buffer.getRMSLevel (0, 0, length);
}

/** One run of the program on the private display, in a home of the test's own. */
struct Session
{
    Session (const PrivateDisplay& displayToUse, const ProgramSandbox& sandbox)
        : display (displayToUse),
          program (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environmentWithTestDevice (display.getName()))
    {
    }

    bool started()
    {
        mainWindow = program.started() ? display.waitForMainWindowOf (program.getPid(), 180000) : juce::String();
        return mainWindow.isNotEmpty();
    }

    /** File > Open Project...: the only project of the dialog's list. */
    bool open (const juce::String& fileName)
    {
        juce::String dialog;
        const auto dialogShown = [&] { return (dialog = display.waitForWindow ("^Open Scribtone Project", 0)).isNotEmpty(); };
        if (! display.chooseMenuItem (display.windowArea (mainWindow), 0, 1, [&] { return isAskedToSave() || dialogShown(); })
            || ! discardIfAsked (dialogShown))
            return false;
        return display.openFirstListedFile (dialog, "^Scribtone3 : " + fileName + "$");
    }

    /** File > Render Project... with the keyboard, into the dialog's folder under that name, until
        `exported` holds. */
    template <typename Condition>
    bool exportAs (const juce::String& name, Condition exported)
    {
        display.pressKey ("ctrl+r");
        const auto dialog = display.waitForWindow ("^Export Audio");
        return dialog.isNotEmpty() && display.saveUnderName (dialog, name, exported);
    }

    /** Moves the pointer in steps with the button held, as a hand does. */
    void drag (juce::Point<int> from, juce::Point<int> to) const
    {
        juce::String command ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y) + " sleep 0.3 mousedown 1 sleep 0.15");
        for (int step = 1; step <= 12; ++step)
        {
            const auto p = from + (to - from) * step / 12;
            command << " mousemove " << p.x << " " << p.y << " sleep 0.06";
        }
        display.run (command + " sleep 0.2 mouseup 1");
    }

    bool quit()
    {
        display.pressKey ("ctrl+q");
        return discardIfAsked ([&] { return program.waitForExit (0); });
    }

    bool isAskedToSave() const { return display.waitForWindow ("^Save the changes", 0).isNotEmpty(); }

    /** Waits for `next` or for the question before the document is left, which is answered
        Discard, the second of its buttons; then for `next`. The mixer writes the plug-in chains
        it builds into the document after start-up and after opening, which it takes for a
        change. What this test changes it saves itself, so anything left is discarded. */
    template <typename Condition>
    bool discardIfAsked (Condition next)
    {
        if (! waitUntil (60000, [&] { return next() || isAskedToSave(); }))
            return false;
        if (next())
            return true;

        const auto question = display.waitForWindow ("^Save the changes", 0);
        std::vector<juce::Point<int>> buttons;
        if (! waitUntil (30000, [&] { return (buttons = display.buttonsAlongTheBottom (question)).size() == 3; }))
            return false;
        display.clickAt (buttons[1].x, buttons[1].y);
        return waitUntil (60000, next);
    }

    const PrivateDisplay& display;
    ProgramRun program;
    juce::String mainWindow;
};

/** The gesture list's panel on the screen: the top left corner of its orange outline. */
juce::Point<int> findGestureList (const PrivateDisplay& display, const juce::File& shot)
{
    display.run ("import -window root " + shot.getFullPathName().quoted());
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    if (! image.isValid())
        return { -1, -1 };

    const auto outline = juce::Colour (0xffff8c00);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth() / 2; ++x)
            if (image.getPixelAt (x, y) == outline && image.getPixelAt (x + 30, y) == outline)
                return { x, y };
    return { -1, -1 };
}
} // namespace

TEST (CurvesAndListEndToEnd, DrawAGainCurveRenameAndDragAGestureSaveAndOpenAgain)
{
    if (commandOutput ("command -v xdotool").trim().isEmpty() || commandOutput ("command -v Xvfb").trim().isEmpty()
        || commandOutput ("command -v import").trim().isEmpty())
        GTEST_SKIP() << "needs xdotool, Xvfb and ImageMagick (scripts/install-deps installs them)";
    if (std::getenv ("SCRIBTONE_TEST_JACK_SERVER") == nullptr)
        GTEST_SKIP() << "needs the test JACK server (scripts/test starts one): without a device the program "
                        "keeps its settings window in front and exports nothing";
    SKIP_WITHOUT_FACTORY_PLUGINS();

    PrivateDisplay display;
    ASSERT_TRUE (display.isRunning());

    ProgramSandbox sandbox;
    const auto projects = sandbox.documents().getChildFile ("ProjectFiles");
    const auto sounds = sandbox.documents().getChildFile ("UserSounds");
    ASSERT_TRUE (projects.createDirectory() && sounds.createDirectory());

    const auto project = projects.getChildFile ("piece.zebxml");
    writeThreeSinesWithACurve (project);
    ASSERT_EQ (gestureNames (project), names);

    // Where the canvas's parts lie: the main window fills the screen under its menu bar, and the
    // parameter strip is the canvas's bottom 250 px, showing 0 to 25 s once the project is open.
    const int menuBarHeight = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
    const auto canvas = MainContentComponent::layoutFor (1280, 1024 - menuBarHeight, true).canvas.translated (0, menuBarHeight);
    const auto strip = canvas.withTop (canvas.getBottom() - 250);
    const auto stripX = [&] (double seconds) { return strip.getX() + (int) std::lround (seconds / 25.0 * strip.getWidth()); };
    // The curve keeps 20 px inside the strip at either end of its value range.
    const auto stripY = [&] (double value) { return strip.getY() + 20 + (int) std::lround ((1.0 - value) * (strip.getHeight() - 40)); };
    // The curve's own times: its component spans 0 to 3600 s, 20 px inside at either end.
    const auto curveX = [&] (double seconds)
    {
        const double spanWidth = 3600.0 / 25.0 * strip.getWidth();
        return strip.getX() + 20 + (int) std::lround (seconds / 3600.0 * (spanWidth - 40.0));
    };

    {
        Session run (display, sandbox);
        ASSERT_TRUE (run.started()) << run.program.standardError();
        ASSERT_TRUE (run.open ("piece.zebxml")) << run.program.standardError();

        // The select tool, the tool bar's second button, reaches curves.
        const auto toolbar = MainContentComponent::layoutFor (1280, 1024 - menuBarHeight, true).toolbar.translated (0, menuBarHeight);
        display.clickAt (toolbar.getX() + toolbar.getHeight() * 3 / 2, toolbar.getCentreY());

        // A press on the flat curve at 3 s inserts a point there; dragged to the bottom of the
        // value range, the gain falls to nothing from 0 to 3 s and stays near it.
        run.drag ({ curveX (3.0), stripY (0.5) }, { curveX (3.0), stripY (0.0) });

        // The gesture list (View > Gestures List); "bell" is its second row (no groups here).
        display.pressKey ("ctrl+4");
        juce::Point<int> list;
        ASSERT_TRUE (waitUntil (60000, [&] { return (list = findGestureList (display, sandbox.root.getChildFile ("list.png"))).x >= 0; }))
            << "no gesture list on the screen";
        const auto rowCentreY = [&] (int row) { return list.y + 3 + 26 * row + 13; };
        const int bell = names.indexOf ("bell");

        // A click on its name opens the editor, whose caret blinks; the new name is typed over
        // the old one.
        display.clickAt (list.x + 40, rowCentreY (bell));
        EXPECT_TRUE (display.waitForBlinkingCaret ({ list.x, rowCentreY (bell) - 13, 240, 26 })) << "the name's editor is open";
        display.run ("xdotool key ctrl+a");
        display.run ("xdotool type --delay 40 chime");
        display.pressKey ("Return");

        // The row, taken by its right-hand side, dropped on the strip at 14 s.
        run.drag ({ list.x + 220, rowCentreY (bell) }, { stripX (14.0), strip.getCentreY() });

        display.pressKey ("ctrl+s");
        ASSERT_TRUE (waitUntil (60000, [&] { return gestureNames (project).size() == 4; })) << run.program.standardError();

        ASSERT_TRUE (run.exportAs ("first", [&] { return sounds.getChildFile ("first.wav").getSize() > 100000; }))
            << run.program.standardError();

        ASSERT_TRUE (run.quit()) << run.program.standardError();
        EXPECT_EQ (run.program.exitCode(), 0);
    }

    // Saved: the new name, its copy at 14 s and the drawn point at 3 s.
    const auto saved = project.loadFileAsString();
    const auto savedNames = gestureNames (project);
    EXPECT_EQ (savedNames.size(), 4);
    EXPECT_TRUE (savedNames.contains ("chime")) << savedNames.joinIntoString (", ");
    EXPECT_FALSE (savedNames.contains ("bell")) << savedNames.joinIntoString (", ");
    if (auto gestures = gesturesOf (project))
    {
        auto* copy = gestures->getChildElement (3);
        ASSERT_NE (copy, nullptr);
        EXPECT_NEAR (copy->getDoubleAttribute ("CueTime", -1.0), 14.0, 0.5) << copy->toString();
    }
    const auto curve = gainCurve (project);
    ASSERT_EQ (curve.size(), 3u);
    EXPECT_NEAR (curve[1].first, 3.0, 0.3);
    EXPECT_LT (curve[1].second, 0.05);

    // Heard: the tone at its full level at the start, and hardly at all once the curve is down.
    const auto first = sounds.getChildFile ("first.wav");
    const auto early = levelBetween (first, 0.2, 0.7), late = levelBetween (first, 3.5, 5.5);
    EXPECT_GT (early, 0.05);
    EXPECT_LT (late, early * 0.1);

    // Opened again in a new run (its plug-in chains restored from the file): exported, it sounds
    // the same; saved, it reads the same, curve and names included.
    {
        Session run (display, sandbox);
        ASSERT_TRUE (run.started()) << run.program.standardError();
        ASSERT_TRUE (run.open ("piece.zebxml")) << run.program.standardError();

        ASSERT_TRUE (run.exportAs ("second", [&] { return sounds.getChildFile ("second.wav").getSize() > 100000; }))
            << run.program.standardError();

        // Saved once the file is written anew (the save replaces it with a new file).
        const auto before = project.getLastModificationTime();
        display.pressKey ("ctrl+s");
        EXPECT_TRUE (waitUntil (60000, [&] { return project.getLastModificationTime() != before; })) << run.program.standardError();
        ASSERT_TRUE (run.quit()) << run.program.standardError();
        EXPECT_EQ (run.program.exitCode(), 0);
    }
    const auto second = sounds.getChildFile ("second.wav");
    EXPECT_NEAR (levelBetween (second, 0.2, 0.7), early, early * 0.05);
    EXPECT_NEAR (levelBetween (second, 3.5, 5.5), late, early * 0.02);
    EXPECT_EQ (gestureNames (project), savedNames);
    EXPECT_EQ (gainCurve (project), curve);
}
