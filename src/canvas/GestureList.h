#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioMediator;

/** The side bar's list of gestures by group, renamed in place and dragged onto the canvas.
    Message thread.
*/
class GestureList : public juce::Component
{
public:
    explicit GestureList (AudioMediator& hub);
    ~GestureList() override;

private:
    AudioMediator& hub;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureList)
};
