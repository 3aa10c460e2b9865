#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin_ui/AnyThreadSignal.h"

#include <array>

/** The "Debug" window of a plug-in: a log of its parameter changes and change gestures, newest at
    the bottom, e.g. `parameter change "Gain" [0]: "0.25" (0.2500)` and `gesture "Gain" [0]: start`.

    Parameters report on any thread, the audio thread included: there the window only puts the
    event (parameter index, value or gesture) into a lock-free queue of fixed size and raises a
    signal; the lines are made on the message thread, which the signal has take the queue's
    events into the log. The log keeps at most 400 lines: past that, the oldest go until 300
    remain.
*/
class PluginDebugWindow : public juce::AudioProcessorEditor,
                          public juce::AudioProcessorParameter::Listener,
                          public juce::ListBoxModel
{
public:
    explicit PluginDebugWindow (juce::AudioProcessor& processor);
    ~PluginDebugWindow() override;

    void resized() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;

    /** Takes the queued events into the log (message thread); the signal calls it. */
    void handleAsyncUpdate();

    /** A log line, as the window writes it. */
    static juce::String formatLine (const juce::String& action, const juce::String& parameterName, int parameterIndex,
                                    const juce::String& valueText);

    const juce::StringArray& getLog() const noexcept { return log; }
    juce::ListBox& getList() noexcept { return list; }

private:
    struct Event
    {
        enum Type { valueChange, gestureStart, gestureEnd } type;
        int parameterIndex;
        float value;
    };

    juce::String lineFor (const Event& event) const;

    juce::ListBox list { "Log", this };
    juce::StringArray log;
    juce::AudioProcessor& processor;

    static constexpr int queueSize = 1024;
    juce::AbstractFifo queue { queueSize };
    juce::SpinLock writerLock;
    std::array<Event, queueSize> events {};
    AnyThreadSignal eventsQueued { [this] { handleAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDebugWindow)
};
