#include "app/WindowPictureKeeper.h"

WindowPictureKeeper::WindowPictureKeeper()
{
   #if JUCE_LINUX
    // Well within the picture's lifetime, as late as a busy message thread may run the timer.
    startTimer (pictureLifetimeMs / 3);
   #endif
}

WindowPictureKeeper::~WindowPictureKeeper()
{
    stopTimer();
}

void WindowPictureKeeper::timerCallback()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        // Only a window with a title bar closes menus when it hears of its place; a menu's own
        // window has none.
        if ((peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0 && peer->getComponent().isShowing())
            peer->repaint ({ 0, 0, 1, 1 });
    }
}
