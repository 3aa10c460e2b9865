#pragma once

// The application's services as the rest of the program reaches them. Each accessor decides once
// what a caller gets while no application runs (tools, tests, benchmarks), so that callers need
// neither the application's header nor a test of their own. Defined with the application, in
// ScribtoneAppServices.cpp. Message thread.
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "app/SettingsFile.h"

#include <optional>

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
