// The real program driven from outside with X input events, as a user drives it: the mixer is
// opened from the "Plugins" menu, a built-in plug-in is added to the first track from the chain's
// menu, and the track's graph is saved with the keyboard through the save dialog. The file, the
// window title and the exit code are checked.
#include <gtest/gtest.h>

#include "support/ProgramRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::File programFile()
{
    return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3");
}

bool hasTool (const char* name)
{
    return commandOutput (juce::String ("command -v ") + name).isNotEmpty();
}

/** The id of the first top-level window with exactly that name, or empty. */
juce::String windowNamed (const juce::String& name)
{
    return commandOutput ("xdotool search --name '^" + name + "$' 2>/dev/null | head -1").trim();
}

juce::String windowTitles()
{
    return commandOutput ("xwininfo -root -tree");
}

void xdo (const juce::String& arguments)
{
    commandOutput ("xdotool " + arguments);
    juce::Thread::sleep (150);
}

/** Where the menu bar puts the middle of an item, from the framework's own measures (the main
    window's menu bar is the default one, as tall as the look-and-feel says). */
juce::Point<int> menuBarItemCentre (const juce::StringArray& names, int index)
{
    struct Names : juce::MenuBarModel
    {
        explicit Names (juce::StringArray n) : names (std::move (n)) {}
        juce::StringArray getMenuBarNames() override { return names; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
        void menuItemSelected (int, int) override {}
        juce::StringArray names;
    } model (names);

    juce::MenuBarComponent bar (&model);
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    bar.setSize (1280, lf.getDefaultMenuBarHeight());

    int x = 0;
    for (int i = 0; i < index; ++i)
        x += lf.getMenuBarItemWidth (bar, i, names[i]);

    return { x + lf.getMenuBarItemWidth (bar, index, names[index]) / 2, bar.getHeight() / 2 };
}

struct Sandbox
{
    juce::File root = juce::File::createTempFile ("mixer-e2e");
    juce::File home = root.getChildFile ("home");
    juce::File tmp = root.getChildFile ("tmp");

    Sandbox()  { home.createDirectory(); tmp.createDirectory(); }
    ~Sandbox() { root.deleteRecursively(); }

    std::map<std::string, std::string> environment() const
    {
        return { { "HOME", home.getFullPathName().toStdString() }, { "TMPDIR", tmp.getFullPathName().toStdString() },
                 { "JACK_NO_START_SERVER", "1" }, { "LANG", "C" } };
    }
};
} // namespace

TEST (MixerEndToEnd, AddABuiltInPlugInFromTheMenusAndSaveTheTrackWithTheKeyboard)
{
    if (std::getenv ("DISPLAY") == nullptr || ! hasTool ("xdotool") || ! hasTool ("xwininfo"))
        GTEST_SKIP() << "needs an X display and xdotool (scripts/test starts Xvfb)";

    Sandbox sandbox;
    ProgramRun run (programFile(), sandbox.environment());
    ASSERT_TRUE (run.started());

    ASSERT_TRUE (waitUntil (30000, [] { return windowNamed ("Scribtone3").isNotEmpty() && windowNamed ("Plugin Tracks").isNotEmpty(); }))
        << run.standardError();
    const auto mainWindow = windowNamed ("Scribtone3");
    xdo ("windowmove " + mainWindow + " 0 0");
    juce::Thread::sleep (1000);

    // "Plugins" > "Show Plugin Tracks".
    const auto plugins = menuBarItemCentre ({ "File", "Edit", "Play", "View", "Help", "Settings", "Plugins", "Automata", "Windows" }, 6);
    xdo ("mousemove " + juce::String (plugins.x) + " " + juce::String (plugins.y) + " click 1");
    juce::Thread::sleep (500);
    xdo ("key Down Return");
    juce::Thread::sleep (500);

    // Without a window manager nothing raises a window: do what one would.
    const auto mixer = windowNamed ("Plugin Tracks");
    xdo ("windowraise " + mixer);
    xdo ("windowmove " + mixer + " 0 300");
    juce::Thread::sleep (500);

    // A right click on the first strip's chain, past its blocks: the first built-in plug-in.
    xdo ("mousemove 1000 350 click 3");
    juce::Thread::sleep (700);
    xdo ("key Down Return");
    juce::Thread::sleep (1000);

    // The mixer's Save key asks for a file for the track's graph.
    const auto file = sandbox.home.getChildFile ("track.filtergraph");
    xdo ("mousemove 1000 350 key ctrl+s");
    ASSERT_TRUE (waitUntil (10000, [] { return windowNamed ("Save a graph").isNotEmpty(); })) << windowTitles();
    const auto dialog = windowNamed ("Save a graph");
    const auto geometry = commandOutput ("xdotool getwindowgeometry --shell " + dialog);
    const auto value = [&] (const char* key) { return geometry.fromFirstOccurrenceOf (juce::String (key) + "=", false, false).upToFirstOccurrenceOf ("\n", false, false).getIntValue(); };
    // Into the file name box, along the dialog's bottom above its buttons.
    xdo ("mousemove " + juce::String (value ("X") + value ("WIDTH") / 2) + " " + juce::String (value ("Y") + value ("HEIGHT") - 63) + " click 1");
    xdo ("key ctrl+a");
    xdo ("type --delay 5 '" + file.getFullPathName() + "'");
    xdo ("key Return");
    juce::Thread::sleep (500);
    xdo ("key Return");

    ASSERT_TRUE (waitUntil (10000, [&] { return file.existsAsFile(); })) << windowTitles();
    const auto graph = juce::parseXML (file);
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getTagName(), "FILTERGRAPH0");

    juce::StringArray plugIns;
    for (auto* filter : graph->getChildWithTagNameIterator ("FILTER"))
        if (auto* description = filter->getChildByName ("PLUGIN"))
            plugIns.add (description->getStringAttribute ("name"));
    EXPECT_TRUE (plugIns.contains ("Reverb")) << plugIns.joinIntoString (", ");
    EXPECT_TRUE (plugIns.contains ("Audio Input") && plugIns.contains ("Audio Output"));
    EXPECT_EQ (graph->getChildWithTagNameIterator ("CONNECTION").begin() == graph->getChildWithTagNameIterator ("CONNECTION").end(), false);

    EXPECT_TRUE (waitUntil (5000, [] { return windowTitles().contains ("\"track.filtergraph - Plugin Tracks\""); })) << windowTitles();

    run.signal (SIGINT);
    ASSERT_TRUE (run.waitForExit (20000));
    EXPECT_TRUE (run.exitedNormally()) << run.standardError();
    EXPECT_EQ (run.exitCode(), 0);
}
