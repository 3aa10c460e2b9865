// The real program driven from outside with X input events, as a user drives it, on an X server
// of the test's own (no other test's window can take its clicks or keys): the mixer is opened
// from the "Plugins" menu, a built-in plug-in is added to the first track from the chain's menu,
// and the track's graph is saved with the keyboard through the save dialog. The file, the window
// title and the exit code are checked. Every step waits for what the previous one shows.
#include <gtest/gtest.h>

#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ProgramSandbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Where the menu bar puts the middle of an item, by the framework's own measures (the main
    window's menu bar is the default one: 24 pixels tall, each item as wide as its text in a
    font of 0.7 times that height, plus the height). Measured without a component, so that this
    process needs no display of its own. */
juce::Point<int> menuBarItemCentre (const juce::StringArray& names, int index)
{
    const auto height = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
    const juce::Font font ((float) height * 0.7f);
    const auto width = [&] (int i) { return font.getStringWidth (names[i]) + height; };

    int x = 0;
    for (int i = 0; i < index; ++i)
        x += width (i);

    return { x + width (index) / 2, height / 2 };
}

/** The program on a display of its own, seen and driven through xdotool. */
struct MixerEndToEnd : ::testing::Test
{
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled())
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (scripts/install-deps installs them)";
        ASSERT_TRUE (display.isRunning()) << "no X server could be started";
    }

    /** The id of the largest window with exactly that name that is on the screen (the toolkit
        may have small windows of its own named so), or empty. */
    juce::String visibleWindow (const juce::String& name) const
    {
        juce::String largest;
        int largestArea = -1;
        for (auto& id : juce::StringArray::fromLines (display.run ("xdotool search --onlyvisible --name '^" + name + "$'").trim()))
        {
            const auto geometry = display.run ("xdotool getwindowgeometry --shell " + id);
            const auto value = [&] (const char* key) { return geometry.fromFirstOccurrenceOf (juce::String (key) + "=", false, false).getIntValue(); };
            if (id.isNotEmpty() && value ("WIDTH") * value ("HEIGHT") > largestArea)
            {
                largest = id;
                largestArea = value ("WIDTH") * value ("HEIGHT");
            }
        }
        return largest;
    }

    juce::String anyWindow (const juce::String& name) const
    {
        return display.run ("xdotool search --name '^" + name + "$'").trim().upToFirstOccurrenceOf ("\n", false, false);
    }

    bool menuIsOpen() const { return visibleWindow ("menu").isNotEmpty(); }

    /** Moves a window (there is no window manager to do it) and waits until it stands there. */
    bool moveWindow (const juce::String& window, int x, int y) const
    {
        return waitUntil (10000, [&]
        {
            display.run ("xdotool windowraise " + window + " windowmove " + window + " " + juce::String (x) + " " + juce::String (y));
            return waitUntil (1000, [&] { return display.windowPosition (window) == std::pair<int, int> (x, y); });
        });
    }

    /** A click that should open a pop-up menu, repeated while none opens (the program may not
        answer clicks yet), then the menu's first item. */
    bool chooseFirstMenuItem (int x, int y, int button) const
    {
        const auto opened = waitUntil (20000, [&]
        {
            display.run ("xdotool mousemove " + juce::String (x) + " " + juce::String (y));
            juce::Thread::sleep (200);
            display.run ("xdotool click " + juce::String (button));
            return waitUntil (3000, [&] { return menuIsOpen(); });
        });
        if (! opened)
            return false;

        display.pressKey ("Down");
        display.pressKey ("Return");
        return waitUntil (10000, [&] { return ! menuIsOpen(); });
    }

    juce::String windowTitles() const { return display.run ("xwininfo -root -tree"); }

    PrivateDisplay display;
    ProgramSandbox sandbox;
};
} // namespace

TEST_F (MixerEndToEnd, AddABuiltInPlugInFromTheMenusAndSaveTheTrackWithTheKeyboard)
{
    ProgramRun run (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), sandbox.environmentOn (display.getName()));
    ASSERT_TRUE (run.started());

    ASSERT_TRUE (waitUntil (60000, [&] { return visibleWindow ("Scribtone3").isNotEmpty() && anyWindow ("Plugin Tracks").isNotEmpty(); }))
        << run.standardError() << windowTitles();
    ASSERT_TRUE (moveWindow (visibleWindow ("Scribtone3"), 0, 0)) << windowTitles();

    // "Plugins" > "Show Plugin Tracks".
    const auto plugins = menuBarItemCentre ({ "File", "Edit", "Play", "View", "Help", "Settings", "Plugins", "Automata", "Windows" }, 6);
    ASSERT_TRUE (chooseFirstMenuItem (plugins.x, plugins.y, 1)) << windowTitles();
    ASSERT_TRUE (waitUntil (10000, [&] { return visibleWindow ("Plugin Tracks").isNotEmpty(); })) << windowTitles();
    const auto mixer = visibleWindow ("Plugin Tracks");
    ASSERT_TRUE (moveWindow (mixer, 0, 300)) << windowTitles();

    // A right click on the first strip's chain, past its blocks: the first built-in plug-in.
    ASSERT_TRUE (chooseFirstMenuItem (1000, 350, 3)) << windowTitles();

    // The mixer's Save key asks for a file for the track's graph (the right click gave the mixer
    // the keyboard).
    const auto file = sandbox.home.getChildFile ("track.filtergraph");
    ASSERT_TRUE (waitUntil (20000, [&]
    {
        display.pressKey ("ctrl+s");
        return waitUntil (5000, [&] { return visibleWindow ("Save a graph").isNotEmpty(); });
    })) << windowTitles();
    const auto dialog = visibleWindow ("Save a graph");
    const auto geometry = display.run ("xdotool getwindowgeometry --shell " + dialog);
    const auto value = [&] (const char* key) { return geometry.fromFirstOccurrenceOf (juce::String (key) + "=", false, false).getIntValue(); };

    // Into the file name box, along the dialog's bottom above its buttons; Return until the
    // dialog has gone (the first may only end the name's editing).
    display.clickAt (value ("X") + value ("WIDTH") / 2, value ("Y") + value ("HEIGHT") - 63);
    display.pressKey ("ctrl+a");
    display.run ("xdotool type --delay 5 '" + file.getFullPathName() + "'");
    ASSERT_TRUE (waitUntil (20000, [&]
    {
        display.pressKey ("Return");
        return waitUntil (2000, [&] { return visibleWindow ("Save a graph").isEmpty(); });
    })) << windowTitles();
    ASSERT_TRUE (waitUntil (10000, [&] { return file.existsAsFile(); })) << windowTitles();
    EXPECT_TRUE (waitUntil (10000, [&] { return windowTitles().contains ("\"track.filtergraph - Plugin Tracks\""); })) << windowTitles();

    // The plug-in joins its chain once the program has made it: until the file holds it, the
    // track is saved again with the same key (no dialog now that it has a file).
    const auto plugInsIn = [] (const juce::File& saved)
    {
        juce::StringArray names;
        if (const auto graph = juce::parseXML (saved))
            for (auto* filter : graph->getChildWithTagNameIterator ("FILTER"))
                if (auto* description = filter->getChildByName ("PLUGIN"))
                    names.add (description->getStringAttribute ("name"));
        return names;
    };
    EXPECT_TRUE (waitUntil (20000, [&]
    {
        if (plugInsIn (file).contains ("Reverb"))
            return true;
        display.pressKey ("ctrl+s");
        return false;
    })) << plugInsIn (file).joinIntoString (", ");

    const auto graph = juce::parseXML (file);
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getTagName(), "FILTERGRAPH0");
    const auto plugIns = plugInsIn (file);
    EXPECT_TRUE (plugIns.contains ("Audio Input") && plugIns.contains ("Audio Output")) << plugIns.joinIntoString (", ");
    EXPECT_NE (graph->getChildByName ("CONNECTION"), nullptr);

    run.signal (SIGINT);
    ASSERT_TRUE (run.waitForExit (20000));
    EXPECT_TRUE (run.exitedNormally()) << run.standardError();
    EXPECT_EQ (run.exitCode(), 0);
}
