// The plug-in windows of every kind, opened through the track graph: what each shows, the state
// and place each leaves in its node, and the debug log's lines.
#include "plugin_ui/PluginUiTestSupport.h"
#include "plugin_ui/ParameterAudioProcessorEditor.h"
#include "plugin_ui/PluginDebugWindow.h"
#include "plugin_ui/PluginWindow.h"

using namespace plugin_ui_testing;

namespace
{
// Opens plug-in windows through track 1's graph and checks what they hold, how they share state
// with their node, and what the debug log writes. A test first puts an instance in the graph and
// takes back its node, then asks for windows by node and kind. A window's place and open mark live
// in the node's properties, so they outlast the window and travel with the saved graph. The
// program list and the log's line limit are also tested on components built directly, with no
// graph window around them.
struct PluginWindows : MixerFixture
{
    PluginWindows() { chainsReady = waitForChains(); }

    /** A node on track 1 for a plug-in instance, its block (and tree) made. */
    juce::AudioProcessorGraph::Node::Ptr addNode (std::unique_ptr<juce::AudioPluginInstance> instance)
    {
        // The count is taken before the instance goes in, because the wait below needs an exact
        // number: node count and block count must both reach it.
        const auto before = graph (1).getAudioTrack().getNumNodes();
        graph (1).addPluginInstance (std::move (instance), {}, { 0.5, 0.5 });
        // EXPECT rather than ASSERT, since the fatal form returns without a value and this
        // function returns a node.
        EXPECT_TRUE (waitForBlocks (1, before + 1));
        // A new node goes in ahead of the chain's last one, so its id is the last but one: with 5
        // ids in the order, index 3.
        const auto id = graph (1).getChainOrder()[graph (1).getChainOrder().size() - 2];
        return graph (1).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) id));
    }

    // Gives null when the file cannot be scanned or loaded. The error text is dropped, so the
    // caller has to check the pointer before it hands the instance to addNode.
    std::unique_ptr<juce::AudioPluginInstance> loadParamZoo()
    {
        juce::String error;
        return app.get().getPluginFormatManager().createPluginInstance (paramZooDescription(), 48000.0, 512, error);
    }

    // A fatal assertion cannot leave a constructor, so the result is kept here and a test asserts
    // it before it touches the chains.
    bool chainsReady = false;
};

/** A processor with a given number of programs, the third one without a name. */
struct ProgramsProcessor : track_doubles::KnownProcessor
{
    explicit ProgramsProcessor (int count) : programs (count) {}
    int getNumPrograms() override                           { return programs; }
    // White space rather than an empty string, so the list has to recognise a name that is blank
    // without being empty.
    const juce::String getProgramName (int i) override      { return i == 2 ? " \t " : "Program " + juce::String (i); }
    int programs;
};
} // namespace

TEST_F (PluginWindows, EveryKindShowsItsContent)
{
    SKIP_WITHOUT_TEST_PLUGINS();
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    auto zoo = loadParamZoo();
    ASSERT_NE (zoo, nullptr);
    auto node = addNode (std::move (zoo));

    struct Case { int kind; const char* typeName; bool hasContent; };
    const Case cases[] = {
        { PluginWindow::normal, "Normal", true }, { PluginWindow::generic, "Generic", true },
        { PluginWindow::programs, "Programs", true }, { PluginWindow::audioIO, "IO", false }, { PluginWindow::debug, "Debug", true },
    };

    // Each kind is asked for twice: the first call makes the window and sets the kind's open
    // property, the second must hand back the same pointer. The IO window counts as open too,
    // though it has no content.
    for (const auto& c : cases)
    {
        auto* window = graph (1).obtainPluginWindow (node, c.kind);
        ASSERT_NE (window, nullptr) << c.typeName;
        EXPECT_EQ (PluginWindow::getTypeName (c.kind), c.typeName);
        EXPECT_EQ (window->getName(), "ParamZoo");
        EXPECT_EQ (window->getContentComponent() != nullptr, c.hasContent) << c.typeName;
        EXPECT_TRUE ((bool) node->properties[PluginWindow::openPropertyName (c.kind)]) << c.typeName;
        EXPECT_EQ (graph (1).obtainPluginWindow (node, c.kind), window) << "asked again, the same window";
    }

    // Ten requests, five windows: one for each kind.
    EXPECT_EQ (graph (1).getNumPluginWindows(), 5);

    auto* own = graph (1).obtainPluginWindow (node, PluginWindow::normal);
    EXPECT_EQ (dynamic_cast<ParameterAudioProcessorEditor*> (own->getContentComponent()), nullptr) << "the plug-in's own editor";
    EXPECT_NE (dynamic_cast<ParameterAudioProcessorEditor*> (graph (1).obtainPluginWindow (node, PluginWindow::generic)->getContentComponent()), nullptr);
    EXPECT_EQ (graph (1).obtainPluginWindow (node, PluginWindow::audioIO)->getWidth(), 400);

    // The ParamZoo VST3's seven programs, the fourth without a name.
    auto* programs = dynamic_cast<PluginWindow::ProgramAudioProcessorEditor*> (graph (1).obtainPluginWindow (node, PluginWindow::programs)->getContentComponent());
    ASSERT_NE (programs, nullptr);
    // Seven rows of 25 make 175 pixels, below the 400 limit, so view and content are equally high
    // and nothing needs scrolling.
    EXPECT_EQ (programs->getHeight(), 7 * 25);
    EXPECT_EQ (programs->panel.getTotalContentHeight(), 7 * 25);
}

TEST_F (PluginWindows, APlugInWithoutAnEditorGetsTheGenericOneAsItsOwn)
{
    ASSERT_TRUE (chainsReady);
    auto node = addNode (std::make_unique<ZooInstance>());
    // ZooInstance returns null from createEditor, so the window has to fall back to the generic
    // editor while its kind stays normal.
    auto* window = graph (1).obtainPluginWindow (node, PluginWindow::normal);
    EXPECT_NE (dynamic_cast<ParameterAudioProcessorEditor*> (window->getContentComponent()), nullptr);
    EXPECT_EQ (window->getKind(), PluginWindow::normal);
}

TEST_F (PluginWindows, ProgramsAreListedByNameWithinTheirHeightLimits)
{
    struct Case { int programs; int height; };
    // No programs still leave the height of one row, 3 x 25 gives 75, and 30 x 25 = 750 is held at
    // 400.
    for (const auto& c : { Case { 0, 25 }, Case { 3, 75 }, Case { 30, 400 } })
    {
        ProgramsProcessor processor (c.programs);
        PluginWindow::ProgramAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 400);
        EXPECT_EQ (editor.getHeight(), c.height) << c.programs << " programs";
    }

    ProgramsProcessor processor (3);
    PluginWindow::ProgramAudioProcessorEditor editor (processor);
    juce::Array<juce::PropertyComponent*> rows;
    // The rows lie some levels below the panel, so the search calls itself; a plain auto lambda
    // could not name itself, hence std::function.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                rows.add (row);
            collect (*child);
        }
    };
    collect (editor.panel);
    ASSERT_EQ (rows.size(), 3);
    EXPECT_EQ (rows[2]->getName(), "Unnamed") << "a blank name";
}

TEST_F (PluginWindows, AWindowRemembersWhereItWasAndWhetherItIsOpen)
{
    ASSERT_TRUE (chainsReady);
    auto node = addNode (std::make_unique<ZooInstance>());

    auto* window = graph (1).obtainPluginWindow (node, PluginWindow::generic);
    const auto x = (int) node->properties[PluginWindow::lastXPropertyName (PluginWindow::generic)];
    const auto y = (int) node->properties[PluginWindow::lastYPropertyName (PluginWindow::generic)];
    EXPECT_TRUE (juce::isPositiveAndBelow (x, 500) && juce::isPositiveAndBelow (y, 500)) << "a first place at random within 0..499";

    window->setTopLeftPosition (123, 77);
    // Closing removes the window from the graph, so the pointer is not used again until a new
    // window is assigned to it below.
    window->closeButtonPressed();
    EXPECT_EQ (graph (1).getNumPluginWindows(), 0);
    EXPECT_EQ ((int) node->properties[PluginWindow::lastXPropertyName (PluginWindow::generic)], 123);
    EXPECT_EQ ((int) node->properties[PluginWindow::lastYPropertyName (PluginWindow::generic)], 77);
    EXPECT_FALSE ((bool) node->properties[PluginWindow::openPropertyName (PluginWindow::generic)]);

    // The graph file keeps it all.
    const auto filter = graph (1).writeNodeXml (*node);
    // The attribute names are spelled out rather than built with lastXPropertyName, so a changed
    // name shows up here before saved graphs lose their window places.
    EXPECT_EQ (filter->getIntAttribute ("uiLastX_Generic"), 123);
    EXPECT_EQ (filter->getIntAttribute ("uiLastY_Generic"), 77);

    window = graph (1).obtainPluginWindow (node, PluginWindow::generic);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (123, 77));
}

TEST_F (PluginWindows, WindowsCloseWithTheirNodeAndReopenAfterALoad)
{
    SKIP_WITHOUT_DISPLAY();
    ASSERT_TRUE (chainsReady);
    chain (1).pluginMenuItemChosen (1, { 100, 10 });   // the reverb, which a file can load
    ASSERT_TRUE (waitForBlocks (1, graph_testing::defaultChainLength() + 1));
    const auto id = graph (1).getChainOrder()[graph (1).getChainOrder().size() - 2];
    juce::AudioProcessorGraph::Node::Ptr node = graph (1).getAudioTrack().getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) id));

    graph (1).obtainPluginWindow (node, PluginWindow::generic)->setTopLeftPosition (40, 50);
    // Saved while the window is open and already moved, so the XML holds both the open mark and
    // the place that the restore is checked against.
    const auto saved = graph (1).createXml (1);

    graph (1).removePluginNode (id);
    pumpMessages (50);
    EXPECT_EQ (graph (1).getNumPluginWindows(), 0) << "gone with its node";

    EXPECT_TRUE (graph (1).restoreFromXml (*saved).isEmpty());
    pumpMessages (100);
    ASSERT_EQ (graph (1).getNumPluginWindows(), 1) << "the window marked open comes back";
    EXPECT_EQ (graph (1).getPluginWindow (0)->getPosition(), juce::Point<int> (40, 50));

    // A restored node carries no track number; its window takes the graph's.
    auto* reopened = graph (1).getPluginWindow (0);
    EXPECT_FALSE (reopened->getNode()->properties.contains ("TrackID"));
    EXPECT_EQ (reopened->getTrackNumber(), 1);
}

TEST_F (PluginWindows, TheDebugLogWritesEachChangeAndGestureAsALine)
{
    ASSERT_TRUE (chainsReady);
    auto node = addNode (std::make_unique<ZooInstance>());
    auto* window = graph (1).obtainPluginWindow (node, PluginWindow::debug);
    auto* log = dynamic_cast<PluginDebugWindow*> (window->getContentComponent());
    ASSERT_NE (log, nullptr);
    EXPECT_EQ (log->getWidth(), 500);
    EXPECT_EQ (log->getHeight(), 200);

    auto& level = *node->getProcessor()->getParameters()[0];
    level.beginChangeGesture();
    level.setValueNotifyingHost (0.25f);
    level.endChangeGesture();

    // A change reported on another thread is only queued there; the message thread writes it.
    auto& longName = *node->getProcessor()->getParameters()[6];
    // Joined at once, so the change has been reported before the test goes on; the line itself
    // appears only once messages are pumped.
    std::thread ([&] { longName.setValueNotifyingHost (0.5f); }).join();

    // Five lines: the opening one, three for the gesture on the first parameter, and one for the
    // change from the thread.
    EXPECT_TRUE (graph_testing::pumpUntil ([&] { return log->getLog().size() == 5; }, 2000)) << "the log follows by itself";

    // The long name is cut to 30 characters. The quoted value is the parameter's own text, the one
    // in brackets the raw value with four decimals.
    EXPECT_EQ (log->getLog().joinIntoString ("\n"), juce::StringArray ({
        "Parameter debug log started",
        "gesture \"Level\" [0]: start",
        "parameter change \"Level\" [0]: \"0.25\" (0.2500)",
        "gesture \"Level\" [0]: end",
        "parameter change \"A parameter whose name runs we\" [6]: \"0.50\" (0.5000)" }).joinIntoString ("\n"));
}

TEST_F (PluginWindows, TheDebugLogKeepsItsNewestLines)
{
    ZooInstance zoo;
    PluginDebugWindow log (zoo);
    auto& level = *zoo.getParameters()[0];

    for (int round = 0; round < 3; ++round)
    {
        // The values run from 0 to 199/200 = 0.995. Three rounds and the opening line make 601
        // lines in all, so without trimming the bound of 501 would break in the third round.
        for (int i = 0; i < 200; ++i)
            level.setValueNotifyingHost ((float) i / 200.0f);
        // Called by hand because this test pumps no messages.
        log.handleAsyncUpdate();
        EXPECT_LE (log.getLog().size(), 501);
    }

    EXPECT_LE (log.getLog().size(), 500);
    // Nothing new has been reported since the last call, so this one only trims: from at most 500
    // lines to exactly 300.
    log.handleAsyncUpdate();
    EXPECT_EQ (log.getLog().size(), 300) << "past 400 lines the oldest go, 300 stay";
    EXPECT_TRUE (log.getLog()[299].endsWith ("(0.9950)")) << "the newest kept";
}
