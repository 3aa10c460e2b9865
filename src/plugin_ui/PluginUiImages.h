#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pictures of the mixer's toggles, drawn by the program itself (white strokes on a clear
    ground, sized as the pictures they stand for) and kept in the framework's image cache, so
    each is drawn once per run:
    - "EyeOpen.png" 138 x 83 and "EyeClosed.png" 135 x 96: the curve and gesture visibility eyes;
    - "ToggleLoudspeakerOn.png" and "ToggleLoudspeakerOff.png", 512 x 512: a loudspeaker with
      sound waves, and the same crossed out in red.
    Message thread.
*/
namespace PluginUiImages
{
    juce::Image getEye (bool open);
    juce::Image getLoudspeaker (bool on);

    /** Draws `image` stretched over `area` (its proportions are not kept); nothing for an empty
        area. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);
}
