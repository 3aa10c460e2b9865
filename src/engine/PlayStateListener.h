#pragma once

/** Told of every change of the engine's transport state (SoundsPlayer::PlayState), and of every
    move of the play position made on the message thread (a rewind, the start marker, Return) as
    opposed to playback's own advance, so that a view follows the play position while the engine
    plays and otherwise waits to be told. Message thread. */
struct PlayStateListener
{
    virtual ~PlayStateListener() = default;
    virtual void playStateChanged (int newState) = 0;
    virtual void playPositionMoved() {}
};
