#pragma once

#include <gtest/gtest.h>

#include "app/ScribtoneApp.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "document/Gesture.h"
#include "engine/SoundsPlayer.h"
#include "support/MessageLoop.h"
#include "support/PixelComparison.h"
#include "support/TestApplication.h"

#include <utility>
#include <vector>

/** Mouse events sent as the framework sends them: a press goes to the deepest component under the
    pointer that takes it (hit tests included); the drag and the release go to that component,
    with positions relative to where it is at that moment. Points are given in the root's
    coordinates.
*/
struct CanvasMouse
{
    explicit CanvasMouse (juce::Component& rootComponent) : root (rootComponent) {}

    juce::MouseEvent eventFor (juce::Component& c, juce::Point<float> inRoot, juce::ModifierKeys mods, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), c.getLocalPoint (&root, inRoot), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 c.getLocalPoint (&root, pressPosition), now, clicks, false);
    }

    juce::Component& componentAt (juce::Point<float> inRoot) const
    {
        auto* c = root.getComponentAt (inRoot.roundToInt());
        return c != nullptr ? *c : root;
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressPosition = p;
        target = &componentAt (p);
        target->mouseDown (eventFor (*target, p, mods));
    }

    void drag (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        target->mouseDrag (eventFor (*target, p, mods));
    }

    void release (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        target->mouseUp (eventFor (*target, p, mods));
    }

    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, mods);
        release (p);
    }

    /** Two clicks, then the double-click the framework reports after the second release. */
    void doubleClick (juce::Point<float> p)
    {
        click (p);
        click (p);
        target->mouseDoubleClick (eventFor (*target, p, {}, 2));
    }

    void move (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        auto& c = componentAt (p);
        c.mouseMove (eventFor (c, p, mods));
    }

    /** A press, drags in steps of at most 5 px, and the release. */
    void dragAlong (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (from, mods);
        const int steps = juce::jmax (1, juce::roundToInt (from.getDistanceFrom (to) / 5.0f));
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * ((float) i / (float) steps), mods);
        release (to);
    }

    juce::Component& root;
    juce::Component* target = nullptr;
    juce::Point<float> pressPosition;
};

/** A running application (hub and engine, headless) with a canvas of 1000 × 650 px, whose gesture
    layer is 1000 × 400 px and shows 0..10 s and 40..80 midics: 100 px a second and 10 px a
    semitone, with y 200 at 60 midics. The select tool is on and the sine sound is selected.
    Messages shown by the canvas are recorded instead.
*/
struct CanvasFixture : ::testing::Test
{
    CanvasFixture()
    {
        hub.getGesturesTree();
        hub.setSelectedSound (sine());
        canvas.setSize (1000, 650);
        canvas.setVisible (true);
        layer.setVisibleArea ({ 0.0f, 40.0f, 10.0f, 40.0f });
        layer.showMessage = [this] (const juce::String& title, const juce::String& message) { messages.push_back ({ title, message }); };
        ScribtoneApp::setCurrentTool (0);
        pumpMessages();
        undo.clearUndoHistory();
    }

    ~CanvasFixture() override
    {
        ScribtoneApp::setCurrentTool (0);
        hub.removeAllGestures();
    }

    static AssetPath sine() { return { "Basic/Sine.txt", ZebAssetManager::synthesis }; }

    /** A gesture from drawn points (seconds, midics), placed on the layer. */
    Gesture* draw (std::initializer_list<juce::Point<float>> points)
    {
        auto* gesture = hub.createGesture (sine(), juce::Array<juce::Point<float>> (points));
        pumpMessages();
        return gesture;
    }

    /** A straight gesture over `start`..`start + length` s between the two pitches. */
    Gesture* drawSpan (float start, float length, float low, float high)
    {
        return draw ({ { start, low }, { start + length * 0.5f, high }, { start + length, low } });
    }

    double property (Gesture* gesture, const juce::Identifier& name) const
    {
        return (double) gesture->getState().getProperty (name);
    }

    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    juce::UndoManager& undo = hub.getUndoManager();
    DisplayArea canvas { hub, player };
    DisplayGestures& layer = *canvas.getDisplayGestures();
    CanvasMouse mouse { canvas };
    std::vector<std::pair<juce::String, juce::String>> messages;
};

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

/** The committed pictures the picture tests compare what they paint with. */
inline const juce::File referenceFolder = juce::File (SCRIBTONE_TEST_SOURCE_DIR).getChildFile ("canvas/reference");
