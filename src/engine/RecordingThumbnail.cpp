/*
 * Draws the recorded waveform, or a text while its length is 0. The component listens to its own
 * thumbnail for its whole life, and each change leads to a repaint that reads the length again.
 */
#include "engine/RecordingThumbnail.h"

RecordingThumbnail::RecordingThumbnail()
{
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener (this);
}

RecordingThumbnail::~RecordingThumbnail()
{
    thumbnail.removeChangeListener (this);
}

void RecordingThumbnail::setDisplayFullThumbnail (bool displayFull)
{
    displayFullThumb = displayFull;
    repaint();
}

void RecordingThumbnail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (juce::Colour (0xffd3d3d3));

    const auto length = thumbnail.getTotalLength();
    if (length > 0.0)
    {
        // A 12 s take fills 40% of the width; from 30 s on, the scale grows with the take.
        const auto endTime = displayFullThumb ? length : juce::jmax (30.0, length);
        thumbnail.drawChannels (g, getLocalBounds().reduced (2), 0.0, endTime, 1.0f);
    }
    else
    {
        g.setFont (14.0f);
        g.drawFittedText (TRANS ("(No file recorded)"), getLocalBounds(), juce::Justification::centred, 2);
    }
}

void RecordingThumbnail::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}
