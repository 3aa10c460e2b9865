// The settings panel: it starts from the canvas's state, applies each display change to the
// gesture layer and the document without an undo step, keeps values in range, follows the
// language, shows its labels whole, and keeps the audio device the user chooses.
#include <gtest/gtest.h>

#include "app/SettingsGUI.h"
#include "canvas/DisplayGestures.h"
#include "document/AudioMediator.h"
#include "support/MessageLoop.h"
#include "support/TestApplication.h"
#include "support/TestJackServer.h"

#include <limits>

namespace
{
// Gives each test a running application, its audio mediator and a gesture layer, with the layer's
// own writes to the document cleared away. A test builds the panel, changes a juce::Value or a
// style, pumps the message loop and then looks at the layer and the settings tree.
struct SettingsPanel : ::testing::Test
{
    SettingsPanel()
    {
        hub.getGesturesTree();
        // The gesture layer writes its own defaults when built; what the panel writes is looked
        // at alone.
        hub.getDisplaySettingsTree().removeAllProperties (nullptr);
        // Starts with nothing to undo, so that canUndo later tells only of what the panel did.
        hub.getUndoManager().clearUndoHistory();
    }

    // Value listeners are called from the message loop, so pumping here delivers whatever building
    // the panel set off before a test looks. The layout test reckons with the size of 300 by 400.
    std::unique_ptr<SettingsGUI> makePanel()
    {
        auto panel = std::make_unique<SettingsGUI> (&layer, ScribtoneApp::getDeviceManager());
        panel->setSize (300, 400);
        pumpMessages();
        return panel;
    }

    juce::ValueTree displaySettings()   { return hub.getDisplaySettingsTree(); }

    /** The text a choice shows. */
    static juce::String shownChoice (juce::ChoicePropertyComponent* choice)
    {
        // The choice keeps its combo box as a child, so the shown text is that of the first one
        // found; without one the result is empty.
        for (auto* child : choice->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return box->getText();
        return {};
    }

    /** The names of the panel's property components and sections, as shown. */
    static juce::StringArray shownNames (SettingsGUI& panel)
    {
        // Section titles are no property components, so they come from the panel's own list; the
        // walk below then adds the properties at whatever depth they sit.
        auto names = panel.getPropertyPanel()->getSectionNames();
        // A std::function, because a lambda held in an auto variable cannot call itself by name.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (auto* property = dynamic_cast<juce::PropertyComponent*> (&c))
                names.add (property->getName());
            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (*panel.getPropertyPanel());
        return names;
    }

    /** The rows' names of the audio device selector. */
    static juce::StringArray deviceRowNames (SettingsGUI& panel)
    {
        juce::StringArray names;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            // Row names are labels attached to the control they describe; labels standing alone
            // are left out.
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getAttachedComponent() != nullptr)
                names.add (label->getText());
            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (panel.getDeviceSelector());
        return names;
    }

    // The order of these members matters: hub comes from the running application and layer is
    // built on hub. Destruction runs the other way, so the layer goes while the application still
    // exists.
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    DisplayGestures layer { hub };
};
} // namespace

TEST_F (SettingsPanel, StartsFromTheCanvasSoThatEveryChoiceItOffersIsAChange)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->getDisplayChoiceValue().getValue(), juce::var (false));
    EXPECT_EQ (panel->getGridValue().getValue(), juce::var (true));
    EXPECT_EQ ((int) panel->getHorizontalLinesValue().getValue(), 12);
    EXPECT_EQ ((int) panel->getVerticalLinesValue().getValue(), 1);
    EXPECT_EQ (panel->getPitchStyleValue().toString(), "PitchNames");
    EXPECT_EQ (shownChoice (panel->getPitchStyleChoice()), "Note Names");
    EXPECT_EQ (displaySettings().getNumProperties(), 0) << "building the panel writes nothing";

    // Choosing what is shown changes nothing; choosing the other writes it.
    panel->getDisplayChoiceValue() = false;
    // Gives an unwanted write time to happen; a check made before the loop runs would pass in any
    // case.
    pumpMessages();
    EXPECT_FALSE (displaySettings().hasProperty ("onlyPitchCurvesAreDisplayed"));
    panel->getDisplayChoiceValue() = true;
    pumpMessages();
    EXPECT_EQ (displaySettings()["onlyPitchCurvesAreDisplayed"], juce::var (true));

    // A canvas in another state gives a panel in that state.
    layer.getDisplayStyle().pitchStyle = "PitchFrequency";
    // Set in the layer directly, so the second panel can only show it by reading the layer's style
    // when it is built.
    layer.getDisplayStyle().horizLinesPerOct = 24.0f;
    auto second = makePanel();
    EXPECT_EQ (shownChoice (second->getPitchStyleChoice()), "Frequency");
    EXPECT_EQ ((int) second->getHorizontalLinesValue().getValue(), 24);
}

TEST_F (SettingsPanel, EachChangeReachesTheLayerAndTheDocumentWithoutAnUndoStep)
{
    auto panel = makePanel();
    auto& style = layer.getDisplayStyle();

    // layerHasIt is a function so that the style is looked at after the change, not when the table
    // is built.
    struct Case { juce::Value* value; juce::var newValue; const char* key; std::function<bool()> layerHasIt; };
    // Each new value differs from the one the panel starts with, such as 24 against 12 lines,
    // because setting an equal value notifies nobody. The grid's one switch writes one key but
    // turns off three flags in the layer.
    const Case cases[] = {
        { &panel->getHorizontalLinesValue(), 24, "horizLinesPerOct", [&] { return style.horizLinesPerOct == 24.0f; } },
        { &panel->getVerticalLinesValue(), 4, "vertLinesPerSec", [&] { return style.vertLinesPerSec == 4.0f; } },
        { &panel->getGridValue(), false, "shouldShowGrid", [&] { return ! style.gridEnabled && ! style.gridIsDrawn && ! style.shouldShowGrid; } },
        { &panel->getDisplayChoiceValue(), true, "onlyPitchCurvesAreDisplayed", [&] { return style.onlyPitchCurvesAreDisplayed; } },
        { &panel->getPitchStyleValue(), "PitchMidics", "pitchStyle", [&] { return style.pitchStyle == "PitchMidics"; } },
    };

    for (const auto& c : cases)
    {
        *c.value = c.newValue;
        // Until the loop runs, the listeners have not been called, and the layer and the document
        // still hold the old values.
        pumpMessages();
        EXPECT_TRUE (c.layerHasIt()) << c.key;
        EXPECT_EQ (displaySettings()[c.key], c.newValue) << c.key;
    }

    // The grid's state goes into the document under shouldShowGrid; this other key must stay
    // absent.
    EXPECT_FALSE (displaySettings().hasProperty ("gridIsVisible"));
    EXPECT_FALSE (hub.getUndoManager().canUndo()) << "settings are no undo step";
}

TEST_F (SettingsPanel, AProjectsSettingsAreBroughtIntoItsRanges)
{
    auto panel = makePanel();

    struct Case { float horizontal, vertical; const char* pitchStyle; int expectedHorizontal, expectedVertical; const char* expectedStyle; };
    // Every ordered comparison with NaN is false, so limiting by comparison alone cannot be relied
    // on to bring it into range. The last row expects 12 and 1, the values a panel starts with.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one panel, and the third needs the second: Nonsense leaves
    // PitchMidics in place. Horizontal lines are held within 1 to 72 and vertical lines within 1
    // to 25, so 1000 becomes 72 and 99 becomes 25.
    const Case cases[] = {
        { 36.7f, 3.2f, "PitchFrequency", 36, 3, "PitchFrequency" },   // fractions dropped
        { 1000.0f, 0.0f, "PitchMidics", 72, 1, "PitchMidics" },
        { -5.0f, 99.0f, "Nonsense", 1, 25, "PitchMidics" },           // an unknown style keeps the last one
        { nan, nan, "PitchNames", 12, 1, "PitchNames" },
    };

    for (const auto& c : cases)
    {
        DisplayStyle style;
        style.horizLinesPerOct = c.horizontal;
        style.vertLinesPerSec = c.vertical;
        style.pitchStyle = c.pitchStyle;
        panel->setDisplayStyle (style);
        pumpMessages();

        EXPECT_EQ ((int) panel->getHorizontalLinesValue().getValue(), c.expectedHorizontal) << c.horizontal;
        EXPECT_EQ ((int) panel->getVerticalLinesValue().getValue(), c.expectedVertical) << c.vertical;
        EXPECT_EQ (panel->getPitchStyleValue().toString(), c.expectedStyle);
        // The layer must hold the corrected number too: for 36.7 it gets 36, not the value passed
        // in.
        EXPECT_EQ (layer.getDisplayStyle().horizLinesPerOct, (float) c.expectedHorizontal);
        EXPECT_EQ (layer.getDisplayStyle().pitchStyle, c.expectedStyle);
    }

    EXPECT_EQ (shownChoice (panel->getPitchStyleChoice()), "Note Names");
}

TEST_F (SettingsPanel, ARebuildFollowsTheLanguageAndKeepsTheValues)
{
    auto panel = makePanel();
    // Differs from the starting 12, so a rebuild that fell back to the defaults would show.
    panel->getHorizontalLinesValue() = 30;
    pumpMessages();

    EXPECT_TRUE (shownNames (*panel).contains ("Display on page: "));
    EXPECT_TRUE (deviceRowNames (*panel).contains ("Audio device type:")) << deviceRowNames (*panel).joinIntoString (", ");

    // setCurrentMappings takes ownership of the new object. The last argument makes keys match
    // whatever their letter case, which the lower-case "display on page:" relies on.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "\"Appearance\" = \"Apparence\"\n\"display on page:\" = \"Afficher sur la page :\"\n\"Pitch Style\" = \"Style\"\n"
        "\"Midics / Notes / Freq \" = \"Midics / Notes / Freq. \"\n\"Audio device type:\" = \"Type :\"\n", true));
    panel->rebuildPanel();
    // Names are collected while the translations are in force and checked after they are
    // withdrawn, so that the process-wide mappings do not reach later tests.
    const auto names = shownNames (*panel);
    const auto deviceRows = deviceRowNames (*panel);
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    EXPECT_TRUE (names.contains ("Apparence"));
    EXPECT_TRUE (names.contains ("Afficher sur la page :")) << "the key without its blank, in another case, still applies";
    EXPECT_TRUE (names.contains ("Style"));
    EXPECT_TRUE (names.contains ("Midics / Notes / Freq. "));
    EXPECT_TRUE (deviceRows.contains ("Type :")) << "the device's rows follow too: " << deviceRows.joinIntoString (", ");
    EXPECT_EQ ((int) panel->getHorizontalLinesValue().getValue(), 30);
    EXPECT_EQ (shownChoice (panel->getPitchStyleChoice()), "Note Names");

    panel->getVerticalLinesValue() = 5;   // the rebuilt panel still applies changes
    pumpMessages();
    EXPECT_EQ (displaySettings()["vertLinesPerSec"], juce::var (5));
}

TEST_F (SettingsPanel, TheDeviceSelectorTakesTwoThirdsAtTheBottom)
{
    // In whole numbers two thirds of 400 is 266, so the selector starts at 400 - 266 = 134 and the
    // properties get the 134 pixels above it.
    auto panel = makePanel();
    // The selector then fits its own height to what it shows.
    EXPECT_EQ (panel->getDeviceSelector().getBounds().getTopLeft(), juce::Point<int> (0, 134));
    EXPECT_EQ (panel->getDeviceSelector().getWidth(), 300);
    // The area given to the properties belongs to a component two parents above the property
    // panel, so its bounds are read there.
    EXPECT_EQ (panel->getPropertyPanel()->getParentComponent()->getParentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 300, 134));

    // Two thirds of 1 round down to 0, so the single pixel goes to the properties and the selector
    // starts below it.
    panel->setSize (200, 1);
    EXPECT_EQ (panel->getDeviceSelector().getBounds().getTopLeft(), juce::Point<int> (0, 1));
}

TEST_F (SettingsPanel, EveryLabelIsShownWholeAtTheWindowsSize)
{
    auto panel = makePanel();
    panel->setSize (SettingsGUIWindow::defaultWidth, SettingsGUIWindow::defaultHeight);
    pumpMessages();

    // The framework's look gives a label at most 200 pixels, whatever the panel's width: the
    // longest were squeezed or cut short.
    int labels = 0;
    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        if (auto* property = dynamic_cast<juce::PropertyComponent*> (&c))
        {
            // As the framework draws the label: from its indent (10 pixels at most), in a font of
            // the row's height, up to 5 pixels before the value.
            const auto indent = juce::jmin (10, property->getWidth() / 10);
            // With a row 400 wide whose value starts at 200, the indent is 10 and the room 185.
            // The position comes from the row's own look and feel, so a look set for the panel is
            // taken into account.
            const auto room = property->getLookAndFeel().getPropertyComponentContentPosition (*property).getX() - 5 - indent;
            // A row of 24 pixels or more gives a font height of 15.6; one of 20 gives 13.
            const juce::Font font ((float) juce::jmin (property->getHeight(), 24) * 0.65f);
            EXPECT_LE (font.getStringWidthFloat (property->getName()), (float) room) << property->getName();
            ++labels;
        }
        for (auto* child : c.getChildren())
            check (*child);
    };
    check (*panel->getPropertyPanel());
    // Guards against a walk that finds no rows and so checks nothing.
    EXPECT_GE (labels, 5);
}

TEST_F (SettingsPanel, ADeviceTheUserChoosesIsKeptInTheApplicationSettings)
{
    auto panel = makePanel();
    auto& devices = ScribtoneApp::getDeviceManager();
    auto* settings = ScribtoneApp::getAppProperties().getUserSettings();

    // The device opened at start-up is nobody's choice.
    devices.sendChangeMessage();
    // The change message is asynchronous, so its listeners hear of it only here. Without this the
    // missing key would prove nothing.
    pumpMessages();
    EXPECT_FALSE (settings->containsKey (SettingsGUI::deviceStateKey));

    // A choice made as the selector makes it.
    auto setup = devices.getAudioDeviceSetup();
    setup.sampleRate = 44100.0;
    setup.bufferSize = 256;
    // The true marks the setup as an explicit choice, which is what makes the manager keep a state
    // to store.
    devices.setAudioDeviceSetup (setup, true);
    pumpMessages();

    const auto stored = settings->getXmlValue (SettingsGUI::deviceStateKey);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("DEVICESETUP"));
    // Passing false makes the order of the attributes count as well.
    EXPECT_TRUE (stored->isEquivalentTo (devices.createStateXml().get(), false));
}

TEST (SettingsPanelDevices, TheSelectorListsTheAlsaAndJackDevicesPresent)
{
    // Declared before the application, so that the server outlives the device opened on it.
    const TestJackServer jack;
    if (! jack.isAvailable())
        GTEST_SKIP() << TestJackServer::skipReason;

    {
        TestApplication app;
        auto& devices = ScribtoneApp::getDeviceManager();
        // Stops the test on failure, as the device's name is read through this pointer below.
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "the JACK server's device opens";

        // The panel is given the layer's address, so the layer is declared first and destroyed
        // after it.
        DisplayGestures layer (*ScribtoneApp::getAudioMediator());
        SettingsGUI panel (&layer, devices);
        panel.setSize (400, 600);
        pumpMessages();

        juce::StringArray shown;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            // Takes every item of a combo box, not just the chosen one: ALSA and JACK cannot both
            // be the current type, yet both must be on offer.
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                for (int i = 0; i < box->getNumItems(); ++i)
                    shown.add (box->getItemText (i));
            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (panel.getDeviceSelector());

        EXPECT_TRUE (shown.contains ("ALSA")) << shown.joinIntoString (", ");
        EXPECT_TRUE (shown.contains ("JACK")) << shown.joinIntoString (", ");
        EXPECT_TRUE (shown.contains (devices.getCurrentAudioDevice()->getName())) << shown.joinIntoString (", ");
    }
}
