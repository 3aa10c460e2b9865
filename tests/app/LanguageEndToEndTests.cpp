// The real program started as a user starts it, on an X server of the test's own, and read from
// its screen: a French user's settings window names its device rows in French.
#include <gtest/gtest.h>

#include "support/PrivateDisplay.h"
#include "support/ProgramSandbox.h"

namespace
{
class LanguageEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::toolsAreInstalled() || commandOutput ("command -v import").trim().isEmpty())
            GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps installs them)";
        ASSERT_TRUE (display.isRunning()) << "no X server could be started";
    }

    /** Starts the program for a user of `locale` and waits for its main window. */
    void start (std::map<std::string, std::string> environment, const char* locale)
    {
        environment["LC_ALL"] = locale;
        program = std::make_unique<ProgramRun> (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("Scribtone3"), environment);
        ASSERT_TRUE (program->started());
        ASSERT_TRUE (display.waitForWindow ("^Scribtone3").isNotEmpty()) << program->standardError();
    }

    void quit()
    {
        program->signal (SIGINT);
        ASSERT_TRUE (program->waitForExit (15000));
        EXPECT_EQ (program->exitCode(), 0) << program->standardError();
    }

    /** A part of the screen once it has stopped changing (the program draws its windows a while
        after they appear); an invalid image when it never does. */
    juce::Image settledPicture (juce::Rectangle<int> area)
    {
        juce::Image previous, now;
        waitUntil (30000, [&]
        {
            previous = now;
            juce::Thread::sleep (300);
            now = display.screenshot().getClippedImage (area).createCopy();
            return previous.isValid() && differingPixels (previous, now) == 0;
        });
        return previous.isValid() && differingPixels (previous, now) == 0 ? now : juce::Image();
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return differing;
    }

    void keepPicture (const juce::Image& picture, const juce::String& name) const
    {
        juce::FileOutputStream out (juce::File (SCRIBTONE_BINARY_DIR).getChildFile (name));
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
            juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    PrivateDisplay display;
    std::unique_ptr<ProgramRun> program;
};
} // namespace

TEST_F (LanguageEndToEnd, AFrenchUserSeesTheRowsOfTheAudioDeviceInFrench)
{
    // Without an audio device the program opens its settings at start, with the rows of the
    // device choice ("Audio device type:", "Output:", ...) at the left of the panel's lower part.
    std::map<juce::String, juce::Image> labels;
    for (auto [locale, title] : { std::pair { "C", "^Settings$" }, std::pair { "fr_FR.UTF-8", "^R.*glages$" } })
    {
        ProgramSandbox home;
        start (home.environmentOn (display.getName()), locale);
        if (HasFatalFailure())
            return;

        const auto settings = display.waitForWindow (title);
        ASSERT_TRUE (settings.isNotEmpty()) << locale << ": " << display.run ("xwininfo -root -tree");
        const auto area = display.windowArea (settings);
        const auto panelHeight = area.getHeight() - 30;   // under the window's title bar
        const auto selector = area.withTrimmedTop (area.getHeight() - (int) (panelHeight / 1.5)).withWidth (area.getWidth() * 35 / 100);
        labels[locale] = settledPicture (selector);
        ASSERT_TRUE (labels[locale].isValid()) << locale;
        keepPicture (labels[locale], juce::String ("device-rows-") + locale + ".png");
        quit();
    }

    // Every row is named otherwise in French: the labels' column differs in many pixels.
    EXPECT_GT (differingPixels (labels["C"], labels["fr_FR.UTF-8"]), 500) << "the rows of the device are drawn in English";
}
