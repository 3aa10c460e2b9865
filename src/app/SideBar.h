#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/TranslatedTexts.h"

#include "app/CompositeSynthesisView.h"
#include "app/SoundLibsFileTreeView.h"
#include "canvas/GestureList.h"

#include <functional>
#include <memory>

class AudioMediator;
struct AssetPath;

/** The panel at the left of the main content: tabs for the sound library, the synthesis library,
    the recordings and the gesture list (and an "X" tab that closes the panel), and under them a
    preview strip, a Play/Pause button and a volume slider.

    The preview plays the selected sound file, a waveform or equation of the synthesis library
    (held at one pitch for a moment) or, on the Gestures tab, the current gesture, through the side
    bar's own transport and source player, registered as a separate callback of the audio device
    manager: it sounds outside the tracks and the sound engine. Sound files are read ahead on a
    thread of the side bar's own, so the device thread never reads a file.

    Message thread; the device thread only pulls the source player. A preview source is replaced
    or deleted only after the transport has stopped and let go of it.
*/
class SideBar : public juce::Component,
                public juce::ChangeListener,
                public TranslatedTexts
{
public:
    /** Needs the running application: the preview plays on its audio device manager. */
    explicit SideBar (AudioMediator& hub);
    ~SideBar() override;

    enum TabIndex { soundsTab = 0, synthesisTab = 1, recordingsTab = 2, gesturesTab = 3, closeTab = 4 };

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }

    /** Ends a running preview: stops the transport and gives it no source. Every command does
        this before its own action. */
    void stopPreview();

    /** Sets the tab names to the current translations; the "X" tab keeps its text. */
    void updateTabNames();

    /** The tab names and the Play button's text in the current language. */
    void updateTexts() override;

    /** The Play button's action, once the click has flipped its toggle: starts a preview of the
        selected sound (or of the current gesture on the Gestures tab), or pauses. */
    void playSelectedSound();

    /** Opens the first row of the sounds tree and of both synthesis trees. */
    void openFirstTreeRows();

    /** Plays `sound` at once, whatever the tab, and sets the button to match; a sound that cannot
        be played is reported. The synthesis library previews a saved equation this way. */
    void previewSound (const AssetPath& sound);

    /** Shows the user a message box (title, message); replaceable, so that tests can read what
        the user would be told. */
    std::function<void (const juce::String&, const juce::String&)> showMessage;

    //==============================================================================
    SoundLibsFileTreeView& getSoundsView() noexcept          { return soundsView; }
    CompositeSynthesisView& getSynthesisView() noexcept      { return synthesisView; }
    SoundLibsFileTreeView& getRecordingsView() noexcept      { return recordingsView; }
    GestureList& getGestureList() noexcept                   { return gestureList; }
    juce::TextButton& getPlayButton() noexcept               { return playButton; }
    juce::Slider& getVolumeSlider() noexcept                 { return volumeSlider; }
    juce::AudioTransportSource& getTransport() noexcept      { return transportSource; }
    juce::AudioSourcePlayer& getSourcePlayer() noexcept      { return sourcePlayer; }
    juce::PositionableAudioSource* getPreviewSource() const noexcept { return previewSource.get(); }

    /** The tab bar's look: the names' font shrinks, for every tab alike, until each name fits
        its tab across the bar, whatever the language's longest name. */
    struct TabsLook : public juce::LookAndFeel_V4
    {
        /** The font height for these names on a bar of that length and tab depth: 0.6 of the
            depth, or less when the names would not fit. */
        static float fontHeightToFit (const juce::StringArray& names, int barLength, int depth);

        juce::Font getTabButtonFont (juce::TabBarButton&, float depth) override;

        /** Pixels beside each name, for a font whose glyphs land on whole pixels. */
        static constexpr int textMargin = 6;
        int getTabButtonBestWidth (juce::TabBarButton&, int depth) override;
    };

    /** Where the tabs, the Play button and the slider go in a side bar of the given size. */
    struct Layout { juce::Rectangle<int> tabs, playButton, volumeSlider; };
    static Layout layoutFor (int width, int height);

private:
    /** Starts a preview of a file of the libraries; false, with the reason, when it cannot. */
    bool startSoundPreview (const AssetPath& sound, juce::String& problem);
    bool startGesturePreview();
    void startPreviewOf (std::unique_ptr<juce::PositionableAudioSource> source, double sourceSampleRate, bool readAhead);
    void previewFailed (const juce::String& problem);
    void updatePlayButtonText();

    AudioMediator& hub;
    juce::AudioDeviceManager& deviceManager;

    TabsLook tabsLook;   // before the tabs, which use it until they go
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    SoundLibsFileTreeView soundsView { ZebAssetManager::factorySounds };
    CompositeSynthesisView synthesisView;
    SoundLibsFileTreeView recordingsView { ZebAssetManager::recordedSounds };
    GestureList gestureList;
    juce::TextButton playButton;
    juce::Slider volumeSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::TimeSliceThread readAheadThread { "preview read-ahead" };
    std::unique_ptr<juce::PositionableAudioSource> previewSource;
    juce::AudioTransportSource transportSource;
    juce::AudioSourcePlayer sourcePlayer;

    /** Opens the first rows once, half a second after start, when the lists have been read. */
    struct FirstRowsTimer : juce::Timer
    {
        explicit FirstRowsTimer (SideBar& owner) : sideBar (owner) {}
        void timerCallback() override   { stopTimer(); sideBar.openFirstTreeRows(); }
        SideBar& sideBar;
    } firstRowsTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideBar)
};
