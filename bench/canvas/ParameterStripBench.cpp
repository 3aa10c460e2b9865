// Painting the parameter strip with 16 curves of 1,000 points each, and the gesture list with
// 2,000 gestures, into an image with JUCE's software renderer (target: each under 8 ms).
#include <benchmark/benchmark.h>

#include "app/ScribtoneApp.h"
#include "canvas/DisplayPluginParam.h"
#include "canvas/GestureList.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "document/AudioMediator.h"

namespace
{
/** The program's services without a window, with the canvas's typeface, as the tests run them. */
struct ServicesWithTypeface
{
    ServicesWithTypeface()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
        app = std::make_unique<ScribtoneApp>();
        app->createServices();
    }

    ~ServicesWithTypeface() { app->destroyServices(); }

    AudioMediator& hub() { return *ScribtoneApp::getAudioMediator(); }

    std::unique_ptr<ScribtoneApp> app;
};

void paintInto (juce::Component& component, juce::Image& image, benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
} // namespace

// 16 curves of 1,000 points on a 1280 × 250 strip, each point 0.25 s from the next (a 250 s piece
// automated densely). Argument 0: linear curves, the view showing 25 s (100 points of each curve
// in sight); 1: the same with cubic curves; 2: every point inside the 25 s shown (the worst
// case); 3: as 0 with the view at its closest, 3 s, where each curve is 1.5 million pixels wide.
static void paintParameterStrip (benchmark::State& state)
{
    ServicesWithTypeface services;
    auto& hub = services.hub();
    const auto variant = state.range (0);
    const double spacing = variant == 2 ? 25.0 / 999.0 : 0.25;

    DisplayPluginParam strip (hub);
    strip.setSize (1280, 250);
    strip.setVisible (true);
    strip.setVisibleArea ({ 100.0f, 0.0f, variant == 3 ? 3.0f : 25.0f, 1.0f });

    for (int c = 0; c < 16; ++c)
    {
        auto* curve = hub.addParamEditor ({ "Curve " + juce::String (c), 0, 4, c }, 0.5f, variant == 1 ? 2 : 1);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 1000; ++i)
        {
            const double t = (variant == 2 ? 100.0 : 0.0) + spacing * i;
            points.emplace_back (t, 0.5 + 0.45 * std::sin (0.05 * i + c));
        }
        points.front().first = 0.0;
        points.emplace_back (3600.0, points.back().second);
        curve->getEnvelope().setPoints (points);
        curve->placeOnLayer();
    }

    juce::Image image (juce::Image::ARGB, 1280, 250, true);
    paintInto (strip, image, state);
    hub.removeAllParamEditors();
}
BENCHMARK (paintParameterStrip)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

// The gesture list, 300 × 900, with 2,000 gestures in 16 groups, every group open.
static void paintGestureList (benchmark::State& state)
{
    ServicesWithTypeface services;
    auto& hub = services.hub();
    const AssetPath sine { "Basic/Sine.txt", ZebAssetManager::synthesis };

    for (int i = 0; i < 2000; ++i)
    {
        const auto t = (float) i * 0.25f;
        auto* gesture = hub.createGesture (sine, juce::Array<juce::Point<float>> (juce::Point<float> (t, 60.0f), juce::Point<float> (t + 1.0f, 64.0f)));
        gesture->setGroup (1 + i % 16);
    }

    GestureList list (hub);
    list.setSize (300, 900);
    list.setVisible (true);
    for (int group = 1; group <= 16; ++group)
        list.getModel().toggleGroup (group);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::Image image (juce::Image::ARGB, 300, 900, true);
    paintInto (list, image, state);

    state.counters["rows"] = list.getModel().getNumRows();
    hub.removeAllGestures();
}
BENCHMARK (paintGestureList)->Unit (benchmark::kMillisecond);
