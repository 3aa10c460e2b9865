// The accessors of AppServices.h: the application's services for the rest of the program, each
// with its one answer for a process in which no application runs.
#include "app/AppServices.h"

#include "app/ScribtoneApp.h"

namespace
{
size_t colourIndex (int number)
{
    jassert (number >= 1 && number <= 9);
    return (size_t) juce::jlimit (1, 9, number) - 1;
}
} // namespace

SettingsFile* AppServices::userSettings()
{
    return ScribtoneApp::getApp() != nullptr ? ScribtoneApp::getAppProperties().getUserSettings() : nullptr;
}

juce::Colour AppServices::displayStyleColour (int number)
{
    if (const auto colour = applicationStyleColour (number))
        return *colour;

    return DisplayStyle().colours[colourIndex (number)];
}

std::optional<juce::Colour> AppServices::applicationStyleColour (int number)
{
    if (ScribtoneApp::getApp() == nullptr)
        return std::nullopt;

    return ScribtoneApp::getDisplayStyle().colours[colourIndex (number)];
}

CanvasTool AppServices::currentTool()
{
    return ScribtoneApp::getApp() != nullptr ? static_cast<CanvasTool> (ScribtoneApp::getCurrentTool()) : CanvasTool::select;
}
