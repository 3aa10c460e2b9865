#pragma once

/** Told of every change of the engine's transport state (SoundsPlayer::PlayState), on the thread
    that makes it (the message thread), so that a view follows the play position only while there
    is one to follow. */
struct PlayStateListener
{
    virtual ~PlayStateListener() = default;
    virtual void playStateChanged (int newState) = 0;
};
