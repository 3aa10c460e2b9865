// The canvas: a full repaint with 2,000 gestures in view, the first paint after a zoom, and the
// time from the release of a freehand stroke to its gesture in the document and sounding.
#include <benchmark/benchmark.h>

#include "canvas/DisplayArea.h"
#include "../BenchSupport.h"
#include "../engine/BenchmarkPiece.h"
#include "document/DocumentNames.h"

#include <cmath>
#include <random>

namespace
{
/** 2,000 gestures of 3 to 8 points, each moving within 8 semitones somewhere between 36 and 89
    midics, spread over the first `seconds` of the piece, on a canvas of 1280 × 800. */
struct CanvasOfTwoThousand
{
    explicit CanvasOfTwoThousand (float seconds)
    {
        std::mt19937 random (12);
        std::uniform_real_distribution<float> time (0.0f, seconds - 2.0f), centre (40.0f, 85.0f), step (-4.0f, 4.0f), length (0.3f, 2.0f);
        const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };

        for (int i = 0; i < 2000; ++i)
        {
            const float start = time (random), span = length (random), middle = centre (random);
            juce::Array<juce::Point<float>> points;
            const int count = 3 + i % 6;
            for (int p = 0; p < count; ++p)
                points.add ({ start + span * (float) p / (float) (count - 1), middle + step (random) });
            services.hub().createGesture (sine, points);
        }

        canvas.setSize (1280, 800);
    }

    void show (juce::Rectangle<float> area)
    {
        canvas.getDisplayGestures()->setVisibleArea (area);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ~CanvasOfTwoThousand() { services.hub().removeAllGestures(); }

    BenchmarkApplication services;
    DisplayArea canvas { services.hub(), services.player() };
};

void paintWholeCanvas (CanvasOfTwoThousand& piece, juce::Image& image)
{
    juce::Graphics g (image);
    piece.canvas.paintEntireComponent (g, true);
}

/** The anchor: the pitch curve of every gesture in view stroked 1 px wide into the image, as the
    software renderer strokes any path, with no component, grid or name. */
void strokeTheCurvesInView (CanvasOfTwoThousand& piece, juce::Image& image)
{
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);

    auto& layer = *piece.canvas.getDisplayGestures();
    for (auto* gesture : piece.services.hub().getGestureComponents())
        if (gesture->getBounds().intersects (layer.getLocalBounds()))
            g.strokePath (gesture->getPitchEditor().getCurvePath(), juce::PathStrokeType (1.0f),
                          juce::AffineTransform::translation (gesture->getPosition().toFloat() + layer.getPosition().toFloat()));
}

/** `prepare` and one paint of the whole canvas, then the anchor, each timed in the thread's
    processor time (user + system): the machine is shared, and a thread that waits for a core is
    not painting. */
template <typename Prepare>
void timePaintAndAnchor (benchmark::State& state, CanvasOfTwoThousand& piece, juce::Image& image,
                         double& paintSeconds, double& anchorSeconds, Prepare&& prepare)
{
    bench_support::timeStepAndAnchor (state, CLOCK_THREAD_CPUTIME_ID, paintSeconds, anchorSeconds,
                                      [&] { prepare(); paintWholeCanvas (piece, image); },
                                      [&] { strokeTheCurvesInView (piece, image); });
}

/** Writes the canvas as painted into the folder that SCRIBTONE_BENCH_PICTURES names, if any, to
    compare the pixels of two builds. */
void keepPicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SCRIBTONE_BENCH_PICTURES", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The 2,000-gesture piece of the first benchmark with arguments 0 and 1 (see below), shown. */
void showPieceFor (CanvasOfTwoThousand& piece, bool wholePiece)
{
    if (wholePiece)
        piece.canvas.getDisplayGestures()->showAllGestures();
    piece.show (wholePiece ? piece.canvas.getDisplayGestures()->getVisibleArea()
                           : juce::Rectangle<float> (0.0f, lowestPitchMidics, 25.0f, highestPitchMidics - lowestPitchMidics));
}
} // namespace

// Everything the canvas shows painted into an image with the software renderer: both layers,
// the grid and labels, the gestures in view with their pitch curves and names. Target: under
// 8 ms. Argument 0: the whole piece in view, all 2,000 gestures, 120 s on 1280 px (the tool
// bar's reset of a dense piece); argument 1: the first 25 s of a 2,000-gesture piece of 10 min.
// The anchor, in the same run: the pitch curves in view stroked into an image ("ratio" = the
// canvas's paint ÷ the anchor's, in thread CPU time).
static void paintCanvasWithTwoThousandGestures (benchmark::State& state)
{
    const bool wholePiece = state.range (0) == 0;
    CanvasOfTwoThousand piece (wholePiece ? 120.0f : 600.0f);
    showPieceFor (piece, wholePiece);
    juce::Image image (juce::Image::ARGB, 1280, 800, true, juce::SoftwareImageType());

    int inView = 0;
    for (auto* gesture : piece.services.hub().getGestureComponents())
        inView += gesture->getBounds().intersects (piece.canvas.getDisplayGestures()->getLocalBounds()) ? 1 : 0;

    double paintSeconds = 0.0, anchorSeconds = 0.0;
    for (auto _ : state)
    {
        // Every gesture painted again: the layer marked whole, as a change of the document
        // marks it (unmarked, the layer would only copy the picture it keeps).
        timePaintAndAnchor (state, piece, image, paintSeconds, anchorSeconds,
                            [&] { piece.canvas.getDisplayGestures()->repaint(); });
    }

    paintWholeCanvas (piece, image);
    keepPicture (image, "canvas-" + juce::String (state.range (0)));

    bench_support::reportRatio (state, paintSeconds, anchorSeconds, (double) state.iterations());
    state.counters["gestures"] = (double) piece.services.hub().getGestureComponents().size();
    state.counters["inView"] = (double) inView;
}
BENCHMARK (paintCanvasWithTwoThousandGestures)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The first paint after a zoom: the gesture layer given a new visible area (as the wheel or the
// tool bar gives it), its posted placement of every gesture, and the paint of the whole canvas.
// Every iteration zooms to a scale not shown before (time and pitch out by 0 to 50 % of the
// view of the benchmark above, in steps of the golden ratio), so that nothing drawn at an earlier
// scale fits. Target: under 16 ms. The anchor: the same curves, in their new places, stroked
// into an image.
static void firstPaintAfterAZoom (benchmark::State& state)
{
    const bool wholePiece = state.range (0) == 0;
    CanvasOfTwoThousand piece (wholePiece ? 120.0f : 600.0f);
    showPieceFor (piece, wholePiece);
    auto& layer = *piece.canvas.getDisplayGestures();
    const auto shown = layer.getVisibleArea();
    juce::Image image (juce::Image::ARGB, 1280, 800, true, juce::SoftwareImageType());

    double paintSeconds = 0.0, anchorSeconds = 0.0, step = 0.0;
    for (auto _ : state)
    {
        step = std::fmod (step + 0.6180339887, 1.0);
        const auto factor = (float) (1.0 + 0.5 * step);
        const auto zoomed = shown.withWidth (shown.getWidth() * factor).withHeight (shown.getHeight() * factor);

        timePaintAndAnchor (state, piece, image, paintSeconds, anchorSeconds, [&]
        {
            layer.setVisibleArea (zoomed);

            // The placement was posted before this: once this runs, the gestures are placed.
            bool placed = false;
            juce::MessageManager::callAsync ([&placed] { placed = true; });
            while (! placed)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        });
    }

    bench_support::reportRatio (state, paintSeconds, anchorSeconds, (double) state.iterations());
}
BENCHMARK (firstPaintAfterAZoom)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The release of a freehand stroke of 40 points while the piece plays: the gesture is built,
// written into the document with its curve, given its voice on track 0, and the next device
// block already carries its sound. Timed from the release to the end of that block. Target:
// under 20 ms.
static void releaseToSoundingGesture (benchmark::State& state)
{
    BenchmarkApplication services;
    auto& hub = services.hub();
    auto& player = services.player();
    hub.setSelectedSound ({ "Basic/Saw.txt", ZebAssetManager::synthesis });
    ScribtoneApp::setCurrentTool (2);

    DisplayArea canvas (hub, player);
    canvas.setSize (1280, 800);
    auto& layer = *canvas.getDisplayGestures();
    layer.setVisibleArea ({ 0.0f, 40.0f, 10.0f, 40.0f });

    juce::AudioBuffer<float> block (2, BenchmarkApplication::blockSize);
    const juce::AudioSourceChannelInfo info (block);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto event = [&] (juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                 &layer, &layer, now, { 100, 200 }, now, 1, false);
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        hub.removeAllGestures();
        player.setPlayPosition ((juce::int64) (1.5 * BenchmarkApplication::rate));
        player.setPlayState (SoundsPlayer::playing);
        layer.mouseDown (event ({ 100, 200 }));
        for (int i = 1; i <= 40; ++i)
            layer.mouseDrag (event ({ 100.0f + 5.0f * (float) i, 200.0f - (float) (i % 7) }));
        state.ResumeTiming();

        layer.mouseUp (event ({ 300, 200 }));
        block.clear();
        player.getNextAudioBlock (info);

        state.PauseTiming();
        if (hub.getGestureComponents().size() != 1 || block.getRMSLevel (0, 0, block.getNumSamples()) <= 0.0f)
            state.SkipWithError ("the drawn gesture does not sound");
        state.ResumeTiming();
    }

    player.setPlayState (SoundsPlayer::stopped);
    hub.removeAllGestures();
}
BENCHMARK (releaseToSoundingGesture)->Unit (benchmark::kMillisecond)->Iterations (200);
