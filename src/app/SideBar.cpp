#include "app/SideBar.h"

#include "app/AppServices.h"
#include "app/ScribtoneApp.h"
#include "app/WaveformPreviewSource.h"
#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "engine/GestureSourceWrapper.h"
#include "plugin_ui/WarningBox.h"

#include <iostream>

namespace
{
/** The four tabs with pages, in order; their names are translated where they are shown. */
const char* const pageNames[] = { NEEDS_TRANS ("Sounds"), NEEDS_TRANS ("Synthesis"),
                                  NEEDS_TRANS ("Recordings"), NEEDS_TRANS ("Gestures") };

/** Samples of a sound file read ahead of the device, off the device thread. */
constexpr int readAheadSamples = 32768;

void showInformationBox (const juce::String& title, const juce::String& message)
{
    if (! isDisplayAvailable())
    {
        std::cerr << title << ": " << message << std::endl;
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
}

/** The reader, or a part of it: an uncompressed file cut short says it holds more than it does,
    and the preview ends where its bytes end instead of playing silence up to the stated length. */
std::unique_ptr<juce::AudioFormatReader> limitedToItsBytes (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 fileSize)
{
    const auto format = reader->getFormatName();
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);

    if ((format != "WAV file" && format != "AIFF file") || bytesPerFrame <= 0 || fileSize <= 0)
        return reader;

    const auto framesInFile = fileSize / bytesPerFrame;
    if (reader->lengthInSamples <= framesInFile)
        return reader;

    return std::make_unique<juce::AudioSubsectionReader> (reader.release(), 0, framesInFile, true);
}
} // namespace

SideBar::SideBar (AudioMediator& hubToUse)
    : hub (hubToUse),
      deviceManager (ScribtoneApp::getDeviceManager()),
      gestureList (hubToUse),
      playButton (TRANS ("Play"))
{
    const auto colour = AppServices::displayStyleColour (3);

    juce::Component* pages[] = { &soundsView, &synthesisView, &recordingsView, &gestureList };
    for (int i = 0; i < 4; ++i)
        tabs.addTab (TRANS (pageNames[i]), colour, pages[i], false);

    // A tab without a page: choosing it ends the preview and closes the side bar.
    auto& bar = tabs.getTabbedButtonBar();
    bar.addTab ("X", colour, -1);
    if (auto* closeButton = bar.getTabButton (closeTab))
        closeButton->onClick = [this]
        {
            stopPreview();
            setVisible (false);
            if (auto* parent = getParentComponent())
                parent->resized();
        };

    tabs.getTabbedButtonBar().setLookAndFeel (&tabsLook);
    addAndMakeVisible (tabs);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, colour);
    tabs.setTabBackgroundColour (0, colour);

    playButton.setClickingTogglesState (true);
    playButton.onClick = [this] { playSelectedSound(); };
    addAndMakeVisible (playButton);

    volumeSlider.setRange (0.0, 1.0, 0.0);
    volumeSlider.setValue (0.9, juce::sendNotificationAsync);
    volumeSlider.onValueChange = [this] { transportSource.setGain ((float) volumeSlider.getValue()); };
    addAndMakeVisible (volumeSlider);

    showMessage = showInformationBox;

    // A file that is not a sound is refused where it is chosen, not found silent after drawing.
    for (auto* view : { &soundsView, &recordingsView })
        view->onRefusedSound = [this] (const juce::File& file)
        {
            showMessage (TRANS ("This file cannot be used as a sound"),
                         TRANS ("This file is not a sound this program can read (WAV, AIFF, FLAC or Ogg Vorbis), or it is damaged:")
                             + "\n" + file.getFileName() + "\n" + TRANS ("The sound chosen before stays selected."));
        };

    // A good equation, once saved, is heard at once.
    synthesisView.onEquationSaved = [this] (const juce::File& file)
    {
        for (auto location : { ZebAssetManager::customEquations, ZebAssetManager::synthesis })
        {
            const auto folder = SoundLibsFileTreeView::rootFolderFor (location);
            if (file.isAChildOf (folder))
            {
                previewSound ({ file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), location });
                return;
            }
        }
    };

    readAheadThread.startThread (juce::Thread::Priority::high);

    transportSource.addChangeListener (this);
    sourcePlayer.setSource (&transportSource);
    deviceManager.addAudioCallback (&sourcePlayer);

    firstRowsTimer.startTimer (500);
}

SideBar::~SideBar()
{
    firstRowsTimer.stopTimer();
    stopPreview();
    transportSource.removeChangeListener (this);
    deviceManager.removeAudioCallback (&sourcePlayer);
    sourcePlayer.setSource (nullptr);
    previewSource.reset();
    readAheadThread.stopThread (2000);
    tabs.clearTabs();
    tabs.getTabbedButtonBar().setLookAndFeel (nullptr);
}

//==============================================================================
SideBar::Layout SideBar::layoutFor (int width, int height)
{
    const auto buttonWidth = juce::jmin (80, width);
    Layout layout;
    layout.tabs = { 0, 0, width, height - 24 };
    layout.playButton = { 2, height - 22, juce::jmax (0, buttonWidth - 4), 20 };
    layout.volumeSlider = { buttonWidth + 2, height - 22, juce::jmax (0, width - buttonWidth - 4), 20 };
    return layout;
}

void SideBar::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    tabs.setBounds (layout.tabs);
    playButton.setBounds (layout.playButton);
    volumeSlider.setBounds (layout.volumeSlider);
}

void SideBar::updateTabNames()
{
    for (int i = 0; i < 4 && i < tabs.getNumTabs(); ++i)
        tabs.setTabName (i, TRANS (pageNames[i]));

    auto& bar = tabs.getTabbedButtonBar();
    if (bar.getNumTabs() > 4 && bar.getTabNames()[closeTab] != "X")
    {
        bar.setTabName (closeTab, "X");
        bar.resized();
    }
}

void SideBar::updateTexts()
{
    updateTabNames();
    updatePlayButtonText();
}

//==============================================================================
float SideBar::TabsLook::fontHeightToFit (const juce::StringArray& names, int barLength, int depth)
{
    // The bar lays each tab out at its text's width plus the tab's overlaps, the tabs overlapping
    // by the overlap plus the room around an image: what is left of the bar is the texts' room.
    juce::LookAndFeel_V4 plain;
    const auto tabOverlap = plain.getTabButtonOverlap (depth);
    const auto barOverlap = tabOverlap + plain.getTabButtonSpaceAroundImage() * 2;
    const auto room = (float) (barLength - barOverlap - names.size() * (2 * tabOverlap - barOverlap) - names.size() * textMargin);

    const auto height = (float) depth * 0.6f;
    float widths = 0.0f;
    for (const auto& name : names)
        widths += juce::Font (height).getStringWidthFloat (name.trim());

    return widths <= room || widths <= 0.0f ? height : juce::jmax (1.0f, height * juce::jmax (0.0f, room) / widths);
}

juce::Font SideBar::TabsLook::getTabButtonFont (juce::TabBarButton& button, float depth)
{
    const auto& bar = button.getTabbedButtonBar();
    return juce::Font (fontHeightToFit (bar.getTabNames(), bar.isVertical() ? bar.getHeight() : bar.getWidth(), (int) depth));
}

int SideBar::TabsLook::getTabButtonBestWidth (juce::TabBarButton& button, int depth)
{
    // Each tab as wide as its name in the font that lets every name fit: no name runs into the
    // next tab, in any language.
    const auto font = getTabButtonFont (button, (float) depth);
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText().trim())) + textMargin + getTabButtonOverlap (depth) * 2;
}

void SideBar::openFirstTreeRows()
{
    for (auto* tree : { &soundsView.getTree(), &synthesisView.getBasicBrowser().getTree(),
                        &synthesisView.getEquationsBrowser().getTree() })
        if (auto* item = tree->getItemOnRow (0))
            item->setOpen (true);
}

//==============================================================================
void SideBar::stopPreview()
{
    if (transportSource.isPlaying())
    {
        auto* device = deviceManager.getCurrentAudioDevice();

        // A running device fades the preview out within a block; without one, the transport would
        // wait a second for a fade that nobody renders, so it is only let go of.
        if (device != nullptr && device->isPlaying())
        {
            transportSource.stop();
        }
        else
        {
            transportSource.setSource (nullptr);
            transportSource.sendChangeMessage();
        }
    }

    transportSource.setSource (nullptr);
}

void SideBar::playSelectedSound()
{
    const auto sound = hub.getSelectedSound();

    if (! AssetPath::existsAsFile (sound))
    {
        showMessage (TRANS ("No valid sound selected"), TRANS ("Please select a sound to play!"));
        return;
    }

    stopPreview();

    if (! playButton.getToggleState())
        return;   // the click was a pause

    const auto tab = tabs.getCurrentTabIndex();
    juce::String problem;

    if (tab == soundsTab || tab == synthesisTab || tab == recordingsTab)
    {
        if (! startSoundPreview (sound, problem))
            previewFailed (problem);
    }
    else if (tab == gesturesTab)
    {
        // Without a current gesture there is nothing to hear, and nothing to say.
        if (! startGesturePreview())
            previewFailed ({});
    }
    else
    {
        previewFailed ({});
    }
}

void SideBar::previewSound (const AssetPath& sound)
{
    stopPreview();
    playButton.setToggleState (true, juce::dontSendNotification);

    juce::String problem;
    if (! AssetPath::existsAsFile (sound))
        previewFailed (TRANS ("Please select a sound to play!"));
    else if (! startSoundPreview (sound, problem))
        previewFailed (problem);
}

bool SideBar::startSoundPreview (const AssetPath& sound, juce::String& problem)
{
    // Waveforms and equations are no audio files: a voice of the sound plays them.
    if (sound.location == ZebAssetManager::synthesis || sound.location == ZebAssetManager::customEquations)
    {
        const auto folder = SoundLibsFileTreeView::rootFolderFor (sound.location);
        juce::String text;
        if (const auto read = CompositeSynthesisView::readEquationFile (AssetPath::resolve (folder, sound.path), text); read.failed())
        {
            problem = read.getErrorMessage();
            return false;
        }

        auto source = std::make_unique<WaveformPreviewSource> (sound.path, text.trim());
        if (source->getEquationError().isNotEmpty())
        {
            problem = source->getEquationError();
            return false;
        }

        startPreviewOf (std::move (source), 0.0, false);
        return true;
    }

    auto reader = ZebAssetManager::getShared()->createReaderFor (sound);

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0 || reader->lengthInSamples <= 0)
    {
        problem = TRANS ("This file cannot be played: it is not a sound file, or it is damaged.");
        return false;
    }

    const auto rate = reader->sampleRate;
    const auto stream = AssetPath::createInputStream (sound);
    reader = limitedToItsBytes (std::move (reader), stream != nullptr ? stream->getTotalLength() : 0);

    startPreviewOf (std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true), rate, true);
    return true;
}

bool SideBar::startGesturePreview()
{
    auto* gesture = hub.getCurrentGesture();
    if (gesture == nullptr)
        return false;

    startPreviewOf (std::make_unique<GestureSourceWrapper> (*gesture), 0.0, false);
    return true;
}

void SideBar::startPreviewOf (std::unique_ptr<juce::PositionableAudioSource> source, double sourceSampleRate, bool readAhead)
{
    // The transport has let go of the previous source (stopPreview), so it can go now.
    jassert (! transportSource.isPlaying());
    transportSource.setSource (nullptr);
    previewSource = std::move (source);

    transportSource.setSource (previewSource.get(),
                               readAhead ? readAheadSamples : 0,
                               readAhead ? &readAheadThread : nullptr,
                               sourceSampleRate);
    transportSource.setGain ((float) volumeSlider.getValue());
    transportSource.start();
}

void SideBar::previewFailed (const juce::String& problem)
{
    // The button shows what plays: nothing.
    playButton.setToggleState (false, juce::dontSendNotification);
    updatePlayButtonText();

    if (problem.isNotEmpty())
        showMessage (TRANS ("This sound cannot be played"), problem);
}

void SideBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Finished: no source (a length of 0, also a gesture deleted while previewed), or a source
    // read to its end.
    if (transportSource.getTotalLength() <= 0 || transportSource.hasStreamFinished())
    {
        transportSource.stop();
        transportSource.setSource (nullptr);
        playButton.setToggleState (false, juce::dontSendNotification);
    }

    updatePlayButtonText();
}

void SideBar::updatePlayButtonText()
{
    playButton.setButtonText (playButton.getToggleState() ? TRANS ("Pause") : TRANS ("Play"));
}
