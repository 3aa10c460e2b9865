// The real program on a desktop with a window manager (openbox), driven from outside with X input
// events as a user drives it: a right-click made after the pointer has rested opens its menu, on
// a gesture and on the parameter strip, and the menu stays open for an item to be chosen.
//
// Places on the screen follow the main window's layout: a menu bar of 24 pixels, the tool bar
// taking an eleventh of the content's height, the side bar 320 pixels wide on the left and the
// canvas right of it, its parameter strip the lowest 250 pixels.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"

namespace
{
class CanvasOnTheDesktopEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled() || ! PrivateDisplay::windowManagerIsInstalled()
            || commandOutput ("command -v import").trim().isEmpty())
            GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, ImageMagick and openbox (scripts/install-deps installs them)";
        ASSERT_TRUE (display.isRunning()) << "no X server could be started";
        ASSERT_TRUE (display.startWindowManager());

        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"),
                                                sandbox.environmentWithTestDevice (display.getName()));
        ASSERT_TRUE (program->started());

        // The main window once the window manager has framed it at its full size, frame and all
        // on the screen. (A first window made for it is replaced by one with the native title bar.)
        const auto screen = display.windowArea ("-root");
        juce::Rectangle<int> area;
        ASSERT_TRUE (waitUntil (60000, [&]
        {
            for (const auto& id : display.shownWindowsOf (program->getPid()))
                if (display.run ("xdotool getwindowname " + id).trim() == "Scribtone3")
                    if (area = display.windowArea (id); area.getHeight() > 700 && display.windowFrame (id) != area
                                                        && screen.contains (display.windowFrame (id)))
                        return true;
            return false;
        })) << area.toString() << program->standardError();

        const auto content = area.withTrimmedTop (24);
        toolbarHeight = content.getHeight() / 11;
        toolbarTop = content.getY();
        canvas = content.withTrimmedTop (toolbarHeight).withTrimmedLeft (320);
        strip = canvas.withTop (canvas.getBottom() - 250);

        // Ready for the user once the side bar lists the sounds.
        ASSERT_TRUE (waitUntil (60000, [&] { return display.coloursIn (soundRow (0)) > 2; })) << program->standardError();
    }

    void TearDown() override
    {
        if (program == nullptr)
            return;
        program->signal (SIGINT);
        EXPECT_TRUE (program->waitForExit (60000));
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    /** A row of the side bar's Sounds tab: Breathy440, Glide110to440, Harmonic220, ... */
    juce::Rectangle<int> soundRow (int row) const
    {
        return { canvas.getX() - 316, canvas.getY() + 35 + 22 * row, 300, 22 };
    }

    /** The centre of the tool bar's button in a slot counted from the left (0 is SWITCH). */
    juce::Point<int> toolbarButton (int slot) const
    {
        return { canvas.getX() - 320 + slot * toolbarHeight + toolbarHeight / 2, toolbarTop + toolbarHeight / 2 };
    }

    juce::Rectangle<int> buttonArea (int slot) const { return juce::Rectangle<int> (toolbarHeight, toolbarHeight).withCentre (toolbarButton (slot)); }

    juce::Point<int> at (int x, int y) const { return canvas.getPosition() + juce::Point<int> (x, y); }

    void moveTo (juce::Point<int> p) const
    {
        display.run ("xdotool mousemove " + juce::String (p.x) + " " + juce::String (p.y));
    }

    /** A click, then a wait until `area` changes. */
    bool clickAndWatch (juce::Point<int> p, juce::Rectangle<int> area) const
    {
        const auto before = display.pictureOf (area);
        moveTo (p);
        display.run ("xdotool click 1");
        return display.waitForChange (area, before);
    }

    /** The pointer rests at `p` as a user's hand leaves the mouse, then the right button is
        clicked there: true once the menu is drawn just below the pointer. The window manager
        answers the first press after a pause differently from a press that follows another
        closely, so the rest is part of what is tested, not a wait for the program. */
    bool rightClickAfterARest (juce::Point<int> p) const
    {
        moveTo (p);
        juce::Thread::sleep (15000);
        const juce::Rectangle<int> belowThePointer (p.x, p.y + 2, 150, 20);
        const auto before = display.pictureOf (belowThePointer);
        display.run ("xdotool click 3");
        return display.waitForChange (belowThePointer, before);
    }

    /** Items of the open menu chosen with the keyboard: `downs` times Down, then Return. A menu
        closed meanwhile takes none of them, and the item's result never shows. */
    void chooseWithKeys (int downs) const
    {
        juce::String keys;
        for (int i = 0; i < downs; ++i)
            keys << " Down";
        display.run ("xdotool key --delay 150" + keys + " Return");
    }

    /** The number of pixels of `area` that are near `colour`. */
    int pixelsNear (juce::Rectangle<int> area, juce::Colour colour) const
    {
        const auto screen = display.screenshot();
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = screen.getPixelAt (x, y);
                count += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                             + std::abs (p.getBlue() - colour.getBlue()) < 24 ? 1 : 0;
            }
        return count;
    }

    PrivateDisplay display;
    ProgramSandbox sandbox;
    std::unique_ptr<ProgramRun> program;
    int toolbarHeight = 0, toolbarTop = 0;
    juce::Rectangle<int> canvas, strip;
    static constexpr int selectTool = 1, pen = 3;
};
} // namespace

TEST_F (CanvasOnTheDesktopEndToEnd, ARightClickAfterARestOpensItsMenuOnAGestureAndOnTheStrip)
{
    // A gesture drawn with the pen, then lassoed with the select tool, which makes it neither
    // the current gesture nor edited: its curve shows no points.
    const auto harmonic = soundRow (2);
    ASSERT_TRUE (clickAndWatch (harmonic.getCentre(), harmonic)) << "the sound is chosen";
    ASSERT_TRUE (clickAndWatch (toolbarButton (pen), buttonArea (pen)));
    auto before = display.pictureOf (canvas);
    display.drag (at (200, 300), at (440, 180), 20);
    ASSERT_TRUE (display.waitForChange (canvas, before)) << "the gesture is drawn";
    ASSERT_TRUE (clickAndWatch (toolbarButton (selectTool), buttonArea (selectTool)));
    before = display.pictureOf (canvas);
    display.drag (at (150, 120), at (500, 380), 10);
    ASSERT_TRUE (display.waitForChange (canvas, before)) << "the lasso selects it";
    const juce::Rectangle<int> gesture (at (190, 170), at (450, 310));
    const juce::Colour pointColour (0xffdb7093);
    ASSERT_EQ (pixelsNear (gesture, pointColour), 0);

    // Its menu, and "Edit this gesture", the third item, chosen: the curve's points show.
    const bool gestureMenu = rightClickAfterARest (at (320, 240));
    EXPECT_TRUE (gestureMenu) << "the gesture's menu opens";
    if (gestureMenu)
    {
        chooseWithKeys (3);
        EXPECT_TRUE (waitUntil (60000, [&] { return pixelsNear (gesture, pointColour) > 20; })) << "the menu stayed open for its item to be chosen";
    }

    // The strip's menu, and its one item, "List Of Plugin Parameters", chosen: the chooser opens.
    const bool stripMenu = rightClickAfterARest (strip.getCentre());
    EXPECT_TRUE (stripMenu) << "the strip's menu opens";
    if (stripMenu)
    {
        chooseWithKeys (1);
        EXPECT_TRUE (display.waitForWindow ("^Select plugin parameter$").isNotEmpty()) << "the menu stayed open for its item to be chosen";
    }
}
