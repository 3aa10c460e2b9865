/*
 * The lambda runs once, on the first call; a variable that is set but holds no leading non-zero
 * number means no touch.
 */
#include "plugin_ui/TouchInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

bool isTouchInput()
{
    static const bool touch = []
    {
        if (const char* forced = std::getenv ("SCRIBTONE_TOUCH_INPUT"))
            return juce::String (forced).getIntValue() != 0;

        return juce::Desktop::getInstance().getMainMouseSource().isTouch();
    }();

    return touch;
}
