// The framework's X11 declarations come with its GUI header only when asked for before it is
// read; this file is therefore compiled without the precompiled header (see CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/NativeWindows.h"

void NativeWindows::askToRaise (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // A window that is already mapped is only raised: the one request that a window manager
    // redirects to itself as a stacking request (the activation the framework sends asks for the
    // focus as well).
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x11 = *juce::X11Symbols::getInstance();
    x11.xMapRaised (display, (::Window) peer.getNativeHandle());
    x11.xFlush (display);
   #else
    peer.toFront (false);
   #endif
}
