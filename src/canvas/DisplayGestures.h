#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/DisplayStyle.h"

class AudioMediator;

/** The canvas's gesture layer: the gestures over the time and pitch grid, with the select,
    navigate and pen tools. It keeps its own visible area and its own copy of the display style.
    Message thread.
*/
class DisplayGestures : public juce::Component
{
public:
    explicit DisplayGestures (AudioMediator& hub);
    ~DisplayGestures() override;

    void paint (juce::Graphics&) override;

    /** The layer's copy of the display style, which the settings panel edits. */
    DisplayStyle& getDisplayStyle() noexcept { return displayStyle; }

    /** Empties the lasso selection. */
    void clearSelection();

private:
    AudioMediator& hub;
    DisplayStyle displayStyle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayGestures)
};
