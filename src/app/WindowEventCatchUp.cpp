// The framework's X11 declarations come with its GUI header only when asked for before it is
// read; this file is therefore compiled without the precompiled header (see CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/WindowEventCatchUp.h"

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

struct WindowEventCatchUp::Pimpl : private juce::AsyncUpdater
{
    explicit Pimpl (juce::Component& window) : frames (&window, [this] { lookAtTheQueue(); }) {}

    ~Pimpl() override { cancelPendingUpdate(); }

private:
   #if JUCE_LINUX
    static ::Display* display()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        return system != nullptr ? system->getDisplay() : nullptr;
    }
   #endif

    void lookAtTheQueue()
    {
       #if JUCE_LINUX
        if (auto* connection = display())
        {
            // The queue's length as Xlib keeps it: no request, no read from the server.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            if (QLength (connection) > 0)
                triggerAsyncUpdate();
        }
       #endif
    }

    // Dispatched from a message of its own rather than from the frame: an event may close or
    // replace the window whose frame is running.
    void handleAsyncUpdate() override
    {
       #if JUCE_LINUX
        // The framework's own reader of the connection, which dispatches every queued event.
        if (auto* connection = display())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (connection));
       #endif
    }

    juce::VBlankAttachment frames;
};

WindowEventCatchUp::WindowEventCatchUp (juce::Component& windowThatStaysOnTheDesktop)
    : pimpl (std::make_unique<Pimpl> (windowThatStaysOnTheDesktop))
{
}

WindowEventCatchUp::~WindowEventCatchUp() = default;
