// A known document painted off-screen and compared with a committed picture of it: the grid and
// its labels, gestures with their curves, frames and names, the play line and the start marker.
// On a difference the picture painted is written into the build folder, beside the reference's
// name, for a look.
#include "CanvasTestSupport.h"

namespace
{
/** The gesture layer as its picture shows it: the parts a repaint marked painted again first. */
juce::Image throughItsPicture (DisplayGestures& layer)
{
    juce::Image image (juce::Image::RGB, layer.getWidth(), layer.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    layer.getCachedComponentImage()->paint (g);
    return image;
}

/** The gesture layer painted afresh, every gesture through its component. */
juce::Image paintedAfresh (DisplayGestures& layer)
{
    juce::Image image (juce::Image::RGB, layer.getWidth(), layer.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    layer.paintEntireComponent (g, true);
    return image;
}

/** The renderer fills a shape cut by the clip a level fainter along the clip's edges: a part
    painted again leaves such seams, as a window painted in parts does, and shapes that overlap
    there add theirs. */
constexpr int seamLevels = 3;
} // namespace

using CanvasPicture = CanvasFixture;

TEST_F (CanvasPicture, AKnownDocumentLooksAsItsReference)
{
    auto* rising = draw ({ { 1.0f, 48.0f }, { 2.0f, 55.0f }, { 3.5f, 62.0f } });
    auto* falling = draw ({ { 4.0f, 72.0f }, { 5.0f, 66.0f }, { 6.0f, 70.0f }, { 7.0f, 60.0f } });
    auto* grouped = draw ({ { 7.5f, 45.0f }, { 8.5f, 50.0f }, { 9.5f, 47.0f } });
    falling->setGroup (2);
    grouped->setGroup (2);

    // The group lassoed, the first gesture current.
    layer.getLassoSelection().selectOnly (falling);
    layer.getLassoSelection().addToSelection (grouped);
    hub.setCurrentGesture (rising);
    rising->deactivateEditors();
    layer.setPlayheadTime (4.5f);
    canvas.setPlayheadStartTime (1.0f);
    pumpMessages();

    juce::Image actual (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (actual);
        canvas.paintEntireComponent (g, true);
    }

    const auto reference = referenceFolder.getChildFile ("canvas.png");
    const auto written = juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("canvas-actual.png");
    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    const auto share = expected.isValid() ? shareOfDifferingPixels (actual, expected, 48) : 1.0;

    if (share > 0.002)
    {
        written.deleteFile();
        juce::FileOutputStream out (written);
        juce::PNGImageFormat().writeImageToStream (actual, out);
    }

    EXPECT_LE (share, 0.002) << "the canvas painted differs from " << reference.getFullPathName()
                             << "; the picture painted is " << written.getFullPathName();
}

// The layer keeps its picture and paints again only what a repaint marked, the plain gestures
// written straight into it: after every kind of change, what it shows is what painting every
// gesture afresh through its component gives (to the level of the renderer's own seams). On the
// desktop the framework marks what children change; off it (a minimised window), the layer must.
TEST_F (CanvasPicture, TheLayersPictureFollowsEveryChange)
{
    for (const bool onDesktop : { false, true })
    {
        if (onDesktop && std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a canvas on the desktop needs a display";
        if (onDesktop)
            canvas.addToDesktop (0);

        juce::Random random (26);
        std::vector<Gesture*> gestures;
        for (int i = 0; i < 40; ++i)
        {
            const float start = random.nextFloat() * 9.0f, length = 0.2f + random.nextFloat() * 2.0f, low = 42.0f + random.nextFloat() * 30.0f;
            gestures.push_back (draw ({ { start, low }, { start + length * 0.4f, low + 1.0f + random.nextFloat() * 5.0f },
                                        { start + length, low + random.nextFloat() * 3.0f } }));
        }

        const auto expectSame = [&] (const char* after)
        {
            pumpMessages();
            const auto shown = throughItsPicture (layer);
            EXPECT_EQ (shareOfDifferingPixels (shown, paintedAfresh (layer), seamLevels), 0.0)
                << "after " << after << (onDesktop ? ", on the desktop" : ", off the desktop");
        };

        expectSame ("the gestures were drawn");

        gestures[3]->setGroup (5);
        gestures[4]->setGroup (5);
        layer.getLassoSelection().selectOnly (gestures[3]);
        layer.getLassoSelection().addToSelection (gestures[4]);
        expectSame ("a group was selected");

        gestures[7]->mouseEnter (mouse.eventFor (*gestures[7], gestures[7]->getBounds().getCentre().toFloat(), {}));
        expectSame ("a gesture was hovered");

        gestures[7]->mouseExit (mouse.eventFor (*gestures[7], { 0.0f, 0.0f }, {}));
        hub.setCurrentGesture (gestures[9]);
        expectSame ("another gesture became the current one");

        gestures[11]->moveBy (0.7, -2.0);
        gestures[12]->setDisplayName ("A rather longer name");
        expectSame ("a gesture moved and another was renamed");

        layer.setVisibleArea ({ 1.5f, 45.0f, 6.0f, 25.0f });
        expectSame ("a zoom");

        layer.setPlayheadTime (3.25f);
        layer.setPlayheadTime (4.5f);
        expectSame ("the play line moved");

        hub.removeGesture (gestures[20]);
        expectSame ("a gesture was deleted");

        layer.getDisplayStyle().onlyPitchCurvesAreDisplayed = true;
        layer.repaint();
        expectSame ("only the pitch curves are shown");

        layer.getDisplayStyle().onlyPitchCurvesAreDisplayed = false;
        layer.getLassoSelection().deselectAll();
        hub.setCurrentGesture (nullptr);
        hub.removeAllGestures();
        layer.setVisibleArea ({ 0.0f, 40.0f, 10.0f, 40.0f });
        expectSame ("every gesture was removed");
    }
}
