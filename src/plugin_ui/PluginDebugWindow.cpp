/*
 * Turns parameter callbacks into text lines in a list. The two listener callbacks store a small
 * event in a ring buffer and raise a signal; handleAsyncUpdate() later drains the buffer, has
 * lineFor() word each event and appends the lines to the log that the list box draws. Writers
 * exclude one another with the spin lock, while the single reader needs none. Wording is left to
 * the reading side because building strings allocates memory.
 */
#include "plugin_ui/PluginDebugWindow.h"

namespace
{
    // Trimming goes well below the limit so that a full log isn't shifted for each new line: at
    // 401 lines the oldest 101 go and 300 stay.
    constexpr int maximumLines = 400, linesKeptAfterTrim = 300;
}

PluginDebugWindow::PluginDebugWindow (juce::AudioProcessor& owner)
    : AudioProcessorEditor (owner), processor (owner)
{
    setSize (500, 200);
    addAndMakeVisible (list);

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    log.add (TRANS ("Parameter debug log started"));
    list.updateContent();
}

PluginDebugWindow::~PluginDebugWindow()
{
    // The parameters belong to the processor and can outlive this window, so they must drop their
    // pointers to it before its queue and signal are destroyed.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void PluginDebugWindow::resized()
{
    list.setBounds (getLocalBounds());
}

void PluginDebugWindow::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread included: nothing is made or locked for long here. Several
    // threads may report at once, and the queue takes one writer at a time.
    {
        const juce::SpinLock::ScopedLockType writer (writerLock);
        // When the queue is full, write (1) covers no slot and the event is dropped rather than
        // waited for. A filled slot becomes readable when the temporary ends, still inside the
        // lock.
        queue.write (1).forEach ([&] (int slot) { events[(size_t) slot] = { Event::valueChange, parameterIndex, newValue }; });
    }
    eventsQueued.raise();
}

void PluginDebugWindow::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    {
        const juce::SpinLock::ScopedLockType writer (writerLock);
        queue.write (1).forEach ([&] (int slot)
        {
            events[(size_t) slot] = { gestureIsStarting ? Event::gestureStart : Event::gestureEnd, parameterIndex, 0.0f };
        });
    }
    eventsQueued.raise();
}

juce::String PluginDebugWindow::formatLine (const juce::String& action, const juce::String& parameterName, int parameterIndex,
                                            const juce::String& valueText)
{
    return action + " \"" + parameterName.substring (0, 30) + "\" [" + juce::String (parameterIndex) + "]: " + valueText;
}

juce::String PluginDebugWindow::lineFor (const Event& event) const
{
    // An index outside the array gives null here, and the line is then written with an empty name.
    auto* parameter = processor.getParameters()[event.parameterIndex];
    const auto name = parameter != nullptr ? parameter->getName (30) : juce::String();

    if (event.type != Event::valueChange)
        return formatLine (TRANS ("gesture"), name, event.parameterIndex, event.type == Event::gestureStart ? TRANS ("start") : TRANS ("end"));

    // The text the parameter gave for its value when it changed, made here on the message thread.
    const auto current = parameter != nullptr ? parameter->getText (event.value, 1024) : juce::String();
    return formatLine (TRANS ("parameter change"), name, event.parameterIndex,
                       "\"" + current + "\" (" + juce::String (event.value, 4) + ")");
}

void PluginDebugWindow::handleAsyncUpdate()
{
    if (log.size() > maximumLines)
        log.removeRange (0, log.size() - linesKeptAfterTrim);

    const auto ready = queue.getNumReady();
    if (ready == 0)
        return;

    // The slots are given back only after the loop, so no writer can overwrite an event while its
    // line is being made.
    queue.read (ready).forEach ([this] (int slot) { log.add (lineFor (events[(size_t) slot])); });

    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (log.size() - 1);
}

int PluginDebugWindow::getNumRows()
{
    return log.size();
}

void PluginDebugWindow::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (rowNumber, log.size()))
        return;

    g.setColour (list.findColour (juce::TextEditor::textColourId));
    g.drawText (log[rowNumber], 0, 0, width, height, juce::Justification::centredLeft, true);
}
