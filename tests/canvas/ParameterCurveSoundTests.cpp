// A curve drawn with the mouse on the parameter layer drives the factory gain plug-in of track 0:
// heard while playing and in the exported file, at the times where it was drawn.
#include "ParameterStripTestSupport.h"
#include "engine/PlayerTestSupport.h"

using namespace audio_measures;

namespace
{
struct DrawnGainCurve : PlayingDocument
{
    void SetUp() override { SKIP_WITHOUT_FACTORY_PLUGINS(); }

    int gainIndex()
    {
        auto* gain = graph_testing::findParameter (*plugin (0, "GainPlugin"), "Gain");
        return gain != nullptr ? gain->getParameterIndex() : 0;
    }

    /** A4 from 0.5 to 3.5 s; the gain bound at unity (0.5 of its 0..2), then drawn down to
        nothing between 2.0 and 2.2 s with the mouse.
    */
    void drawPiece()
    {
        draw (sine(), { { 0.5f, 69.0f }, { 3.5f, 69.0f } });
        player.setPolyphony (1);

        auto& curve = strip.bind (0.5f);
        SyntheticMouse mouse (*curve.getPointEditor());
        const auto click = [&] (double seconds, double value, double toValue)
        {
            mouse.press (ParameterStripParts::pixelOf (curve, seconds, value));
            mouse.drag (ParameterStripParts::pixelOf (curve, seconds, toValue));
            mouse.release (ParameterStripParts::pixelOf (curve, seconds, toValue));
            pumpMessages();
        };
        click (2.0, 0.5, 0.5);
        click (2.2, 0.5, 0.0);
    }

    juce::File folder = juce::File::createTempFile ("curves");
    ParameterStripParts strip { hub, gainIndex() };
};

/** The level of the left channel between two times. */
double levelBetween (const juce::AudioBuffer<float>& sound, double from, double to)
{
    const auto start = (int) (from * PlayingDocument::rate);
    return rms (channelSamples (sound, 0, start, (int) (to * PlayingDocument::rate) - start));
}
} // namespace

TEST_F (DrawnGainCurve, MovesTheGainWhilePlayingAndInTheExport)
{
    ASSERT_TRUE (chainsReady);
    drawPiece();

    const auto& points = hub.getParamEditors()[0]->getEnvelope().getPoints();
    ASSERT_EQ (points.size(), 4u);
    EXPECT_NEAR (points[2].first, 2.2, 0.01);
    EXPECT_EQ (points[2].second, 0.0);

    player.setPlayState (SoundsPlayer::playing);
    const auto played = render ((int) (4.0 * rate / blockSize));
    player.stopAndRewind (0);

    folder.createDirectory();
    const auto file = folder.getChildFile ("curve.wav");
    ASSERT_TRUE (player.renderToFile (file, 0.0f).wasOk());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> exported ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&exported, 0, (int) reader->lengthInSamples, 0, true, true);
    folder.deleteRecursively();

    for (const juce::AudioBuffer<float>* sound : { &played, static_cast<const juce::AudioBuffer<float>*> (&exported) })
    {
        // Full level (a sine of peak 0.1) until 2 s, half way down at 2.1 s, silent from 2.2 s on.
        const double full = 0.1 / std::sqrt (2.0);
        EXPECT_NEAR (levelBetween (*sound, 1.0, 1.95), full, 0.003);
        EXPECT_NEAR (levelBetween (*sound, 2.09, 2.11), full / 2.0, 0.01);
        EXPECT_LT (levelBetween (*sound, 2.25, 3.4), 1.0e-4);
    }
}
