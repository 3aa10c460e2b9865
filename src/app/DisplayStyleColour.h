#pragma once

#include "app/ScribtoneApp.h"

/** Colour `number` (1 to 9) of the application's display style record, or of the default record
    while no application runs (as in tools and tests). Message thread.
*/
inline juce::Colour displayStyleColour (int number)
{
    jassert (number >= 1 && number <= 9);
    const auto index = (size_t) juce::jlimit (1, 9, number) - 1;

    if (ScribtoneApp::getApp() != nullptr)
        return ScribtoneApp::getDisplayStyle().colours[index];

    return DisplayStyle().colours[index];
}
