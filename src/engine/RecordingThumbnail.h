#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The picture of a take being recorded, laid over the canvas while recording: the waveform so
    far on a 30-second scale (or the whole take when the display is full), or "(No file recorded)"
    before anything was written. The recorder's writer thread feeds the thumbnail; the picture is
    repainted on the message thread when the thumbnail says it changed.
*/
class RecordingThumbnail : public juce::Component,
                           private juce::ChangeListener
{
public:
    RecordingThumbnail();
    ~RecordingThumbnail() override;

    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    /** Shows the whole take instead of a 30-second scale. */
    void setDisplayFullThumbnail (bool displayFull);

    void paint (juce::Graphics&) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 10 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    bool displayFullThumb = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingThumbnail)
};
