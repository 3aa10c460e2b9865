#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/DisplayGestures.h"
#include "canvas/DisplayPluginParam.h"

#include <memory>

class AudioMediator;
class SoundsPlayer;

/** The canvas of the main window: the gesture layer above, the parameter layer in a strip at the
    bottom. It listens to the hub's change messages and repaints. Message thread.
*/
class DisplayArea : public juce::Component,
                    public juce::ChangeListener
{
public:
    DisplayArea (AudioMediator& hub, SoundsPlayer& player);
    ~DisplayArea() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    DisplayGestures* getDisplayGestures() const noexcept      { return gestureLayer.get(); }
    DisplayPluginParam* getDisplayPluginParam() const noexcept { return parameterLayer.get(); }

    /** The visible area: start time (s), lowest pitch (midics), duration (s), pitch span. */
    juce::Rectangle<float> getVisibleArea() const noexcept    { return visibleArea; }

    double getPlayheadStartTime() const noexcept              { return playbackStartTime; }

private:
    AudioMediator& hub;
    SoundsPlayer& player;
    std::unique_ptr<DisplayGestures> gestureLayer;
    std::unique_ptr<DisplayPluginParam> parameterLayer;
    juce::Rectangle<float> visibleArea { 0.0f, 31.349958f, 25.0f, 63.86314f };
    float playbackStartTime = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayArea)
};
