#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

/** The share of pixels whose colour differs by more than `tolerance` in any channel; 1 when the
    pictures differ in size. */
inline double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int difference = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                               std::abs (p.getBlue() - q.getBlue()));
            differing += difference > tolerance ? 1 : 0;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}
