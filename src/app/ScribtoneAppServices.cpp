// The accessors of AppServices.h: the application's services for the rest of the program, each
// with its one answer for a process in which no application runs.
#include "app/AppServices.h"

#include "app/ScribtoneApp.h"
#include "app/SettingsGUI.h"
#include "automata/AutomataSettingsView.h"
#include "canvas/DisplayArea.h"

namespace
{
size_t colourIndex (int number)
{
    jassert (number >= 1 && number <= 9);
    return (size_t) juce::jlimit (1, 9, number) - 1;
}
} // namespace

AudioMediator* AppServices::audioMediator()           { return ScribtoneApp::getAudioMediator(); }
SoundsPlayer* AppServices::soundsPlayer()             { return ScribtoneApp::getSoundsPlayer(); }
DisplayArea* AppServices::displayArea()               { return ScribtoneApp::getDisplayArea(); }
MixTableWindow* AppServices::mixTableWindow()         { return ScribtoneApp::getMixTableWindow(); }

juce::ApplicationCommandManager* AppServices::commandManager()
{
    return ScribtoneApp::getApp() != nullptr ? &ScribtoneApp::getCommandManager() : nullptr;
}

void AppServices::setMainWindowTitle (const juce::String& fileName)
{
    if (auto* app = ScribtoneApp::getApp())
        app->setMainWindowTitle (fileName);
}

void AppServices::showDisplayStyle (const DisplayStyle& style)
{
    if (auto* canvas = ScribtoneApp::getDisplayArea())
    {
        canvas->setDisplayStyle (style);

        // The layer is drawn with its own copy, which the settings panel edits: it shows the
        // file's settings at once, not only once the panel's values have told it.
        if (auto* layer = canvas->getDisplayGestures())
        {
            layer->getDisplayStyle() = style;
            layer->repaint();
        }
    }

    if (auto* panel = ScribtoneApp::getSettingsGUI())
        panel->setDisplayStyle (style);
}

void AppServices::showAutomataSettings (const juce::ValueTree& settings)
{
    if (auto* view = ScribtoneApp::getAutomataSettingsView())
        view->loadFromTree (settings);
}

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
