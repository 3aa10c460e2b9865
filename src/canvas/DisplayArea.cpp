#include "canvas/DisplayArea.h"

#include "canvas/VisibleArea.h"
#include "document/AudioMediator.h"
#include "engine/SoundsPlayer.h"

DisplayArea::DisplayArea (AudioMediator& hubToShow, SoundsPlayer& enginePlaying)
    : hub (hubToShow), player (enginePlaying), startMarker (enginePlaying)
{
    showAllGestures();
    addAndMakeVisible (startMarker);

    gestureLayer = std::make_unique<DisplayGestures> (hub);
    addAndMakeVisible (*gestureLayer);

    parameterLayer = std::make_unique<DisplayPluginParam> (hub);
    addAndMakeVisible (*parameterLayer);

    hub.setDisplaySetting ("vertLinesPerSec", (int) displayStyle.vertLinesPerSec);
    hub.setDisplaySetting ("horizLinesPerOct", (int) displayStyle.horizLinesPerOct);
    hub.setDisplaySetting ("pitchStyle", displayStyle.pitchStyle);
    hub.setDisplaySetting ("onlyPitchCurvesAreDisplayed", false);
    hub.setDisplaySetting ("gridIsVisible", displayStyle.shouldShowGrid);

    showAllGestures();
    player.addPlayStateListener (this);
    playStateChanged (player.getPlayState());
}

DisplayArea::~DisplayArea()
{
    player.removePlayStateListener (this);
    stopTimer();
    hub.removeChangeListener (this);
    parameterLayer.reset();
    gestureLayer.reset();
}

//==============================================================================
float DisplayArea::xToTime (float x) const noexcept
{
    return VisibleArea::timeAtX (visibleArea, x, getWidth());
}

float DisplayArea::yToMidics (float y) const noexcept
{
    return VisibleArea::valueAtY (visibleArea, y, getHeight());
}

void DisplayArea::setVisibleArea (juce::Rectangle<float> area)
{
    // The gestures are placed from the gesture layer's own area, which posts their placement.
    visibleArea = VisibleArea::limitedPitchArea (area);

    // The strip shares the canvas's time axis, so that its grid, its curves and its play line
    // stand under the gestures of the same time.
    if (parameterLayer != nullptr)
        parameterLayer->setVisibleArea (parameterLayer->getVisibleArea().withX (visibleArea.getX()).withWidth (visibleArea.getWidth()));

    updatePlayheadStartMarker();
    repaint();
}

void DisplayArea::setVisibleTime (float start, float duration)
{
    // The gesture layer hands its new area back to setVisibleArea, which moves the rest.
    if (gestureLayer != nullptr)
        gestureLayer->setVisibleArea (gestureLayer->getVisibleArea().withX (start).withWidth (duration));
}

void DisplayArea::updatePlayheadStartMarker()
{
    placeStartMarker();

    // The strip writes its time labels beside the marker's handle: they move with it. Compared
    // with where the labels were last written around, not with where the marker stood before
    // this call: a drag moves the marker before it tells the canvas.
    if (parameterLayer != nullptr)
        if (const auto handle = parameterLayer->startMarkerHandle(); handle != handleBesideLabels)
        {
            handleBesideLabels = handle;
            parameterLayer->repaintTimeLabels();
        }
}

void DisplayArea::placeStartMarker()
{
    if (auto x = VisibleArea::markerX (visibleArea, playbackStartTime, getWidth()))
    {
        startMarker.setVisible (true);
        startMarker.setBounds (*x, 0, PlayheadStartTimeDragger::handleWidth, getHeight());
        startMarker.toFront (false);
    }
    else
    {
        startMarker.setVisible (false);
    }
}

void DisplayArea::setPlayheadStartTime (float seconds)
{
    playbackStartTime = seconds;
    updatePlayheadStartMarker();
}

void DisplayArea::scrollToStart()
{
    setVisibleTime (0.0f, visibleArea.getWidth());
}

void DisplayArea::showAllGestures()
{
    const auto span = VisibleArea::timeSpanOf (hub.getGestureComponents());
    setVisibleArea (VisibleArea::showingAll (span.getStart(), span.getEnd()));
}

void DisplayArea::setDisplayStyle (DisplayStyle style)
{
    displayStyle = std::move (style);
    repaint();
}

//==============================================================================
void DisplayArea::playStateChanged (int)
{
    if (player.isPlaying())
    {
        if (! isTimerRunning())
            startTimer (33);
        return;
    }

    stopTimer();
    followPlayback();
}

void DisplayArea::playPositionMoved()
{
    // While the engine plays the timer shows each move; stopped, the line follows it at once.
    if (! isTimerRunning())
        followPlayback();
}

void DisplayArea::followPlayback()
{
    // Stopped, the play line stays where the engine stands, which is where the next start
    // plays from: the marker after STOP, the marker while it is dragged. An export moves the
    // position through the whole piece: the line waits for its end.
    if (! player.isPlaying())
    {
        if (const auto stoppedAt = enginePlayTime(); ! player.isExporting() && stoppedAt != playTime)
        {
            playTime = stoppedAt;
            showPlayTime();
        }
        return;
    }

    playTime = enginePlayTime();
    showPlayTime();

    if (auto paged = VisibleArea::pagedFor (visibleArea.getX(), visibleArea.getWidth(), playTime))
        if (paged->getStart() != visibleArea.getX() || paged->getLength() != visibleArea.getWidth())
            setVisibleTime (paged->getStart(), paged->getLength());

    if (playTime >= VisibleArea::pieceEnd)
        player.stopAndRewind ((int) playbackStartTime);

    updatePlayheadStartMarker();
}

float DisplayArea::enginePlayTime() const
{
    const double rate = player.getSampleRate();
    return rate > 0.0 ? (float) ((double) player.getPlayPosition() / rate) : 0.0f;
}

void DisplayArea::showPlayTime()
{
    // Each layer repaints only the strip between its old and its new play line.
    gestureLayer->setPlayheadTime (playTime);
    parameterLayer->setPlayTime (playTime);
}

//==============================================================================
void DisplayArea::resized()
{
    auto area = getLocalBounds();
    parameterLayer->setBounds (area.removeFromBottom (juce::jmin (250, area.getHeight())));
    gestureLayer->setBounds (area);
    updatePlayheadStartMarker();
}

void DisplayArea::paint (juce::Graphics& g)
{
    g.fillAll (displayStyle.onlyPitchCurvesAreDisplayed ? juce::Colour (0xfffffaf0) : juce::Colour (0xff696969));
}

void DisplayArea::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Reached only by a wheel over the start marker: it zooms the layers as a wheel over the
    // gesture layer does, so that the marker stays on the grid it marks.
    if (gestureLayer != nullptr)
        gestureLayer->mouseWheelMove (e.getEventRelativeTo (gestureLayer.get()), wheel);
}

void DisplayArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

//==============================================================================
void DisplayArea::itemDropped (const SourceDetails& details)
{
    dragEnded();
    repaint();

    // A drop over the start marker copies onto the gesture layer, at the layer's time and pitch.
    gestureLayer->dropDescription (details.description.toString(),
                                   gestureLayer->getLocalPoint (this, details.localPosition.toFloat()));
}
