// Pictures of the parameter strip and of the gesture list, painted off-screen with the canvas's
// typeface: what is drawn where. Each picture is also written into the build folder
// ("pictures/"), so that it can be looked at.
#include "ParameterStripTestSupport.h"

#include "canvas/GestureList.h"

namespace
{
juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    auto picture = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    const auto folder = juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("pictures");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (picture, out);

    return picture;
}

/** The rows of column `x` whose colour is `colour`. */
std::vector<int> rowsOf (const juce::Image& picture, int x, juce::Colour colour)
{
    std::vector<int> rows;
    for (int y = 0; y < picture.getHeight(); ++y)
        if (picture.getPixelAt (x, y).withAlpha (1.0f) == colour)
            rows.push_back (y);
    return rows;
}
} // namespace

TEST_F (ParameterStrip, TheStripShowsItsGridPlayLineCurvesAndPoints)
{
    auto& flat = bind (0.5f);
    auto& ramp = *hub.addParamEditor ({ "Pan", 0, 3, 1 }, 0.0f, 1);
    ramp.getEnvelope().setPoints ({ { 0.0, 0.0 }, { 2.0, 0.0 }, { 8.0, 1.0 }, { 3600.0, 1.0 } });
    auto& steps = *hub.addParamEditor ({ "Switch", 0, 3, 2 }, 0.2f, 0);
    steps.getEnvelope().setPoints ({ { 0.0, 0.2 }, { 5.0, 0.8 }, { 3600.0, 0.8 } });
    layer.setPlayTime (3.5f);
    pumpMessages();

    const auto picture = snapshot (layer, "parameter-strip");
    const auto curveColour = [] (ParamEnvelopeEditor& c) { return c.getPointEditor()->getCurveColour(); };

    // The curves lie 20 px inside the strip: value v at y = 20 + (1 - v) × 210.
    const auto at = [] (double value) { return juce::roundToInt (20.0 + (1.0 - value) * 210.0); };
    EXPECT_EQ (rowsOf (picture, 700, curveColour (flat)), std::vector<int> { at (0.5) });
    EXPECT_EQ (rowsOf (picture, 900, curveColour (steps)), std::vector<int> { at (0.8) });

    // the ramp passes 0.5 at 5 s (x = 20 + 5 × 99.99)
    const auto rampRows = rowsOf (picture, 520, curveColour (ramp));
    ASSERT_FALSE (rampRows.empty());
    EXPECT_NEAR (rampRows.front(), at (0.5), 2);

    // a grid line every second in the grid colour, the play line at 3.5 s
    EXPECT_EQ (picture.getPixelAt (100, 120).withAlpha (1.0f), juce::Colour (0xff2f4f4f));
    EXPECT_EQ (picture.getPixelAt (350, 120).withAlpha (1.0f), juce::Colour (0xffffa500));
    EXPECT_EQ (picture.getPixelAt (150, 120).withAlpha (1.0f), juce::Colour (0xff0c0c0c));
}

// A curve is drawn in one colour whether it was just bound or read from a project, one that reads
// on the strip's ground.
TEST_F (ParameterStrip, ACurveKeepsItsColourWhenItsProjectIsOpenedAgain)
{
    bind (0.5f);
    const auto curveRow = juce::roundToInt (20.0 + 0.5 * 210.0);
    const auto drawn = snapshot (layer, "curve-drawn").getPixelAt (700, curveRow);
    EXPECT_GE (DisplayStyle::contrastBetween (drawn, juce::Colour (0xff0c0c0c)), 3.0f) << drawn.toString();

    tempFolder.createDirectory();
    const auto file = tempFolder.getChildFile ("curve.scribtone");
    ASSERT_TRUE (hub.saveProject (file));
    hub.setParameterCurveState (address, 0.5f, false, false, 1);
    pumpMessages();
    ASSERT_NE (snapshot (layer, "curve-released").getPixelAt (700, curveRow), drawn);

    ASSERT_TRUE (hub.loadProject (file).opened);
    pumpMessages();
    EXPECT_EQ (snapshot (layer, "curve-reopened").getPixelAt (700, curveRow), drawn);
}

TEST_F (ParameterStrip, TheListShowsGroupsAndGesturesInTheirColours)
{
    for (int i = 0; i < 6; ++i)
    {
        auto* gesture = draw (sine(), { { 2.0f * (float) i, 60.0f }, { 2.0f * (float) i + 1.5f, 64.0f } });
        gesture->setDisplayName ("Phrase " + juce::String (i + 1));
        if (i < 4)
            gesture->setGroup (1 + i / 2);
    }

    hub.setCurrentGesture (hub.getGestureComponents().getLast());
    GestureList list (hub);
    list.setSize (260, 300);
    list.getModel().toggleGroup (1);
    pumpMessages();

    const auto picture = snapshot (list, "gesture-list");
    EXPECT_EQ (list.getModel().getNumRows(), 6);

    // The outline, then each row filled faintly with its group's colour (group 1 blue, ungrouped
    // orange), and stronger for the current gesture.
    EXPECT_EQ (picture.getPixelAt (1, 150).withAlpha (1.0f), juce::Colour (0xffff8c00));
    const auto fillAt = [&] (int row, int indent) { return picture.getPixelAt (3 + indent + 5, 3 + row * 26 + 13); };
    const auto expected = [] (int group, float alpha) { return juce::Colour (0xff282828).overlaidWith (AudioMediator::getGroupColour (group).withAlpha (alpha)); };
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_TRUE (near (fillAt (0, 0), expected (1, 0.2f))) << fillAt (0, 0).toString();
    EXPECT_TRUE (near (fillAt (1, 10), expected (1, 0.2f))) << fillAt (1, 10).toString();
    EXPECT_TRUE (near (fillAt (4, 0), expected (0, 0.2f))) << fillAt (4, 0).toString();
    EXPECT_TRUE (near (fillAt (5, 0), expected (0, 0.5f))) << fillAt (5, 0).toString();
}
