// A known document painted off-screen and compared with a committed picture of it: the grid and
// its labels, gestures with their curves, frames and names, the play line and the start marker.
// On a difference the picture painted is written into the build folder, beside the reference's
// name, for a look.
#include "CanvasTestSupport.h"
#include "canvas/VisibleArea.h"

#include <algorithm>
#include <map>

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

/** The colour most pixels of a picture have: the ground everything is drawn on. */
juce::Colour mostFrequentColourIn (const juce::Image& picture)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < picture.getHeight(); y += 2)
        for (int x = 0; x < picture.getWidth(); x += 2)
            ++counts[picture.getPixelAt (x, y).getARGB()];
    return juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
}

/** How well the best-drawn pixel of `area` that is neither the ground nor the grid's reads on the
    ground: what is written or drawn there at full strength. 1 where nothing is. */
float bestContrastIn (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour ground, juce::Colour grid)
{
    float best = 1.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = picture.getPixelAt (x, y); pixel != ground && pixel != grid)
                best = juce::jmax (best, DisplayStyle::contrastBetween (pixel, ground));
    return best;
}

/** The renderer fills a shape cut by the clip a level fainter along the clip's edges: a part
    painted again leaves such seams, as a window painted in parts does, and shapes that overlap
    there add theirs. */
constexpr int seamLevels = 3;
} // namespace

using CanvasPicture = CanvasFixture;

// One picture for each way the settings panel offers to display the page: all the graphics, and
// the pitch curves alone on their light paper.
TEST_F (CanvasPicture, AKnownDocumentLooksAsItsReferenceInEachDisplayMode)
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

    for (const auto& [onlyPitchCurves, name] : { std::pair (false, "canvas"), std::pair (true, "canvas-only-pitch-curves") })
    {
        layer.getDisplayStyle().onlyPitchCurvesAreDisplayed = onlyPitchCurves;
        layer.repaint();
        pumpMessages();

        juce::Image actual (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (actual);
            canvas.paintEntireComponent (g, true);
        }

        const auto reference = referenceFolder.getChildFile (juce::String (name) + ".png");
        const auto written = juce::File (SCRIBTONE_BINARY_DIR).getChildFile (juce::String (name) + "-actual.png");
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
}

// Whatever the display mode and the pitch labels, what the gesture layer draws reads on its ground:
// the gestures' curves, the time and pitch labels and the grid, measured on the picture painted.
TEST_F (CanvasPicture, EveryDisplayModeShowsGesturesLabelsAndGridReadably)
{
    // A gesture as it rests, not being edited; the play line out of the areas measured.
    auto* gesture = draw ({ { 2.0f, 50.0f }, { 4.0f, 62.0f }, { 6.0f, 55.0f } });
    hub.setCurrentGesture (nullptr);
    gesture->deactivateEditors();
    layer.setPlayheadTime (9.9f);
    const auto gestureArea = gesture->getBounds();
    const auto grid = layer.getDisplayStyle().colours[3];
    const int width = layer.getWidth(), height = layer.getHeight();

    for (const bool onlyPitchCurves : { false, true })
        for (const auto* pitchStyle : { "PitchNames", "PitchMidics", "PitchFrequency" })
        {
            auto& style = layer.getDisplayStyle();
            style.onlyPitchCurvesAreDisplayed = onlyPitchCurves;
            style.pitchStyle = pitchStyle;
            layer.repaint();
            pumpMessages();

            const auto picture = throughItsPicture (layer);
            const auto ground = mostFrequentColourIn (picture);
            const auto mode = juce::String (onlyPitchCurves ? "the pitch curves alone" : "all the graphics") + ", " + pitchStyle;

            // Drawn lines read from a contrast of 3, text from 4.5; a grid line only needs to show.
            EXPECT_GE (bestContrastIn (picture, gestureArea, ground, grid), 3.0f) << "the gesture's curve, " << mode;
            EXPECT_GE (bestContrastIn (picture, { 0, height - 20, width - 100, 20 }, ground, grid), 4.5f) << "the time labels, " << mode;
            EXPECT_GE (bestContrastIn (picture, { 0, 0, gestureArea.getX(), height - 20 }, ground, grid), 4.5f) << "the pitch labels, " << mode;
            EXPECT_GE (DisplayStyle::contrastBetween (grid, ground), 2.0f) << "the grid, " << mode;
            EXPECT_EQ (picture.getPixelAt (VisibleArea::xOfTime (layer.getVisibleArea(), 8.0, width), 105), grid) << mode;
        }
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
