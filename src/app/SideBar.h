#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/GestureList.h"

class AudioMediator;

/** The panel at the left of the main content: tabs for the sound library, the synthesis library,
    the recordings and the gesture list, and under them a preview player with its own transport,
    registered as a separate callback of the audio device manager. Message thread.
*/
class SideBar : public juce::Component,
                public juce::ChangeListener
{
public:
    /** Needs the running application: the preview plays on its audio device manager. */
    explicit SideBar (AudioMediator& hub);
    ~SideBar() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    GestureList& getGestureList() noexcept     { return gestureList; }

    /** Ends a running preview: stops the transport and gives it no source. Every command does
        this before its own action. */
    void stopPreview();

    /** Sets the tab names to the current translations. */
    void updateTabNames();

private:
    AudioMediator& hub;
    juce::AudioDeviceManager& deviceManager;
    GestureList gestureList;   // shown by the last tab, which does not own it
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::AudioTransportSource transportSource;
    juce::AudioSourcePlayer sourcePlayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideBar)
};
