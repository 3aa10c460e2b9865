#include "canvas/PlayheadStartTimeDragger.h"

#include "canvas/DisplayArea.h"
#include "engine/SoundsPlayer.h"

PlayheadStartTimeDragger::PlayheadStartTimeDragger (SoundsPlayer& enginePlaying)
    : player (enginePlaying)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void PlayheadStartTimeDragger::resized()
{
    // A dragged marker keeps its vertical place and stays at least half a handle inside the canvas.
    const int sideAmount = getWidth() - handleWidth / 2;
    constrainer.setMinimumOnscreenAmounts (getHeight(), sideAmount, getHeight(), sideAmount);
}

bool PlayheadStartTimeDragger::hitTest (int x, int y)
{
    const int height = getHeight();
    return (x >= 0 && x < 4) || (x < handleWidth && y >= height - handleHeight && y < height);
}

void PlayheadStartTimeDragger::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    g.setColour (juce::Colour (0xffff4500).withAlpha ((juce::uint8) 0xbf));
    g.fillRect (0.0f, height - (float) handleHeight, (float) handleWidth, (float) handleHeight);
    g.fillRect (0.0f, 0.0f, 3.0f, height);

    juce::Path playSign;
    playSign.addTriangle (0.0f, height - (float) handleHeight, 0.0f, height, (float) handleWidth, height - (float) handleHeight / 2.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (playSign);
}

void PlayheadStartTimeDragger::mouseDown (const juce::MouseEvent&)
{
    // Held: the engine renders at the marker without advancing.
    player.setPlayState (SoundsPlayer::startMarkerHeld);
}

void PlayheadStartTimeDragger::mouseDrag (const juce::MouseEvent& e)
{
    // No offset is taken at the press: the marker's line jumps to the pointer and follows it.
    dragger.dragComponent (this, e, &constrainer);

    if (auto* holder = dynamic_cast<DisplayArea*> (getParentComponent()))
    {
        holder->setPlayheadStartTime (holder->xToTime ((float) getX()));

        if (! player.isPlaying())
            player.setPlayPosition ((juce::int64) (holder->getPlayheadStartTime() * player.getSampleRate()));
    }
}

void PlayheadStartTimeDragger::mouseUp (const juce::MouseEvent&)
{
    // Stops and resets the mix and the voices' fades; the play position stays at the marker.
    player.setPlayState (SoundsPlayer::stopped);
}
