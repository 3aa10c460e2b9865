// A known document painted off-screen and compared with a committed picture of it: the grid and
// its labels, gestures with their curves, frames and names, the play line and the start marker.
// On a difference the picture painted is written into the build folder, beside the reference's
// name, for a look.
#include "CanvasTestSupport.h"

namespace
{
const juce::File referenceFolder = juce::File (SCRIBTONE_TEST_SOURCE_DIR).getChildFile ("canvas/reference");

/** The share of pixels whose colour differs by more than `tolerance` in any channel. */
double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int difference = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                               std::abs (p.getBlue() - q.getBlue()));
            differing += difference > tolerance ? 1 : 0;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}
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
