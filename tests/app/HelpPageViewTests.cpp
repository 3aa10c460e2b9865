// The web help page before its page arrives: the web view's helper takes seconds to start, and
// until then the user sees the page's title and that it is loading, not a blank page.
#include <gtest/gtest.h>

#include "app/HelpPageView.h"
#include "support/MessageLoop.h"

namespace
{
/** How many pixels of a picture are dark (text in black) and mid-grey (text in grey), and the
    lowest row of the grey ones. */
struct Ink
{
    int dark = 0, grey = 0, lowestGreyRow = -1;
};

Ink inkIn (const juce::Image& image)
{
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto brightness = image.getPixelAt (x, y).getPerceivedBrightness();
            ink.dark += brightness < 0.25f ? 1 : 0;
            if (brightness > 0.35f && brightness < 0.65f)
            {
                ++ink.grey;
                ink.lowestGreyRow = y;
            }
        }
    return ink;
}
} // namespace

TEST (WebHelpPage, ShowsThePagesTitleAndThatItIsLoadingBeforeThePageArrives)
{
    const juce::TemporaryFile withTitle (".html"), withoutTitle (".html");
    ASSERT_TRUE (withTitle.getFile().replaceWithText ("<html><head><title>Tool bar &amp; canvas</title></head><body>text</body></html>"));
    ASSERT_TRUE (withoutTitle.getFile().replaceWithText ("<html><body>text</body></html>"));

    for (const auto* page : { &withTitle, &withoutTitle })
    {
        const bool titled = page == &withTitle;
        SCOPED_TRACE (titled ? "a page with a title" : "a page without one");

        // Never shown, the view starts no helper process (a test program would run itself again
        // as one).
        auto view = createWebHelpPageView();
        view->setSize (800, 600);
        view->goToURL (juce::URL (page->getFile()).toString (false));
        pumpMessages (50);
        EXPECT_TRUE (view->getChildren().isEmpty());

        // The title in black (when the page has one) and "Loading..." in grey, on white.
        const auto ink = inkIn (view->createComponentSnapshot (view->getLocalBounds()));
        EXPECT_EQ (ink.dark > 100, titled) << ink.dark;
        EXPECT_GT (ink.grey, 100);
        EXPECT_LT (ink.lowestGreyRow, 200) << "near the top, where the eye starts";
    }
}
