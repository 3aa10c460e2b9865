#pragma once

// The application's services as the rest of the program reaches them. Each accessor decides once
// what a caller gets while no application runs (tools, tests, benchmarks), so that callers need
// neither the application's header nor a test of their own: the document, the engine, the canvas
// and the mixer include this header, and only the application includes theirs. Defined with the
// application, in ScribtoneAppServices.cpp. Message thread.
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "app/SettingsFile.h"

#include <optional>

class AudioMediator;
class DisplayArea;
struct DisplayStyle;
class MixTableWindow;
class SoundsPlayer;
namespace juce { class ApplicationCommandManager; }

/** The canvas tools, numbered as the application holds them (`ScribtoneApp::getCurrentTool`). */
enum class CanvasTool : int
{
    select = 0,
    navigate = 1,
    freehand = 2,
    pointByPoint = 3
};

/** The number the application stores for a tool. */
constexpr int toolNumber (CanvasTool tool) noexcept { return static_cast<int> (tool); }

namespace AppServices
{
    /** The application's document hub, or null while no application runs. */
    AudioMediator* audioMediator();

    /** The application's engine, or null while no application runs. */
    SoundsPlayer* soundsPlayer();

    /** The main window's canvas, or null while no application or no main window runs. */
    DisplayArea* displayArea();

    /** The mixer, or null while no application or no main window runs. */
    MixTableWindow* mixTableWindow();

    /** The application's commands and their keys, or null while no application runs. */
    juce::ApplicationCommandManager* commandManager();

    /** Shows a project's file name in the main window's title; nothing while no application runs. */
    void setMainWindowTitle (const juce::String& fileName);

    /** Draws the canvas and its gesture layer with a project's display settings and shows them in
        the settings panel, where there are a canvas and a panel. */
    void showDisplayStyle (const DisplayStyle& style);

    /** Makes a project's "AutomataSettings" tree the one the automata window shows and edits,
        where there is an automata window. */
    void showAutomataSettings (const juce::ValueTree& settings);

    /** The user settings file, or null while no application runs. */
    SettingsFile* userSettings();

    /** Colour `number` (1 to 9) of the application's display style record, or of the default
        record while no application runs. */
    juce::Colour displayStyleColour (int number);

    /** The same colour of the application's record, or nothing while no application runs: for a
        view that then paints nothing of its own. */
    std::optional<juce::Colour> applicationStyleColour (int number);

    /** The application's canvas tool, as it holds it (any number it was given); the select tool
        while no application runs. */
    CanvasTool currentTool();
}
