// How many gestures sound at once, which sets the level of every voice: counted again after every
// change of the gestures or of the canvas's scale, whichever way it was made, so that a piece
// drawn with either pen, launched or opened sounds and exports the same.
#include "CanvasTestSupport.h"
#include "document/ProjectFile.h"
#include "engine/AudioMeasures.h"
#include "tracks/TrackGraphTestSupport.h"

namespace
{
/** The canvas of CanvasFixture (100 px a second, y 200 at 60 midics; a gesture's component
    reaches 10 px beyond its span on both sides) over an engine prepared at 48 kHz with track 0. */
struct Polyphony : CanvasFixture
{
    Polyphony()
    {
        player.prepareToPlay (512, 48000.0);
        chainReady = graph_testing::waitForDefaultChain (*player.addTrack (0));
        folder.createDirectory();
    }

    ~Polyphony() override { folder.deleteRecursively(); }

    /** Waits, as the message loop runs, until the engine's count is `expected`. */
    bool countBecomes (int expected)
    {
        return pumpMessagesUntil ([&] { return player.getPolyphony() == expected; });
    }

    /** A freehand stroke from one point of the layer to another, in steps of 5 px. */
    void drawFreehand (juce::Point<float> from, juce::Point<float> to)
    {
        ScribtoneApp::setCurrentTool (2);
        mouse.dragAlong (from, to);
        ScribtoneApp::setCurrentTool (0);
    }

    /** A point-by-point stroke: a click, then a double click at the end. */
    void drawPointByPoint (juce::Point<float> from, juce::Point<float> to)
    {
        ScribtoneApp::setCurrentTool (3);
        mouse.click (from);
        mouse.move (to);
        mouse.doubleClick (to);
        ScribtoneApp::setCurrentTool (0);
    }

    /** Gestures as an automata launch makes them: flat strokes of (start, end, midics). */
    std::vector<Gesture*> launch (std::initializer_list<juce::Point<float>> spans, float midics)
    {
        std::vector<juce::Array<juce::Point<float>>> strokes;
        for (auto span : spans)
            strokes.push_back ({ juce::Point<float> (span.x, midics), juce::Point<float> (span.y, midics) });
        undo.beginNewTransaction();
        return hub.createGestures (sine(), strokes, hub.getFirstFreeGroupNumber());
    }

    juce::AudioBuffer<float> exported (const juce::String& name)
    {
        pumpMessages();   // as the program's message loop runs between the user's actions
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (player.renderToFile (file, 0.0f).wasOk());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> samples (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    bool chainReady = false;
    juce::File folder = juce::File::createTempFile ("polyphony");
};
} // namespace

TEST_F (Polyphony, IsCountedAgainAfterEveryChangeOfTheGestures)
{
    drawFreehand ({ 100, 200 }, { 300, 150 });   // A: 1..3 s
    ASSERT_TRUE (countBecomes (1));

    drawPointByPoint ({ 200, 250 }, { 400, 220 });   // B: 2..4 s
    EXPECT_TRUE (countBecomes (2)) << "a point-by-point gesture over the first";

    const auto launched = launch ({ { 2.5f, 3.5f }, { 6.2f, 7.0f } }, 64.0f);   // C over A and B, D alone
    ASSERT_EQ (launched.size(), 2u);
    EXPECT_TRUE (countBecomes (3)) << "launched";

    undo.undo();
    EXPECT_TRUE (countBecomes (2)) << "the launch undone";
    undo.redo();
    EXPECT_TRUE (countBecomes (3)) << "and redone";

    Gesture* c = nullptr;
    for (auto* g : hub.getGestureComponents())
        if (std::abs (g->getCueTime() - 2.5) < 1e-6)
            c = g;
    ASSERT_NE (c, nullptr);
    undo.beginNewTransaction();
    c->getState().setProperty (IDs::CueTime, 8.0, &undo);
    EXPECT_TRUE (countBecomes (2)) << "C moved away to 8..9 s";

    auto* a = hub.getGestureComponents().getFirst();
    a->getState().setProperty (IDs::CueLength, 0.5, &undo);
    EXPECT_TRUE (countBecomes (1)) << "A shortened to 1..1.5 s";

    // Zoomed out to 10 px a second, where the borders of A and B overlap, and so do those of D
    // and C.
    layer.setVisibleArea ({ 0.0f, 40.0f, 100.0f, 40.0f });
    EXPECT_TRUE (countBecomes (2)) << "zoomed out";

    const auto project = folder.getChildFile ("piece.zebxml");
    ASSERT_TRUE (ProjectFile::save (hub, nullptr, project));
    hub.removeAllGestures();
    EXPECT_EQ (player.getPolyphony(), 1);
    ASSERT_TRUE (ProjectFile::open (hub, nullptr, project).opened);
    EXPECT_TRUE (countBecomes (2)) << "opened";

    hub.removeGestures ({ hub.getGestureComponents()[1], hub.getGestureComponents()[2] });   // in the file's order: A, B, C, D
    EXPECT_TRUE (countBecomes (1)) << "B and C deleted";
}

TEST_F (Polyphony, ThePieceExportsTheSameDrawnLaunchedOrOpened)
{
    ASSERT_TRUE (chainReady);

    // Two flat gestures that overlap from 2 to 3 s: A4-ish at 60 midics, then 65.
    drawFreehand ({ 100, 200 }, { 300, 200 });
    drawPointByPoint ({ 200, 150 }, { 400, 150 });
    ASSERT_EQ (hub.getGestureComponents().size(), 2);
    const auto drawn = exported ("drawn.wav");

    const auto project = folder.getChildFile ("piece.zebxml");
    ASSERT_TRUE (ProjectFile::save (hub, nullptr, project));
    hub.removeAllGestures();
    ASSERT_TRUE (ProjectFile::open (hub, nullptr, project).opened);
    const auto opened = exported ("opened.wav");

    hub.removeAllGestures();
    launch ({ { 1.0f, 3.0f } }, 60.0f);
    launch ({ { 2.0f, 4.0f } }, 65.0f);
    const auto launched = exported ("launched.wav");

    using namespace audio_measures;
    const auto level = [] (const juce::AudioBuffer<float>& piece, double from, double to)
    {
        return rms (channelSamples (piece, 0, (int) (from * 48000.0), (int) ((to - from) * 48000.0)));
    };
    ASSERT_GT (level (opened, 2.2, 2.8), 0.01) << "the overlap sounds";
    ASSERT_GT (level (opened, 1.2, 1.8), 0.01);

    for (const auto* piece : { &drawn, &launched })
    {
        ASSERT_EQ (piece->getNumSamples(), opened.getNumSamples());
        for (auto [from, to] : { std::pair (1.2, 1.8), std::pair (2.2, 2.8), std::pair (3.2, 3.8) })
            EXPECT_NEAR (level (*piece, from, to), level (opened, from, to), 1.0e-4) << from << " s, " << (piece == &drawn ? "drawn" : "launched");

        float largestDifference = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < opened.getNumSamples(); ++i)
                largestDifference = juce::jmax (largestDifference, std::abs (piece->getSample (channel, i) - opened.getSample (channel, i)));
        EXPECT_LT (largestDifference, 1.0e-5f) << (piece == &drawn ? "drawn" : "launched");
    }
}
