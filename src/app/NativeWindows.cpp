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

bool NativeWindows::hasWindowManager()
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Asked of the server once: a question waits for its answer, and Xlib meanwhile takes in the
    // events that arrive, which the handling of a mouse press, where it is asked, must not meet
    // (a menu opened by the press would close at once).
    static const bool answer = [display]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto checkAtom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_SUPPORTING_WM_CHECK");
        if (checkAtom == None)
            return false;

        // The window a property of `window` names, or none.
        const auto namedWindow = [&] (::Window window) -> ::Window
        {
            const juce::XWindowSystemUtilities::GetXProperty property (display, window, checkAtom, 0, 1, false, XA_WINDOW);
            if (! property.success || property.actualType != XA_WINDOW || property.actualFormat != 32 || property.numItems != 1)
                return 0;
            return (::Window) *reinterpret_cast<const unsigned long*> (property.data);
        };

        // A window manager of the desktop's conventions names a window of its own on the root
        // window, and names it again on that window; the name left by one that has ended leads
        // to a window that is gone.
        auto* x = juce::X11Symbols::getInstance();
        const auto own = namedWindow (x->xRootWindow (display, x->xDefaultScreen (display)));
        return own != 0 && namedWindow (own) == own;
    }();
    return answer;
   #else
    return true;
   #endif
}
